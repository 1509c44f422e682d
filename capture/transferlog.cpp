/*
 * Turns line operations into one text line per transfer. LineLevels settles the levels, its
 * callback feeds the decoder, and the decoder's events come back to busEvent(), which gathers them
 * until a stop sends the line to the sink.
 */
#include "capture/transferlog.h"

TransferLog::TransferLog(Sink sink, const AdapterWiring &wiring)
    : m_sink(std::move(sink)),
      m_decoder(*this),
      m_levels([this](std::chrono::nanoseconds time, int signal, bool level) {
          if (signal == LineLevels::kSda)
              m_decoder.sda(level, time);
          else if (signal == LineLevels::kScl)
              m_decoder.scl(level, time);
      },
      wiring)
{
    m_transfer.reserve(64);
}

void TransferLog::busEvent(const BusEvent &event)
{
    if (event.kind == BusEvent::Kind::Stray)
        return;
    m_transfer.push_back(event);
    if (event.kind == BusEvent::Kind::Stop)
        write();
}

QString transferLogLine(const std::vector<BusEvent> &events)
{
    QString line;
    for (const BusEvent &event : events) {
        if (!line.isEmpty())
            line += QLatin1String(" / ");
        line += event.toString();
    }
    return line;
}

void TransferLog::write()
{
    if (m_transfer.empty())
        return;
    const QString line = transferLogLine(m_transfer);
    // Cleared before the sink is called, as the text is already built; the reserved capacity
    // stays.
    m_transfer.clear();
    m_sink(line);
}

void TransferLog::lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time)
{
    m_levels.driven(line, asserted, time);
}

void TransferLog::lineSensed(uint32_t status, std::chrono::nanoseconds time)
{
    m_levels.sensed(status, time);
}

// A transfer still open at the end is written as far as it went.
void TransferLog::linesClosed()
{
    // This may still settle a stop, which writes the line itself; write() then finds nothing. The
    // decoder is reset last, so a later start is no RESTART.
    m_levels.finish();
    write();
    m_decoder.abandonTransfer();
}
