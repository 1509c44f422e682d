#include "setup/portfaulttext.h"

#include "setup/bustext.h"

#include <cerrno>

QString openFaultReason(const OpenFault &fault)
{
    if (!fault)
        return {};
    QString reason = systemErrorText(fault.error);
    if (fault.error == EBUSY && fault.holderPid > 0) {
        reason = fault.holder.isEmpty()
                     ? QStringLiteral("belegt von PID %1").arg(fault.holderPid)
                     : QStringLiteral("belegt von %1 (PID %2)").arg(fault.holder).arg(fault.holderPid);
    } else if (fault.error == EACCES || fault.error == EPERM) {
        reason += QStringLiteral(" (der Benutzer braucht die Gruppe dialout)");
    }
    return fault.device.isEmpty() ? reason : fault.device + QStringLiteral(": ") + reason;
}

QString lineFaultReason(const LineFault &fault)
{
    if (!fault)
        return {};
#ifdef Q_OS_WIN
    // A Win32 error code: the system's own message for it.
    const QString text = qt_error_string(fault.error);
#else
    const QString text = systemErrorText(fault.error);
#endif
    return fault.call ? QString::fromLatin1(fault.call) + QStringLiteral(": ") + text : text;
}

QString busFaultReason(const BusError &fault)
{
    if (fault.open)
        return openFaultReason(fault.open);
    return lineFaultReason(fault.line);
}

QString portFaultText(const QString &device, const QString &reason)
{
    return QStringLiteral("Schnittstelle %1: %2").arg(device, reason);
}

QString busPortName(const BusOptions &bus)
{
    return bus.simulate ? QStringLiteral("COM1") : !bus.port.isEmpty() ? bus.port : SystemPortMap::defaultDevice(1);
}

QString defaultPortNote(const BusOptions &bus)
{
    if (bus.simulate || !bus.port.isEmpty())
        return {};
    return QStringLiteral(" (ohne Bus-Option: COM1, %1)").arg(SystemPortMap::defaultDevice(1));
}

QString lineFaultMessage(const BusOptions &bus, const I2CBus &i2c)
{
    if (const LineFault fault = i2c.fault().line)
        return portFaultText(busPortName(bus), lineFaultReason(fault)) + defaultPortNote(bus);
    if (const WaitFault wait = i2c.fault().wait)
        return waitFaultText(wait, i2c.adapter());
    return QString();
}

QString openFaultMessage(const BusOptions &bus, OpenFault fault)
{
    fault.device.clear(); // the message names the port itself
    const QString reason = openFaultReason(fault);
    const QString cannot = QStringLiteral("%1 kann nicht geöffnet werden").arg(busPortName(bus));
    return (reason.isEmpty() ? cannot : cannot + QStringLiteral(": ") + reason) + defaultPortNote(bus);
}
