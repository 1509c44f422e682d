#pragma once
// Memory images in files: raw binary, or Intel HEX when the name ends in
// .hex or .ihx (data records of 16 bytes, an extended linear address record
// (type 04) before the first of every 64 KiB beyond the first, then the end
// record), and the i2cdump-like text for a terminal:
//
//          0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef
//     00: 42 72 65 76 61 74 65 6c ff ff ff ff ff ff ff ff    Brevatel........

#include "chips/eeprom.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

// The bytes of an image by their address; an Intel HEX file may leave gaps.
using MemoryImage = chips::eeprom::Image;

bool isHexFileName(const QString &path);

// Reads the file into an image of `size` cells. Refuses (nullopt, *error)
// an unreadable or malformed file, and one holding any byte at or beyond
// size (naming the record of an Intel HEX file).
std::optional<MemoryImage> readImageFile(const QString &path, int size, QString *error);

// Writes bytes from address `base` on (a raw file holds only the bytes);
// the old file is replaced only once the new one is complete. The German
// reason when that fails.
QString writeImageFile(const QString &path, const QByteArray &bytes, int base = 0);

// The Intel HEX text of bytes from address `base` on.
QByteArray intelHex(const QByteArray &bytes, int base = 0);
// The image an Intel HEX text holds; nullopt with *error naming the line of
// a malformed record ("Zeile 3: kein Intel-HEX-Satz"), of a wrong checksum
// ("Zeile 3: Prüfsumme 0x12 falsch, richtig wäre 0x34") or of a byte at or
// beyond `limit` ("Zeile 3: ein Byte an 0x20000, ...").
std::optional<MemoryImage> parseIntelHex(const QByteArray &text, QString *error, uint32_t limit = 1u << 20);

// Sixteen bytes a row, rows from first & ~0xF; cells outside first..last
// blank. byteAt answers the byte at an address, or -1 for one that could
// not be read ("XX").
template <class ByteAt>
QString dumpText(int first, int last, ByteAt byteAt);
// The row addresses take two hexadecimal digits, more for a memory beyond
// 256 bytes (dumpText's last address decides).
QString dumpHeader(int addressDigits = 2);
QString dumpRow(int rowStart, int first, int last, const std::vector<int> &cells, int addressDigits = 2);

template <class ByteAt>
QString dumpText(int first, int last, ByteAt byteAt)
{
    const int digits = last > 0xFFFF ? 5 : last > 0xFF ? 4 : 2;
    QString text = dumpHeader(digits);
    for (int row = first & ~0xF; row <= last; row += 16) {
        std::vector<int> cells(16, -1);
        for (int c = 0; c < 16; ++c) {
            if (row + c >= first && row + c <= last)
                cells[size_t(c)] = byteAt(row + c);
        }
        text += dumpRow(row, first, last, cells, digits);
    }
    return text;
}
