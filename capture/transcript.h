#pragma once
// The words of a bus transcript, one event a line or joined by " / ":
// START, RESTART, STOP, "0x90 W ACK", "0x40 ACK", "READ 0x19 NACK". The
// simulated chips' transcript and the master's own transfer log speak the
// same form, so that the two can be compared whole.

#include <QString>
#include <cstdint>

// A byte as a transcript shows it: 0x followed by two upper-case digits.
inline QString transcriptByte(uint8_t b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

inline QString transcriptAck(bool ack)
{
    return ack ? QStringLiteral("ACK") : QStringLiteral("NACK");
}

// The bits of a byte cut short, the first clocked first: "101" for three.
inline QString transcriptBits(uint8_t value, int count)
{
    QString text;
    for (int i = count - 1; i >= 0; --i)
        text += QLatin1Char((value >> i) & 1 ? '1' : '0');
    return text;
}
