#include "cli/messages.h"

#include "bus/i2csiou.h"

std::optional<long long> parseNumber(const QString &text)
{
    bool ok = false;
    const long long value = text.toLongLong(&ok, 0);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<std::vector<I2cMessage>> parseMessages(const QStringList &args, int first, int last, QString *error)
{
    std::vector<I2cMessage> messages;
    std::optional<int> address;
    qsizetype i = 0;
    while (i < args.size()) {
        const QString desc = args[i++];
        const QChar kind = desc.isEmpty() ? QChar() : desc[0].toLower();
        if (kind != QLatin1Char('r') && kind != QLatin1Char('w')) {
            *error = QStringLiteral("keine Nachricht (r|wLÄNGE[@ADRESSE]): %1").arg(desc);
            return std::nullopt;
        }
        I2cMessage m;
        m.read = kind == QLatin1Char('r');
        const qsizetype at = desc.indexOf(QLatin1Char('@'));
        const auto length = parseNumber(desc.mid(1, at < 0 ? -1 : at - 1));
        if (!length || *length < 0 || *length > 65535) {
            *error = QStringLiteral("ungültige Länge: %1").arg(desc);
            return std::nullopt;
        }
        m.length = int(*length);
        if (at >= 0) {
            const auto a = parseNumber(desc.mid(at + 1));
            if (!a || *a < first || *a > last) {
                *error = QStringLiteral("ungültige Adresse in %1 (erlaubt 0x%2 bis 0x%3)")
                             .arg(desc)
                             .arg(first, 2, 16, QLatin1Char('0'))
                             .arg(last, 2, 16, QLatin1Char('0'));
                return std::nullopt;
            }
            address = int(*a);
        }
        if (!address) {
            *error = QStringLiteral("die erste Nachricht braucht eine Adresse: %1").arg(desc);
            return std::nullopt;
        }
        m.address = uint8_t(*address);
        if (!m.read) {
            while (int(m.data.size()) < m.length) {
                if (i >= args.size()) {
                    *error = QStringLiteral("%1 braucht %2 Datenbytes, es sind %3").arg(desc).arg(m.length).arg(m.data.size());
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
    if (messages.empty()) {
        *error = QStringLiteral("keine Nachricht angegeben");
        return std::nullopt;
    }
    return messages;
}

TransferResult runTransfer(const std::vector<I2cMessage> &messages)
{
    TransferResult result;
    for (size_t n = 0; n < messages.size(); ++n) {
        const I2cMessage &m = messages[n];
        // The first message begins with a start, every other with a repeated start.
        const uint8_t addressByte = uint8_t(m.address << 1);
        if (!m.read) {
            if (chips::Outcome out = chips::beginWrite(addressByte, m.data); !out.ok()) {
                result.failedMessage = int(n);
                result.outcome = out;
                return result;
            }
            continue;
        }
        I2C_Start(10);
        if (!chips::writeAcked(chips::readAddress(addressByte))) {
            I2C_Stop();
            result.failedMessage = int(n);
            result.outcome = chips::Outcome::failed(chips::Nack::ReadAddress);
            return result;
        }
        std::vector<uint8_t> bytes;
        for (int i = 0; i < m.length; ++i)
            bytes.push_back(i + 1 < m.length ? I2C_ReadByte_Ack() : I2C_ReadByte_NoAck());
        result.reads.push_back(std::move(bytes));
    }
    I2C_Stop();
    return result;
}
