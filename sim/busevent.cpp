#include "sim/busevent.h"

namespace {
QString hexByte(uint8_t b)
{
    return QStringLiteral("0x") + QString::number(b, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}
QString ackText(bool ack)
{
    return ack ? QStringLiteral("ACK") : QStringLiteral("NACK");
}
} // namespace

QString BusEvent::toString() const
{
    switch (kind) {
    case Kind::Start:
        return QStringLiteral("START");
    case Kind::Restart:
        return QStringLiteral("RESTART");
    case Kind::Address:
        return QStringLiteral("%1 %2 %3").arg(hexByte(value), (value & 1) ? QStringLiteral("R") : QStringLiteral("W"), ackText(ack));
    case Kind::Write:
        return QStringLiteral("%1 %2").arg(hexByte(value), ackText(ack));
    case Kind::Read:
        return QStringLiteral("READ %1 %2").arg(hexByte(value), ackText(ack));
    case Kind::Partial: {
        QString text = QStringLiteral("PARTIAL ");
        for (int i = bits - 1; i >= 0; --i)
            text += QLatin1Char((value >> i) & 1 ? '1' : '0');
        return text;
    }
    case Kind::Stop:
        return QStringLiteral("STOP");
    }
    return QString();
}
