/*
 * Turns command-line arguments into the message list that chips::transfer takes, in one pass from
 * left to right. A single index walks the arguments: each round of the outer loop takes one
 * message descriptor and, for a write, the data arguments that fill it. The last address given is
 * carried from round to round, so later messages may leave it out. The first mistake ends the
 * parse with a German text in *error and no messages.
 */
#include "cli/messages.h"

#include "cli/arguments.h"
#include "cli/outcometext.h"

std::optional<std::vector<chips::Message>> parseMessages(const QStringList &args, chips::AddressRange allowed,
                                                         QString *error)
{
    std::vector<chips::Message> messages;
    std::optional<chips::I2cAddress> address;
    qsizetype i = 0;
    while (i < args.size()) {
        const QString desc = args[i++];
        const QChar kind = desc.isEmpty() ? QChar() : desc[0].toLower();
        if (kind != QLatin1Char('r') && kind != QLatin1Char('w')) {
            *error = QStringLiteral("keine Nachricht (r|wLÄNGE[@ADRESSE]): %1").arg(desc);
            return std::nullopt;
        }
        chips::Message m;
        m.read = kind == QLatin1Char('r');
        const qsizetype at = desc.indexOf(QLatin1Char('@'));
        // The length stands between the letter and '@': in w2@0x50 at is 2, so one character, "2",
        // is parsed. Without '@' the -1 takes the rest of the word.
        const auto length = parseNumber(desc.mid(1, at < 0 ? -1 : at - 1));
        if (!length || *length < 0 || *length > 65535) {
            *error = QStringLiteral("ungültige Länge: %1").arg(desc);
            return std::nullopt;
        }
        m.length = int(*length);
        if (at >= 0) {
            const auto a = parseNumber(desc.mid(at + 1));
            if (!a || *a < allowed.first.value() || *a > allowed.last.value()) {
                *error = QStringLiteral("ungültige Adresse in %1 (erlaubt %2)").arg(desc, rangesText({&allowed, 1}));
                return std::nullopt;
            }
            address = chips::I2cAddress(uint8_t(*a));
        }
        if (!address) {
            *error = QStringLiteral("die erste Nachricht braucht eine Adresse: %1").arg(desc);
            return std::nullopt;
        }
        // The direction is part of the address byte: 0x50 goes out as 0xA0 for a write and 0xA1
        // for a read.
        m.addressByte = m.read ? address->readByte() : address->writeByte();
        if (!m.read) {
            // Takes arguments until the message is full, whatever they look like: in "w2 0x00 r4"
            // the r4 is tried as a data byte and refused. A w0 takes none.
            while (int(m.data.size()) < m.length) {
                if (i >= args.size()) {
                    const qsizetype given = qsizetype(m.data.size());
                    *error = QStringLiteral("%1 braucht %2 %3, es %4 %5")
                                 .arg(desc)
                                 .arg(m.length)
                                 .arg(m.length == 1 ? QStringLiteral("Datenbyte") : QStringLiteral("Datenbytes"))
                                 .arg(given == 1 ? QStringLiteral("ist") : QStringLiteral("sind"))
                                 .arg(given);
                    return std::nullopt;
                }
                QString byte = args[i++];
                QChar suffix;
                if (byte.endsWith(QLatin1Char('=')) || byte.endsWith(QLatin1Char('+')) ||
                    (byte.endsWith(QLatin1Char('-')) && byte.size() > 1)) {
                    suffix = byte.back();
                    byte.chop(1);
                }
                const auto value = parseNumber(byte);
                if (!value || *value < 0 || *value > 255) {
                    *error = QStringLiteral("kein Datenbyte: %1").arg(args[i - 1]);
                    return std::nullopt;
                }
                int v = int(*value);
                // Runs once without a suffix, otherwise until the message is full. The cast wraps
                // the count within a byte: w4 with 0xfe+ gives fe ff 00 01.
                do {
                    m.data.push_back(uint8_t(v));
                    if (suffix == QLatin1Char('+'))
                        ++v;
                    else if (suffix == QLatin1Char('-'))
                        --v;
                } while (!suffix.isNull() && int(m.data.size()) < m.length);
            }
        }
        messages.push_back(std::move(m));
    }
    // Reached with an empty list only when there were no arguments, since each descriptor either
    // adds a message or returns.
    if (messages.empty()) {
        *error = QStringLiteral("keine Nachricht angegeben");
        return std::nullopt;
    }
    return messages;
}
