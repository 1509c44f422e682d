#include "cli/imagefile.h"

#include "files/filereader.h"
#include "files/filewriter.h"

#include <QList>

#include <algorithm>

bool isHexFileName(const QString &path)
{
    return path.endsWith(QLatin1String(".hex"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".ihx"), Qt::CaseInsensitive);
}

QByteArray intelHex(const QByteArray &bytes, int base)
{
    QByteArray text;
    auto record = [&text](int address, int type, const QByteArray &data) {
        QByteArray r;
        r.append(char(data.size()));
        r.append(char(address >> 8));
        r.append(char(address & 0xFF));
        r.append(char(type));
        r.append(data);
        uint8_t sum = 0;
        for (char c : r)
            sum = uint8_t(sum + uint8_t(c));
        r.append(char(uint8_t(-sum)));
        text += ':' + r.toHex().toUpper() + "\r\n";
    };
    int upper = 0; // the upper 16 bits the records stand on so far
    for (int at = 0; at < bytes.size();) {
        const int address = base + at;
        if (address >> 16 != upper) {
            upper = address >> 16;
            QByteArray upperHalf;
            upperHalf.append(char(upper >> 8)).append(char(upper & 0xFF));
            record(0, 0x04, upperHalf);
        }
        // A record never crosses into the next 64 KiB.
        const int n = std::min({16, int(bytes.size()) - at, 0x10000 - (address & 0xFFFF)});
        record(address & 0xFFFF, 0x00, bytes.mid(at, n));
        at += n;
    }
    record(0, 0x01, {});
    return text;
}

