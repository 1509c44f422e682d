/*
 * Formats bus results as German text; the functions build strings and do no transfers themselves.
 * Small formatters for bytes, addresses and ranges supply the parts of the longer lines. For
 * EEPROM work memoryStopText chooses one cause in a fixed order and leaves the unacknowledged byte
 * to nackText.
 */
#include "cli/outcometext.h"

#include "setup/bustext.h"
#include "support/conversions.h"

#include <QStringList>
#include <algorithm>

QString hex2(int v)
{
    // Two digits are the least, not the most: 5 gives 0x05, while 0x100 keeps its three.
    return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0'));
}

QString addressText(chips::I2cAddress address)
{
    return QStringLiteral("%1 (Adressbytes %2/%3)")
        .arg(hex2(address.value()), ByteToHex(address.writeByte()), ByteToHex(address.readByte()));
}

QString rangesText(std::span<const chips::AddressRange> ranges)
{
    QStringList parts;
    for (const chips::AddressRange &r : ranges)
        parts << QStringLiteral("%1 bis %2").arg(hex2(r.first.value()), hex2(r.last.value()));
    return parts.join(QStringLiteral(" oder "));
}

QString notKindAddressText(chips::I2cAddress address, const char *kind, std::span<const chips::AddressRange> ranges)
{
    return QStringLiteral("%1 ist keine %2-Adresse (%3)").arg(hex2(address.value()), QLatin1String(kind), rangesText(ranges));
}

QString vanishedText(chips::I2cAddress address)
{
    return QStringLiteral("%1 antwortet nach dem Lesen nicht mehr: die gelesenen Werte gelten nicht")
        .arg(addressText(address));
}

QString nackText(chips::I2cAddress address, const chips::Outcome &outcome, const std::vector<uint8_t> &data)
{
    switch (outcome.nack) {
    case chips::Nack::Address:
        return QStringLiteral("%1 antwortet nicht: Adressbyte %2 nicht bestätigt")
            .arg(hex2(address.value()), ByteToHex(address.writeByte()));
    case chips::Nack::ReadAddress:
        return QStringLiteral("%1 antwortet nicht: Leseadressbyte %2 nicht bestätigt")
            .arg(hex2(address.value()), ByteToHex(address.readByte()));
    case chips::Nack::Data: {
        QString byte;
        // dataIndex counts from 0, the text from 1. When data does not reach that far, as with the
        // default empty vector, the byte is named by its number alone.
        if (outcome.dataIndex >= 0 && size_t(outcome.dataIndex) < data.size())
            byte = QStringLiteral(" (%1)").arg(hex2(data[size_t(outcome.dataIndex)]));
        return QStringLiteral("%1: Datenbyte %2%3 nicht bestätigt")
            .arg(addressText(address))
            .arg(outcome.dataIndex + 1)
            .arg(byte);
    }
    case chips::Nack::None:
        break;
    }
    // No refused byte gives an empty text, so callers must ask only after a failure.
    return {};
}

QString lineCheckText(const LineCheck &check, const AdapterWiring &wiring, const QString &driver)
{
    const QString finding = lineCheckFinding(check, wiring, driver);
    if (check.failure == LineCheck::Failure::NotIdle)
        return finding;
    // An empty finding stays empty, because callers read that as a passed check; a bare prefix
    // would look like a fault.
    return finding.isEmpty() ? finding : QStringLiteral("Kabeltest: ") + finding;
}

QString cellText(int at)
{
    // Each address sets its own width, unlike dumpText, where the last address sets it for all
    // rows: 0xff is followed by 0x0100.
    return QStringLiteral("0x%1").arg(at, at > 0xFFFF ? 5 : at > 0xFF ? 4 : 2, 16, QLatin1Char('0'));
}

QString memoryStopText(const chips::eeprom::Eeprom &chip, const chips::eeprom::MemoryOutcome &o, int first)
{
    // A negative stoppedAt counts as cell 0, so addressByteFor is not asked about a negative cell.
    const int at = std::max(o.stoppedAt, 0);
    if (o.outcome.heldLine)
        return heldLineText(*o.outcome.heldLine);
    if (o.stillBusy)
        return QStringLiteral("%1 meldet sich nach dem Schreiben ab Byte %2 nicht zurück")
            .arg(addressText(chips::I2cAddress::ofByte(chip.address)), cellText(o.stoppedAt));
    // The address byte depends on the cell, since larger chips carry block bits in it; the text
    // must name the byte that was on the bus for that cell.
    QString text = nackText(chips::I2cAddress::ofByte(chip.type->addressByteFor(chip.address, at)), o.outcome, o.written);
    if (o.stoppedAt > first)
        text += QStringLiteral("; stehen geblieben bei Byte %1").arg(cellText(o.stoppedAt));
    return text;
}
