#pragma once
// The bus monitor's recording, as plain data: the last line operations with
// their time stamps, the bus levels the master learned from them
// (linelevels.h), and the bus decoder's events grouped into transfers.
//
// The operations sit in a ring of fixed capacity: once it is full, every new
// operation pushes out the oldest, and the levels and transfers older than
// the oldest operation go with it. So however long the program runs (the
// continuous temperature reading included), the recording holds at most the
// capacity's worth of operations, their levels and their transfers.
//
// Nothing happens unless recording is on; the window switches it with the
// monitor's visibility, and the recorder is the bus's line observer only
// while it is shown, so a hidden monitor costs the line path nothing.

#include "capture/busevent.h"
#include "capture/i2cdecoder.h"
#include "capture/linelevels.h"
#include "port/lineobserver.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

// One call on the port, as the line observer is told of it.
struct LineOperation {
    enum class Kind : uint8_t {
        Dtr,    // DTR set; bits 1 = asserted (SDA released)
        Rts,    // RTS set; bits 1 = asserted (SCL released)
        Sensed, // a status query; bits: 1 CTS on, 2 DCD on
    };
    std::chrono::nanoseconds time{0};
    Kind kind = Kind::Dtr;
    uint8_t bits = 0;
};

// The level a bus line took at a moment.
struct LevelChange {
    std::chrono::nanoseconds time{0};
    bool level = true;
    friend bool operator==(const LevelChange &, const LevelChange &) = default;
};

// The four modem lines and the two bus levels as last seen.
struct PresentLines {
    bool dtr = true;     // asserted: SDA released
    bool rts = true;     // asserted: SCL released
    std::optional<bool> cts; // on: SDA sensed high; empty before the first query
    std::optional<bool> dcd; // on: SCL sensed high
    bool sda = true;     // the bus levels as the master learned them
    bool scl = true;
};

// One transfer: the events from its start to its stop (or as far as it went
// when the lines closed), and the line operations it spans.
struct RecordedTransfer {
    uint64_t number = 0;         // running count over the whole run, from 1
    std::vector<BusEvent> events;
    uint64_t firstOperation = 0; // the operation that made the start
    uint64_t lastOperation = 0;  // the operation that made its last event
    uint64_t scan = 0;           // the scan it belongs to, counted from 1; 0: none

    std::chrono::nanoseconds start() const { return events.empty() ? std::chrono::nanoseconds(0) : events.front().time; }
    std::chrono::nanoseconds end() const { return events.empty() ? std::chrono::nanoseconds(0) : events.back().time; }
    // Whether a stop ended it.
    bool complete() const { return !events.empty() && events.back().kind == BusEvent::Kind::Stop; }
    // The first address byte, if a whole one went out.
    std::optional<uint8_t> address() const;
    // Index into events of the first address or written byte that the chip
    // did not acknowledge; -1 when every one was. The master's own NACK on
    // the last byte it reads is how a read ends, no failure.
    int unacknowledged() const;
    // A byte cut short by a start or stop.
    bool cutShort() const;
    // A probe of a scan whose address byte nobody acknowledged, whole
    // otherwise: how a scan learns that no chip is there, no failure.
    bool unanswered() const;
    bool failed() const { return (unacknowledged() >= 0 || cutShort() || !complete()) && !unanswered(); }
};

// A scan's marks (LineObserver::scanBegins), as the operations they enclose.
struct RecordedScan {
    uint64_t number = 0;         // running count over the whole run, from 1
    uint64_t firstOperation = 0; // the first operation after its begin mark
    std::optional<uint64_t> endOperation; // the first after its end mark; empty while it runs
};

class BusRecorder : public LineObserver, private I2cDecoder::Listener {
public:
    static constexpr size_t kDefaultCapacity = 500000;
    explicit BusRecorder(size_t capacity = kDefaultCapacity);
    // Which port lines carry SDA and SCL, from the next recording on.
    void setWiring(const AdapterWiring &wiring) { m_wiring = wiring; }
    ~BusRecorder() override;

    // Off at first. Switching on starts from idle lines, released and high.
    void setRecording(bool on);
    bool recording() const { return m_recording; }

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override;
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override;
    // Settles the open levels; a transfer still open is kept as far as it went.
    void linesClosed() override;
    // Every transfer that starts between the two marks belongs to the scan.
    void scanBegins() override;
    void scanEnds() override;

    // Settles the levels of released lines not sensed since their release:
    // they keep the level they had, as they do when the port closes. Call it
    // only between bytes or transfers (a refresh of the view), never in the
    // middle of a clock: the stop that ends a piece of work is then seen at
    // once, not only when the next work begins.
    void settle();

    // Drops everything recorded so far; an open transfer goes on recording.
    void clear();
    // A smaller or larger ring; what does not fit any more falls out.
    void setCapacity(size_t capacity);
    size_t capacity() const { return m_capacity; }

    // The operations kept: sequence numbers first..end-1, counted over the
    // whole run.
    uint64_t firstOperation() const { return m_first; }
    uint64_t endOperation() const { return m_next; }
    const LineOperation &operation(uint64_t sequence) const { return m_ring[index(sequence)]; }
    // The newest operation at or before this time; firstOperation() when
    // there is none.
    uint64_t operationAt(std::chrono::nanoseconds time) const;

    // The changes of one line (LineLevels::kSda or kScl) in time order. The
    // first may lie before the oldest operation: it is the level the line
    // had then.
    const std::deque<LevelChange> &levels(int signal) const { return m_levels[signal == LineLevels::kScl ? 1 : 0]; }
    // The transfers whose start is still kept, oldest first, the open one
    // (if any) not among them until it ends.
    const std::deque<RecordedTransfer> &transfers() const { return m_transfers; }
    // Number of the next transfer to end; each transfer once, rising.
    uint64_t nextTransferNumber() const { return m_transferCount + 1; }
    const PresentLines &present() const { return m_present; }
    // The scans whose end is still kept, oldest first, the running one last.
    const std::deque<RecordedScan> &scans() const { return m_scans; }

    // What the recording occupies, the ring's reserved storage included.
    size_t memoryBytes() const;

private:
    void busEvent(const BusEvent &event) override;
    void record(LineOperation::Kind kind, uint8_t bits, std::chrono::nanoseconds time);
    void levelChanged(std::chrono::nanoseconds time, int signal, bool level);
    void endTransfer();
    uint64_t scanOf(uint64_t operation) const;
    void trim();
    void restartLevels();
    size_t index(uint64_t sequence) const { return size_t((sequence - m_base) % m_capacity); }

    size_t m_capacity;
    bool m_recording = false;
    std::vector<LineOperation> m_ring; // grows to m_capacity, then wraps
    uint64_t m_base = 0;  // the sequence number at m_ring[0] when the ring was laid out
    uint64_t m_first = 0;
    uint64_t m_next = 0;
    std::deque<LevelChange> m_levels[2]; // SDA, SCL
    std::deque<RecordedTransfer> m_transfers;
    std::optional<RecordedTransfer> m_open;
    uint64_t m_transferCount = 0;
    std::deque<RecordedScan> m_scans;
    uint64_t m_scanCount = 0;
    size_t m_eventCount = 0; // events held by m_transfers
    PresentLines m_present;
    I2cDecoder m_decoder;
    std::optional<LineLevels> m_lineLevels;
    AdapterWiring m_wiring;
};
