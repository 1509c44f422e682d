#pragma once
// One serial I2C bus: I2C bit-banged on the modem lines of a port, with all
// of its state in this object, made from the adapter it drives
// (bus/adapter.h). Whoever works on a bus is handed it: the window owns the
// program's, brevatel-i2c makes its own, a test makes its own, so two never
// share a port, a factor, an acknowledge or a fault.
//
// Every line operation is exactly one call on the port followed by one
// Bus_Delay pause; on a port whose inputs follow at once (the sampler's
// SingleRead) nothing here waits on a condition, stretches the clock or
// retries. On a port whose inputs lag (AfterClockEdge) a sample counts only
// from a status read that has seen its clock edge: after driving SCL the bus
// reads again until SCL shows the level, and takes SDA from the read that
// showed SCL high; a wait that lasts past the sampler's bound is the bus's
// fault like a failed line call. A missing acknowledge is only recorded in
// Ack_Received. A line call whose system call fails is the bus's fault: it
// is kept until the port is opened again, no line call is made after it,
// and every operation after it returns at once as on a bus without any chip
// (a byte written is not acknowledged, a bit read is 1, the cable test
// fails).
//
// Beside the line and bit operations the bus offers a lean engine for bulk
// transfers (leanStart ... leanStop): the same conditions and bytes in as
// few line calls as the standard allows. It makes no call that changes
// nothing, since the bus knows the level it last drove each output to, and
// it times every phase from the calls themselves, waiting only for what is
// left of a phase's minimum when the next edge is due.

#include "bus/adapter.h"
#include "port/modemlines.h"
#include "port/ports.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class Clock;
class LineObserver;

// f*100+1 turns of the pause, a count from 0 to f*100; none for a negative
// factor.
constexpr int32_t busDelayTurns(int32_t f)
{
    return f * 100 < 0 ? 0 : f * 100 + 1;
}

// The time one turn of the pause stands for (BusTiming::turnLength).
using BusTurnLength = BusTiming::Picoseconds;

enum class BusLine { Sda, Scl };

// A wait for a line that did not show its level within the bound.
struct WaitFault {
    bool timedOut = false;
    BusLine line = BusLine::Scl;
    bool high = false; // the level waited for

    explicit operator bool() const { return timedOut; }
};

// How a wait for a line ended (I2CBus::awaitLine).
struct LineWait {
    bool shown = false;            // the line showed the level
    int reads = 0;                 // status reads it took (1: the first one showed it)
    std::chrono::nanoseconds took{0}; // from the first read to the last, on the wait clock
};

// Why the bus cannot work: the open of its port that failed, the first line
// call that failed on the open port, or a wait for a line past the bound.
struct BusError {
    OpenFault open;
    LineFault line;
    WaitFault wait;

    explicit operator bool() const { return bool(open) || bool(line) || bool(wait); }
};

class I2CBus {
public:
    // A bus on the machine's own ports (SystemPortMap), of the default
    // adapter.
    I2CBus();
    // A bus on the ports of this map (none at all for a null map), of this
    // adapter.
    explicit I2CBus(std::unique_ptr<PortMap> ports, const Adapter &adapter = {});
    ~I2CBus();
    I2CBus(const I2CBus &) = delete;
    I2CBus &operator=(const I2CBus &) = delete;

    // --- State ---------------------------------------------------------------

    // Length factor of the pause; 0 until the first I2C_Start, which sets it.
    int32_t Delay_Factor = 0;
    // The acknowledge of the last byte written; set only by I2C_WriteByte.
    bool Ack_Received = false;

    // The open port (COM_Handle); empty until Open_COM. An empty handle (the
    // port never opened) makes every line call do nothing and every read see
    // both lines low, so the cable test fails.
    const std::shared_ptr<ModemLines> &handle() const { return m_handle; }
    // These lines in the port's place, as Open_COM stores what the map gave:
    // the fault is forgotten.
    void setHandle(std::shared_ptr<ModemLines> lines);
    // The driver the open port names (ModemLines::driverName); empty with
    // no port or where it shows none.
    QString portDriver() const { return m_handle ? m_handle->driverName() : QString(); }

    // The map that says which device stands behind "COMn".
    PortMap &ports() { return *m_ports; }
    void setPorts(std::unique_ptr<PortMap> ports);
    // Hands over the map, leaving the system's ports in its place.
    std::unique_ptr<PortMap> takePorts();

    // Watches every line operation from now on, also across a reopening of
    // the port; null: none. Its linesClosed is called when the port closes
    // and when it stops watching.
    void setLineObserver(std::shared_ptr<LineObserver> observer);
    const std::shared_ptr<LineObserver> &lineObserver() const { return m_observer; }

    // What the bus is made of: the wiring, the timing, the sampler.
    const Adapter &adapter() const { return m_adapter; }
    // The wiring from now on (the line calls go to other lines).
    void setWiring(const AdapterWiring &wiring) { m_adapter.wiring = wiring; }
    // How the inputs are sampled from now on: SingleRead whenever the port
    // is opened, until the cable test (bus/buscheck.h) finds inputs that lag.
    const Sampler &sampler() const { return m_adapter.sampler; }
    void setSampler(const Sampler &sampler) { m_adapter.sampler = sampler; }

