/*
 * Finds a tty's driver by following its sysfs link and keeping the target's last path component.
 */
#include "port/portdriver.h"

#include <QFileInfo>

QString serialPortDriver(const QString &device, const QString &sysfsRoot)
{
    // A link (/dev/serial/by-id/...) names the device it points to.
    const QFileInfo node(device);
    const QString canonical = node.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist; the name then comes from device
    // itself.
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    if (name.isEmpty())
        return {};
    const QFileInfo driver(sysfsRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device/driver"));
    if (!driver.isSymLink())
        return {};
    return QFileInfo(driver.symLinkTarget()).fileName();
}
