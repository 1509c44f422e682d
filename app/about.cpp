#include "app/about.h"

#include "setup/programinfo.h"

#include <QtGlobal>

QString aboutTitle()
{
    return QStringLiteral("Über Brevatel");
}

QString aboutText()
{
    // The Qt loaded at run time, which may be newer than the one built on.
    return QStringLiteral("Brevatel %1\n\nLizenz: %2\n\nQt %3")
        .arg(QStringLiteral(BREVATEL_VERSION), QString::fromUtf8(kProgramLicence), QString::fromLatin1(qVersion()));
}
