#include "capture/busevent.h"

#include "capture/transcript.h"

QString BusEvent::toString() const
{
    switch (kind) {
    case Kind::Start:
        return QStringLiteral("START");
    case Kind::Restart:
        return QStringLiteral("RESTART");
    case Kind::Address:
        return QStringLiteral("%1 %2 %3").arg(transcriptByte(value), (value & 1) ? QStringLiteral("R") : QStringLiteral("W"), transcriptAck(ack));
    case Kind::Write:
        return QStringLiteral("%1 %2").arg(transcriptByte(value), transcriptAck(ack));
    case Kind::Read:
        return QStringLiteral("READ %1 %2").arg(transcriptByte(value), transcriptAck(ack));
    case Kind::Partial:
        return QStringLiteral("PARTIAL ") + transcriptBits(value, bits);
    case Kind::Stop:
        return QStringLiteral("STOP");
    case Kind::Stray:
        return QStringLiteral("STRAY");
    }
    return QString();
}
