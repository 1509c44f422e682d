#pragma once
// Which device stands behind the name "COMn". The bus opens COM1 through
// this map, and the port chooser asks it which ports exist and which can be
// opened right now.

#include "port/modemlines.h"
#include "port/portfault.h"

#include <QList>
#include <QMap>
#include <QString>
#include <memory>


class PortMap {
public:
    virtual ~PortMap() = default;
    // Does port n exist at all?
    virtual bool exists(int n) const = 0;
    // The ports among 1 to highest that exist, in one look at the system:
    // listing the machine's serial ports takes milliseconds, so a caller
    // that needs several answers asks here once. By default exists() for
    // each.
    virtual QList<int> existing(int highest) const;
    // Opens port n for exclusive use; empty when it is absent or held by
    // someone else.
    virtual std::shared_ptr<ModemLines> open(int n) = 0;
    // Why the last open() gave nothing; none when the map cannot tell.
    virtual OpenFault lastOpenFault() const { return {}; }
};

// No port at all: whatever asks for one gets nothing, and no line call can
// reach a device of this machine.
class NoPortMap : public PortMap {
public:
    bool exists(int) const override { return false; }
    std::shared_ptr<ModemLines> open(int) override { return nullptr; }
    OpenFault lastOpenFault() const override;
};

// The machine's own serial ports: COMn itself on Windows, /dev/ttyS(n-1) on
// other systems, unless a device has been put in its place.
class SystemPortMap : public PortMap {
public:
    static QString defaultDevice(int n);
    QString device(int n) const;
    void setDevice(int n, const QString &device);

    bool exists(int n) const override;
    QList<int> existing(int highest) const override;
    std::shared_ptr<ModemLines> open(int n) override;
    OpenFault lastOpenFault() const override { return m_lastFault; }

protected:
    // The devices behind which the system reports serial hardware: one
    // listing of the machine's ports (not used on Windows, where a port is
    // asked about by its name).
    virtual QStringList listedDevices() const;

private:
    bool existsAmong(int n, const QStringList &listed) const;

    QMap<int, QString> m_devices;
    OpenFault m_lastFault;
};

// One port, COM1, on lines given by the caller (the simulated adapter). Like
// a real port it can be held by one user at a time.
class SinglePortMap : public PortMap {
public:
    explicit SinglePortMap(std::shared_ptr<ModemLines> lines);
    bool exists(int n) const override;
    std::shared_ptr<ModemLines> open(int n) override;
    OpenFault lastOpenFault() const override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};