    // --- Faults --------------------------------------------------------------

    // The first failure since the port was last opened; none while it works.
    const BusError &fault() const { return m_fault; }
    bool faulted() const { return bool(m_fault); }
    // Forgets a wait past the bound (the cable test looks afresh); a failed
    // open or line call stays until the port is opened again.
    void clearWaitFault() { m_fault.wait = {}; }
    // Called once when a line call of the open port fails, right after the
    // call, in the middle of whatever transaction made it (so it should
    // only take note); empty: nobody.
    void setFaultNotice(std::function<void()> notice);

    // --- Line access ---------------------------------------------------------

    // Opens "COMn" for n in 1..2 through the port map and stores the result,
    // valid or not; a failed open is the bus's fault. Other n: nothing
    // happens.
    void Open_COM(int32_t n);
    // Releases the port. The handle is not reset; no line operation follows.
    void Close_COM();

    // A busy-wait until busDelayTurns(f) turns of turnLength() each have
    // passed on the monotonic clock: with the factor 10 of every transaction
    // at least 1001 x 5.5 ns = 5.5 us, never less. It reads the clock (the
    // vDSO on Linux, QueryPerformanceCounter on Windows) but makes no system
    // call, does not sleep and does not yield.
    void Bus_Delay(int32_t f) const;

    // By the adapter's wiring; by default DTR drives SDA, RTS drives SCL,
    // CTS and DCD sense them, asserted = released = high.
    void SDA_Low();   // drive SDA low (clear DTR), pause
    void SDA_High();  // release SDA (assert DTR), pause
    void SCL_Low();   // drive SCL low (clear RTS), pause
    void SCL_High();  // release SCL (assert RTS), pause
    bool Read_SDA();  // SDA high (CTS on); samples by the sampler, then pauses
    bool Read_SCL();  // SCL high (DCD on); samples by the sampler, then pauses

    // --- Bits and bytes ------------------------------------------------------

    // Delay_Factor := f, then the start condition: SDA falls while SCL is
    // high. Works from idle and, as a repeated start, from SCL low / SDA low.
    // Leaves SCL low, SDA low.
    void I2C_Start(int32_t f);
    // SDA rises while SCL is high. Leaves SCL high, SDA high (bus idle).
    void I2C_Stop();
    // One clock with SDA released. Leaves SCL low, SDA high.
    void Send_One();
    // One clock with SDA pulled low. Leaves SCL low, SDA low.
    void Send_Zero();
    // Eight bits MSB first, then the ninth clock; Ack_Received := SDA sensed
    // low on a bus without fault. The byte always goes out whole. Leaves SCL
    // low, SDA low.
    void I2C_WriteByte(uint8_t b);
    // One clock sampling the released SDA. Leaves SCL low, SDA low.
    bool Read_Bit();
    // Eight bits MSB first, then the master's acknowledge (a 0 bit).
    uint8_t I2C_ReadByte_Ack();
    // Eight bits MSB first, then no acknowledge (a 1 bit): the last byte.
    uint8_t I2C_ReadByte_NoAck();

    // --- The lean engine ------------------------------------------------------
    //
    // Each phase is timed from the return of the call that made its edge to
    // the start of the call that makes the next one, against the adapter's
    // BusTiming: SCL low and high, a whole clock period (1 / maxSclHz), the
    // data setup before SCL rises, the start's hold, the repeated start's and
    // the stop's setup, the bus free between a stop and the next start. The
    // wait is a deadline on the pause clock (setPauseClock); with a turn
    // length of 0 (tests) nothing waits. A line whose level the bus does not
    // know (after an open or a fault) is driven. Samples are taken as the
    // line and bit operations take them, by the adapter's sampler: where the inputs
    // lag, each SCL edge is read back until it shows (without a pause after
    // each read) and SDA comes from the read that showed SCL high. The line and bit
    // operations' pause after each call already covers every minimum, so the
    // two kinds mix freely.

    // A start condition, or a repeated start after a byte. Leaves SCL low,
    // SDA low.
    void leanStart();
    // The stop condition. Leaves the bus idle: both lines released.
    void leanStop();
    // Eight bits MSB first, SDA driven only where a bit differs from the one
    // before, then the acknowledge clock with SDA released. Answers (and
    // stores in Ack_Received) whether the byte was acknowledged on a bus
    // without fault. Leaves SCL low, SDA released.
    bool leanWrite(uint8_t b);
    // SDA released once, eight bits sampled MSB first, then the master's
    // acknowledge (SDA low) or none (SDA left released): the last byte.
    // Leaves SCL low.
    uint8_t leanRead(bool acknowledge);

    // Which operations the transaction layer's transfers use on this bus
    // (chips/transfer.h): the given ones as designed (false, by default), or
    // the lean engine. The owner of the bus chooses; brevatel-i2c runs lean.
    bool leanTransfers() const { return m_leanTransfers; }
    void setLeanTransfers(bool lean) { m_leanTransfers = lean; }

