#include "app/about.h"

#include "setup/version.h"

#include <QtGlobal>

QString aboutTitle()
{
    return QStringLiteral("Über Brevatel");
}

QString aboutText()
{
    // The Qt loaded at run time, which may be newer than the one built on.
    return QStringLiteral("Brevatel %1\n\n%2\nQt %3")
        .arg(QStringLiteral(BREVATEL_VERSION), licenceText(), QString::fromLatin1(qVersion()));
}
