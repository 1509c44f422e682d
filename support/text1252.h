#pragma once
// The program's files are 8-bit Windows-1252 text. These two functions are
// the only place where such bytes become Unicode text and back.

#include <QByteArray>
#include <QString>

// Every byte has a character: 0x80-0x9F through the Windows-1252 table, the
// five bytes that table leaves open as the C1 control of the same code (as
// Windows itself decodes them), everything else as Latin-1.
QString fromWindows1252(QByteArrayView bytes);

// The inverse; a character with no Windows-1252 code becomes '?', as the
// Windows code-page conversion writes it.
QByteArray toWindows1252(QStringView text);
