#pragma once
// Which device stands behind the name "COMn". The bus opens COM1 through
// this map, and the port chooser asks it which ports exist and which can be
// opened right now.

#include "bus/modemlines.h"

#include <QMap>
#include <QString>
#include <memory>

class PortMap {
public:
    virtual ~PortMap() = default;
    // Does port n exist at all?
    virtual bool exists(int n) const = 0;
    // Opens port n for exclusive use; empty when it is absent or held by
    // someone else.
    virtual std::shared_ptr<ModemLines> open(int n) = 0;
};

// The machine's own serial ports: COMn itself on Windows, /dev/ttyS(n-1) on
// other systems, unless a device has been put in its place.
class SystemPortMap : public PortMap {
public:
    static QString defaultDevice(int n);
    QString device(int n) const;
    void setDevice(int n, const QString &device);

    bool exists(int n) const override;
    std::shared_ptr<ModemLines> open(int n) override;

private:
    QMap<int, QString> m_devices;
};

// One port, COM1, on lines given by the caller (the simulated adapter). Like
// a real port it can be held by one user at a time.
class SinglePortMap : public PortMap {
public:
    explicit SinglePortMap(std::shared_ptr<ModemLines> lines);
    bool exists(int n) const override;
    std::shared_ptr<ModemLines> open(int n) override;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The map the program uses; the system's ports until replaced.
PortMap &portMap();
void setPortMap(std::unique_ptr<PortMap> map);
// Hands over the map in use, leaving the system's ports in its place (to
// wrap it, or to put it back later).
std::unique_ptr<PortMap> takePortMap();
