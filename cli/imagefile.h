#pragma once
// Memory images in files: raw binary, or Intel HEX when the name ends in
// .hex or .ihx (data records of 16 bytes, then the end record), and the
// i2cdump-like text for a terminal:
//
//          0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef
//     00: 42 72 65 76 61 74 65 6c ff ff ff ff ff ff ff ff    Brevatel........

#include "chips/eeprom24c02.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The bytes of an image by their address; an Intel HEX file may leave gaps.
using MemoryImage = chips::eeprom24c02::Image;

bool isHexFileName(const QString &path);

// Reads the file. Refuses (nullopt, *error) an unreadable or malformed
// file, and one holding any byte at or beyond size.
std::optional<MemoryImage> readImageFile(const QString &path, int size, QString *error);

// Writes bytes from address 0 on; the old file is replaced only once the new
// one is complete. The German reason when that fails.
QString writeImageFile(const QString &path, const QByteArray &bytes);

QByteArray intelHex(const QByteArray &bytes);
// The image an Intel HEX text holds; nullopt with *error naming the line of
// a malformed record ("Zeile 3: kein Intel-HEX-Satz") or of a wrong checksum
// ("Zeile 3: Prüfsumme 0x12 falsch, richtig wäre 0x34").
std::optional<MemoryImage> parseIntelHex(const QByteArray &text, QString *error);

// Sixteen bytes a row, rows from first & ~0xF; cells outside first..last
// blank. byteAt answers the byte at an address, or -1 for one that could
// not be read ("XX").
template <class ByteAt>
QString dumpText(int first, int last, ByteAt byteAt);
QString dumpHeader();
QString dumpRow(int rowStart, int first, int last, const std::vector<int> &cells);

template <class ByteAt>
QString dumpText(int first, int last, ByteAt byteAt)
{
    QString text = dumpHeader();
    for (int row = first & ~0xF; row <= last; row += 16) {
        std::vector<int> cells(16, -1);
        for (int c = 0; c < 16; ++c) {
            if (row + c >= first && row + c <= last)
                cells[size_t(c)] = byteAt(row + c);
        }
        text += dumpRow(row, first, last, cells);
    }
    return text;
}
