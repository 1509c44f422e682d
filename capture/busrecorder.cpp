#include "capture/busrecorder.h"

#include <algorithm>

std::optional<uint8_t> RecordedTransfer::address() const
{
    for (const BusEvent &event : events) {
        if (event.kind == BusEvent::Kind::Address)
            return event.value;
    }
    return std::nullopt;
}

int RecordedTransfer::unacknowledged() const
{
    for (size_t i = 0; i < events.size(); ++i) {
        const BusEvent &event = events[i];
        if ((event.kind == BusEvent::Kind::Address || event.kind == BusEvent::Kind::Write) && !event.ack)
            return int(i);
    }
    return -1;
}

bool RecordedTransfer::cutShort() const
{
    return std::any_of(events.begin(), events.end(),
                       [](const BusEvent &event) { return event.kind == BusEvent::Kind::Partial; });
}

bool RecordedTransfer::unanswered() const
{
    const int nack = unacknowledged();
    return scan != 0 && nack >= 0 && events[size_t(nack)].kind == BusEvent::Kind::Address && !cutShort()
        && complete();
}

BusRecorder::BusRecorder(size_t capacity) : m_capacity(std::max<size_t>(capacity, 1)), m_decoder(*this) {}

BusRecorder::~BusRecorder() = default;

void BusRecorder::setRecording(bool on)
{
    if (on == m_recording)
        return;
    if (!on)
        scanEnds(); // a running scan ends here: its own end mark is not taken
    m_recording = on;
    if (on)
        restartLevels();
    else
        m_lineLevels.reset();
}

// The port is opened with both outputs asserted, and every transfer ends
// with the bus idle, so a recording begun between two pieces of work starts
// from released lines.
void BusRecorder::restartLevels()
{
    m_open.reset();
    m_present = PresentLines{};
    m_decoder.reset(true, true);
    m_lineLevels.emplace([this](std::chrono::nanoseconds time, int signal, bool level) { levelChanged(time, signal, level); },
                         m_wiring);
}

void BusRecorder::lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time)
{
    if (!m_recording)
        return;
    (line == ModemOutput::Dtr ? m_present.dtr : m_present.rts) = asserted;
    record(line == ModemOutput::Dtr ? LineOperation::Kind::Dtr : LineOperation::Kind::Rts, asserted ? 1 : 0, time);
    m_lineLevels->driven(line, asserted, time);
}

void BusRecorder::lineSensed(uint32_t status, std::chrono::nanoseconds time)
{
    if (!m_recording)
        return;
    const bool cts = (status & ModemStatus::Cts) != 0;
    const bool dcd = (status & ModemStatus::Dcd) != 0;
    m_present.cts = cts;
    m_present.dcd = dcd;
    record(LineOperation::Kind::Sensed, uint8_t((cts ? 1 : 0) | (dcd ? 2 : 0)), time);
    m_lineLevels->sensed(status, time);
}

void BusRecorder::linesClosed()
{
    if (!m_recording)
        return;
    m_lineLevels->finish();
    if (m_open) {
        m_open->lastOperation = m_next == 0 ? 0 : m_next - 1;
        endTransfer();
    }
    m_decoder.abandonTransfer();
}

void BusRecorder::scanBegins()
{
    if (!m_recording)
        return;
    if (!m_scans.empty() && !m_scans.back().endOperation)
        m_scans.back().endOperation = m_next; // a begin without its end
    m_scans.push_back({++m_scanCount, m_next, std::nullopt});
}

void BusRecorder::scanEnds()
{
    if (m_recording && !m_scans.empty() && !m_scans.back().endOperation)
        m_scans.back().endOperation = m_next;
}

// Scans are few and transfers end in order: the newest scans are asked first.
uint64_t BusRecorder::scanOf(uint64_t operation) const
{
    for (auto scan = m_scans.rbegin(); scan != m_scans.rend(); ++scan) {
        if (operation >= scan->firstOperation)
            return !scan->endOperation || operation < *scan->endOperation ? scan->number : 0;
    }
    return 0;
}

void BusRecorder::settle()
{
    if (m_recording)
        m_lineLevels->finish();
}

void BusRecorder::record(LineOperation::Kind kind, uint8_t bits, std::chrono::nanoseconds time)
{
    const LineOperation op{time, kind, bits};
    if (m_ring.size() < m_capacity)
        m_ring.push_back(op);
    else
        m_ring[index(m_next)] = op;
    ++m_next;
    if (m_next - m_first > m_capacity) {
        m_first = m_next - m_capacity;
        trim();
    }
}

