#pragma once
// What both programs say about themselves: their version and their licence.

#include <QString>

// Brevatel's copyright and licence, a few lines that end with a newline:
// what --version prints after the name and version.
QString licenceText();
// "brevatel 0.1" and the licence, as --version prints it.
QString versionText(const QString &program);
