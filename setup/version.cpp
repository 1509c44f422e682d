#include "setup/version.h"

QString licenceText()
{
    // GPL 3 or later: Qt Charts, which both programs link, is GPL 3 only.
    return QStringLiteral("Copyright (C) 2026-2027 Brevatel-Team\n"
                          "Lizenz GPLv3+: GNU GPL Version 3 oder später <https://gnu.org/licenses/gpl.html>.\n"
                          "Dies ist freie Software: Sie dürfen sie verändern und weitergeben.\n"
                          "Es gibt KEINE GARANTIE, soweit das Gesetz es zulässt.\n");
}

QString versionText(const QString &program)
{
    return QStringLiteral("%1 %2\n").arg(program, QStringLiteral(BREVATEL_VERSION)) + licenceText();
}