void BusRecorder::levelChanged(std::chrono::nanoseconds time, int signal, bool level)
{
    (signal == LineLevels::kSda ? m_present.sda : m_present.scl) = level;
    m_levels[signal == LineLevels::kScl ? 1 : 0].push_back({time, level});
    if (signal == LineLevels::kSda)
        m_decoder.sda(level, time);
    else if (signal == LineLevels::kScl)
        m_decoder.scl(level, time);
}

void BusRecorder::busEvent(const BusEvent &event)
{
    switch (event.kind) {
    case BusEvent::Kind::Start:
        m_open.emplace();
        m_open->firstOperation = operationAt(event.time);
        break;
    case BusEvent::Kind::Stray:
        return; // a clock outside any transfer belongs to none
    default:
        if (!m_open)
            return; // a transfer begun before the recording
        break;
    }
    m_open->events.push_back(event);
    m_open->lastOperation = operationAt(event.time);
    if (event.kind == BusEvent::Kind::Stop)
        endTransfer();
}

void BusRecorder::endTransfer()
{
    RecordedTransfer transfer = std::move(*m_open);
    m_open.reset();
    if (transfer.firstOperation < m_first && m_next > m_capacity)
        return; // its start fell out of the ring while it ran
    transfer.number = ++m_transferCount;
    transfer.scan = scanOf(transfer.firstOperation);
    m_eventCount += transfer.events.size();
    m_transfers.push_back(std::move(transfer));
}

uint64_t BusRecorder::operationAt(std::chrono::nanoseconds time) const
{
    // Events come at most a few operations after the one that made them.
    uint64_t sequence = m_next;
    while (sequence > m_first) {
        if (operation(sequence - 1).time <= time)
            return sequence - 1;
        --sequence;
    }
    return m_first;
}

void BusRecorder::trim()
{
    while (!m_transfers.empty() && m_transfers.front().firstOperation < m_first) {
        m_eventCount -= m_transfers.front().events.size();
        m_transfers.pop_front();
    }
    while (!m_scans.empty() && m_scans.front().endOperation && *m_scans.front().endOperation <= m_first)
        m_scans.pop_front();
    // Each line keeps its last change before the oldest operation: the level
    // it had then.
    const auto oldest = operation(m_first).time;
    for (auto &changes : m_levels) {
        while (changes.size() >= 2 && changes[1].time <= oldest)
            changes.pop_front();
    }
}

void BusRecorder::clear()
{
    m_ring.clear();
    m_ring.shrink_to_fit();
    m_base = m_first = m_next;
    m_transfers.clear();
    m_eventCount = 0;
    // A running scan goes on, as an open transfer does.
    while (!m_scans.empty() && m_scans.front().endOperation)
        m_scans.pop_front();
    if (!m_scans.empty())
        m_scans.front().firstOperation = m_first;
    // The lines keep their present levels, as their first changes.
    m_levels[0] = {{std::chrono::nanoseconds(0), m_present.sda}};
    m_levels[1] = {{std::chrono::nanoseconds(0), m_present.scl}};
    if (m_open)
        m_open->firstOperation = m_first;
}

void BusRecorder::setCapacity(size_t capacity)
{
    const uint64_t first = m_next - std::min<uint64_t>(m_next - m_first, std::max<size_t>(capacity, 1));
    std::vector<LineOperation> kept;
    kept.reserve(size_t(m_next - first));
    for (uint64_t s = first; s < m_next; ++s)
        kept.push_back(operation(s));
    m_capacity = std::max<size_t>(capacity, 1);
    m_ring = std::move(kept);
    m_base = m_first = first;
    if (m_next > m_first)
        trim();
}

size_t BusRecorder::memoryBytes() const
{
    size_t bytes = m_ring.capacity() * sizeof(LineOperation);
    bytes += (m_levels[0].size() + m_levels[1].size()) * sizeof(LevelChange);
    bytes += m_transfers.size() * sizeof(RecordedTransfer) + m_eventCount * sizeof(BusEvent);
    bytes += m_scans.size() * sizeof(RecordedScan);
    if (m_open)
        bytes += m_open->events.capacity() * sizeof(BusEvent);
    return bytes;
}