    // Loop-back test (cableCheck of bus/buscheck.h, pausing as it says):
    // each line must read low while driven low, then high while released.
    // SCL is tested even when SDA failed. Leaves both lines low. Fails on a
    // faulted bus.
    bool Check_Cable();

    // --- Following the inputs ------------------------------------------------

    // Reads the line, each read as Read_SDA / Read_SCL makes it, until it
    // shows the level `high` or the sampler's bound has passed on the wait
    // clock since the first read. Makes no fault of a wait that ends
    // unshown; on a faulted bus nothing is read and nothing shown.
    LineWait awaitLine(BusLine line, bool high);
    // The released bus after I2C_Stop, read before the data of a transfer
    // count: the first line that reads low, or none. One status read where
    // the inputs follow at once; where they lag, reads until both lines
    // read high or the bound has passed. A faulted bus reads released.
    std::optional<BusLine> heldLine();

    // --- Pause length and clock ----------------------------------------------

    BusTurnLength turnLength() const { return m_turnLength; }
    // 0: every pause returns at once without reading the clock (tests).
    void setTurnLength(BusTurnLength length);
    // The minimum time a pause of factor f waits: busDelayTurns(f) turns,
    // rounded up to whole nanoseconds.
    std::chrono::nanoseconds delayLength(int32_t f) const;
    // The clock the pause waits on; null (the default) is the steady clock,
    // read directly. A pause on another clock reads it and lets it pass the
    // rest of the pause until it shows the pause's end, so a manual clock
    // moves on by each pause.
    void setPauseClock(std::shared_ptr<const Clock> clock);
    // The clock waits for a line are bounded on: the pause clock.
    const Clock &waitClock() const;

    // The clock acknowledge polling of a busy chip runs on (chips/transfer.h):
    // what time it is, and letting time pass between two attempts. Null (the
    // default) is the steady clock; a test puts in the manual clock its
    // simulated chips run on.
    const Clock &pollClock() const;
    void setPollClock(std::shared_ptr<const Clock> clock);

private:
    enum Line { kSda = 0, kScl = 1 };
    // When the lean engine's edges last happened (returns of their calls);
    // long ago until they happen.
    struct LeanEdges {
        static constexpr std::chrono::nanoseconds kLongAgo{std::chrono::nanoseconds::min() / 2};
        std::chrono::nanoseconds sclRose = kLongAgo;
        std::chrono::nanoseconds sclFell = kLongAgo;
        std::chrono::nanoseconds sdaChanged = kLongAgo;
        std::chrono::nanoseconds sdaFell = kLongAgo;
        std::chrono::nanoseconds stopped = kLongAgo;
    };

    void drive(const LineWiring &wiring, bool released);
    void driveClock(bool released);
    std::optional<uint32_t> sample();
    bool sense(const LineWiring &wiring);
    std::optional<uint32_t> readStatus();
    bool sampleSda(bool pausing);
    void followClock(bool released, bool pausing);
    void forgetLevels();
    std::chrono::nanoseconds leanNow() const;
    void leanWait(std::chrono::nanoseconds deadline) const;
    bool leanDrive(Line line, bool high, std::chrono::nanoseconds deadline);
    void leanClockHigh();
    void leanClockLow();
    std::chrono::nanoseconds leanPeriod() const;
    const LineWiring &wiringOf(BusLine line) const;
    std::optional<uint32_t> readUntil(const LineWiring &wiring, bool high, LineWait *wait = nullptr,
                                      bool pausing = true);
    void noteFault(ModemLines &lines);
    uint8_t readByte(bool acknowledge);
    void relink();

    std::unique_ptr<PortMap> m_ports;
    std::shared_ptr<ModemLines> m_handle;  // the port as opened
    ModemLines *m_lines = nullptr;         // what the line calls go to: the port, or m_observed
    std::shared_ptr<ModemLines> m_observed; // the port watched by m_observer
    std::shared_ptr<LineObserver> m_observer;
    BusError m_fault;
    std::function<void()> m_faultNotice;
    Adapter m_adapter;
    // AfterClockEdge: the status word that showed SCL high, until SDA or SCL
    // is driven again; the next SDA sample is taken from it.
    std::optional<uint32_t> m_edgeStatus;
    BusTurnLength m_turnLength = m_adapter.timing.turnLength;
    std::shared_ptr<const Clock> m_pauseClock;
    std::shared_ptr<const Clock> m_pollClock;
    // The level each output was last driven to (1 released, 0 low), -1 when
    // not known: nothing driven since the port was opened, or a fault.
    int8_t m_driven[2] = {-1, -1};
    LeanEdges m_edges;
    bool m_leanTransfers = false;
};

// Marks the transfers made on a bus while it lives as one scan for the
// bus's line observer (LineObserver::scanBegins); nothing without one. An
// observer set during the scan sees neither mark.
class ScanSpan {
public:
    explicit ScanSpan(I2CBus &bus);
    ~ScanSpan();
    ScanSpan(const ScanSpan &) = delete;
    ScanSpan &operator=(const ScanSpan &) = delete;

private:
    std::shared_ptr<LineObserver> m_observer;
};