std::optional<MemoryImage> parseIntelHex(const QByteArray &text, QString *error, uint32_t limit)
{
    MemoryImage image;
    int lineNumber = 0;
    uint32_t base = 0;
    for (QByteArray line : text.split('\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArray bytes = QByteArray::fromHex(line.mid(1));
        const bool wellFormed = line.startsWith(':') && line.size() % 2 == 1 && bytes.size() >= 5 &&
                                QByteArray(line.mid(1)).toUpper() == bytes.toHex().toUpper() &&
                                bytes.size() == 5 + uint8_t(bytes[0]);
        if (!wellFormed) {
            *error = QStringLiteral("Zeile %1: kein Intel-HEX-Satz").arg(lineNumber);
            return std::nullopt;
        }
        // The checksum makes the sum of all bytes of the record 0.
        uint8_t sum = 0;
        for (char c : bytes.chopped(1))
            sum = uint8_t(sum + uint8_t(c));
        const uint8_t expected = uint8_t(-sum);
        if (uint8_t(bytes.back()) != expected) {
            *error = QStringLiteral("Zeile %1: Prüfsumme 0x%2 falsch, richtig wäre 0x%3")
                         .arg(lineNumber)
                         .arg(uint8_t(bytes.back()), 2, 16, QLatin1Char('0'))
                         .arg(expected, 2, 16, QLatin1Char('0'));
            return std::nullopt;
        }
        const int count = uint8_t(bytes[0]);
        const uint32_t offset = uint32_t(uint8_t(bytes[1]) << 8 | uint8_t(bytes[2]));
        const int type = uint8_t(bytes[3]);
        const QByteArray data = bytes.mid(4, count);
        switch (type) {
        case 0x00:
            for (int i = 0; i < count; ++i) {
                const uint32_t at = base + offset + uint32_t(i);
                if (at >= limit) {
                    *error = QStringLiteral("Zeile %1: ein Byte an 0x%2, die Datei ist größer als der Speicher (%3 Bytes)")
                                 .arg(lineNumber)
                                 .arg(at, 2, 16, QLatin1Char('0'))
                                 .arg(limit);
                    return std::nullopt;
                }
                if (image.size() <= at)
                    image.resize(at + 1);
                image[at] = uint8_t(data[i]);
            }
            break;
        case 0x01:
            return image;
        case 0x02: // extended segment address
        case 0x04: // extended linear address
            if (count != 2) {
                *error = QStringLiteral("Zeile %1: kein Intel-HEX-Satz").arg(lineNumber);
                return std::nullopt;
            }
            base = uint32_t(uint8_t(data[0]) << 8 | uint8_t(data[1])) << (type == 0x02 ? 4 : 16);
            break;
        default: // start addresses mean nothing to a memory
            break;
        }
    }
    *error = QStringLiteral("der Endsatz fehlt");
    return std::nullopt;
}

namespace {
// 1 MiB of data records with sixteen bytes each, and room for blank lines.
constexpr qint64 kMaxHexText = qint64(1) << 23;
} // namespace

std::optional<MemoryImage> readImageFile(const QString &path, int size, QString *error)
{
    // Only a regular file is read: a FIFO would wait for a writer beyond the
    // reach of Ctrl-C, and a device such as /dev/zero never ends. The Intel
    // HEX text of the largest image it can address fits kMaxHexText, and a
    // raw image's bytes beyond the memory are looked at as far as that.
    ReadRefusal why = ReadRefusal::None;
    const std::optional<QByteArray> read = readRegularFile(path, kMaxHexText, &why);
    if (!read) {
        switch (why) {
        case ReadRefusal::TooLarge:
            *error = QStringLiteral("%1 ist größer als der Speicher (%2 Bytes)").arg(path).arg(size);
            break;
        case ReadRefusal::Missing:
            *error = QStringLiteral("Datei %1 kann nicht gelesen werden: nicht vorhanden").arg(path);
            break;
        case ReadRefusal::Folder:
            *error = QStringLiteral("Datei %1 kann nicht gelesen werden: ein Ordner").arg(path);
            break;
        case ReadRefusal::NotRegular:
            *error = QStringLiteral("Datei %1 kann nicht gelesen werden: keine gewöhnliche Datei (FIFO oder Gerät)")
                         .arg(path);
            break;
        default:
            *error = QStringLiteral("Datei %1 kann nicht gelesen werden").arg(path);
            break;
        }
        return std::nullopt;
    }
    const QByteArray &content = *read;
    MemoryImage image;
    if (isHexFileName(path)) {
        QString why;
        auto parsed = parseIntelHex(content, &why, uint32_t(size));
        if (!parsed) {
            *error = QStringLiteral("%1: %2").arg(path, why);
            return std::nullopt;
        }
        image = std::move(*parsed);
    } else {
        for (char c : content)
            image.push_back(uint8_t(c));
    }
    // An empty image would write nothing and pass its verify.
    if (std::none_of(image.begin(), image.end(), [](const std::optional<uint8_t> &b) { return b.has_value(); })) {
        *error = QStringLiteral("%1 enthält kein Byte").arg(path);
        return std::nullopt;
    }
    for (size_t at = size_t(size); at < image.size(); ++at) {
        if (image[at]) {
            *error = QStringLiteral("%1 ist größer als der Speicher (%2 Bytes)").arg(path).arg(size);
            return std::nullopt;
        }
    }
    image.resize(size_t(size));
    return image;
}

QString writeImageFile(const QString &path, const QByteArray &bytes, int base)
{
    return FileWriter::writeFile(path, isHexFileName(path) ? intelHex(bytes, base) : bytes, FileWriter::Dash::File, true);
}

QString dumpHeader(int addressDigits)
{
    return QString(addressDigits + 3, QLatin1Char(' '))
           + QStringLiteral("0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n");
}

QString dumpRow(int rowStart, int first, int last, const std::vector<int> &cells, int addressDigits)
{
    QString hex = QStringLiteral("%1:").arg(rowStart, addressDigits, 16, QLatin1Char('0'));
    QString ascii;
    for (int c = 0; c < 16; ++c) {
        const int at = rowStart + c;
        const int v = cells[size_t(c)];
        if (at < first || at > last) {
            hex += QStringLiteral("   ");
            ascii += QLatin1Char(' ');
        } else if (v < 0) {
            hex += QStringLiteral(" XX");
            ascii += QLatin1Char('X');
        } else {
            hex += QStringLiteral(" %1").arg(v, 2, 16, QLatin1Char('0'));
            // 0x00 and 0xFF (empty cells) as dots, other unprintables as '?'
            ascii += v == 0x00 || v == 0xFF ? QLatin1Char('.')
                     : (v < 0x20 || v > 0x7E) ? QLatin1Char('?')
                                              : QLatin1Char(char(v));
        }
    }
    return hex + QStringLiteral("    ") + ascii + QLatin1Char('\n');
}
