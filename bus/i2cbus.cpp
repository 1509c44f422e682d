#include "bus/i2cbus.h"

#include "port/lineobserver.h"
#include "support/clock.h"

#include <algorithm>
#include <cerrno>
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#endif

namespace {

// Lets a sibling hardware thread on the same core run while this one waits.
inline void spinHint()
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_pause();
#endif
}

} // namespace

I2CBus::I2CBus() : m_ports(std::make_unique<SystemPortMap>()) {}

I2CBus::I2CBus(std::unique_ptr<PortMap> ports, const Adapter &adapter)
    : m_ports(ports ? std::move(ports) : std::make_unique<NoPortMap>()),
      m_adapter(adapter),
      m_turnLength(adapter.timing.turnLength)
{
}

I2CBus::~I2CBus() = default;

void I2CBus::setHandle(std::shared_ptr<ModemLines> lines)
{
    m_handle = std::move(lines);
    m_fault = {};
    forgetLevels();
    // Another port: how its inputs follow is for its cable test to find.
    m_adapter.sampler.method = SampleMethod::SingleRead;
    m_edgeStatus.reset();
    relink();
}

void I2CBus::setPorts(std::unique_ptr<PortMap> ports)
{
    m_ports = ports ? std::move(ports) : std::make_unique<NoPortMap>();
}

std::unique_ptr<PortMap> I2CBus::takePorts()
{
    std::unique_ptr<PortMap> ports = std::move(m_ports);
    m_ports = std::make_unique<SystemPortMap>();
    return ports;
}

void I2CBus::setLineObserver(std::shared_ptr<LineObserver> observer)
{
    m_observer = std::move(observer);
    relink();
}

// The line calls go to the port itself, or through one watcher in front of
// it; a watcher that goes settles its observer (ObservedLines' destructor).
void I2CBus::relink()
{
    m_observed.reset();
    if (m_handle && m_observer)
        m_observed = std::make_shared<ObservedLines>(m_handle, std::vector<std::shared_ptr<LineObserver>>{m_observer});
    m_lines = m_observed ? m_observed.get() : m_handle.get();
}

void I2CBus::setFaultNotice(std::function<void()> notice)
{
    m_faultNotice = std::move(notice);
}

void I2CBus::Open_COM(int32_t n)
{
    if (n < 1 || n > 2)
        return;
    std::shared_ptr<ModemLines> lines = m_ports->open(n);
    OpenFault why;
    if (!lines) {
        why = m_ports->lastOpenFault();
        if (!why)
            why.error = ENODEV;
    }
    setHandle(std::move(lines));
    m_fault.open = why;
}

void I2CBus::Close_COM()
{
    if (m_lines)
        m_lines->close();
    forgetLevels();
}

void I2CBus::forgetLevels()
{
    m_driven[kSda] = m_driven[kScl] = -1;
}

std::chrono::nanoseconds I2CBus::delayLength(int32_t f) const
{
    return std::chrono::ceil<std::chrono::nanoseconds>(busDelayTurns(f) * m_turnLength);
}

void I2CBus::setTurnLength(BusTurnLength length)
{
    m_turnLength = std::max(BusTurnLength::zero(), length);
}

void I2CBus::setPauseClock(std::shared_ptr<const Clock> clock)
{
    m_pauseClock = std::move(clock);
}

const Clock &I2CBus::waitClock() const
{
    return m_pauseClock ? *m_pauseClock : steadyClock();
}

const Clock &I2CBus::pollClock() const
{
    return m_pollClock ? *m_pollClock : steadyClock();
}

void I2CBus::setPollClock(std::shared_ptr<const Clock> clock)
{
    m_pollClock = std::move(clock);
}

// The pause is bounded by time, not by a count of loop turns: a counting
// loop runs at whatever speed the processor gives it at that moment, and on
// a core shared with another thread, or after a change of clock rate, the
// same count takes half the time it took a moment before, so no calibration
// can promise that a pause is long enough. Waiting for the monotonic clock
// to pass the pause's start plus its length makes every pause at least that
// long, on every machine; being preempted only ever makes it longer, which
// the bus tolerates (every phase has a minimum, none a maximum).
void I2CBus::Bus_Delay(int32_t f) const
{
    const std::chrono::nanoseconds length = delayLength(f);
    if (length.count() <= 0)
        return;
    if (const Clock *clock = m_pauseClock.get()) {
        const std::chrono::nanoseconds start = clock->now();
        for (;;) {
            const std::chrono::nanoseconds waited = clock->now() - start;
            if (waited >= length)
                return;
            clock->pass(length - waited);
        }
    }
    const std::chrono::nanoseconds start = SteadyClock::read();
    while (SteadyClock::read() - start < length)
        spinHint();
}

// The lean engine's time: the pause clock's, none at all with pauses of no
// length.
std::chrono::nanoseconds I2CBus::leanNow() const
{
    if (m_turnLength.count() <= 0)
        return std::chrono::nanoseconds(0);
    return m_pauseClock ? m_pauseClock->now() : SteadyClock::read();
}

// Until the deadline, as Bus_Delay waits: busy on the steady clock, or
// letting a clock of its own pass the rest.
void I2CBus::leanWait(std::chrono::nanoseconds deadline) const
{
    if (m_turnLength.count() <= 0)
        return;
    if (const Clock *clock = m_pauseClock.get()) {
        for (std::chrono::nanoseconds now = clock->now(); now < deadline; now = clock->now())
            clock->pass(deadline - now);
        return;
    }
    while (SteadyClock::read() < deadline)
        spinHint();
}

// A fault is noticed right after the call that gave it; no call follows.
void I2CBus::noteFault(ModemLines &lines)
{
    if (const LineFault line = lines.lineFault()) [[unlikely]] {
        m_fault.line = line;
        forgetLevels();
        if (m_faultNotice)
            m_faultNotice();
    }
}

// One line operation: one call on the port, then the pause.
inline void I2CBus::drive(const LineWiring &wiring, bool released)
{
    if (m_fault)
        return;
    if (ModemLines *lines = m_lines) {
        lines->setOutput(wiring.output, wiring.outputFor(released));
        m_driven[&wiring == &m_adapter.wiring.sda ? kSda : kScl] = released;
        noteFault(*lines);
    }
    Bus_Delay(Delay_Factor);
}

namespace {
// What a wait on a clock that stands still (a test's manual clock, without
// pauses) lets pass after each read, so that its bound is reached.
constexpr std::chrono::microseconds kStandStillStep{10};
} // namespace

// One status read; nothing on a faulted bus. A port that was never opened
// reads every input off. Every sample, of the line and bit operations and of the
// lean engine, is taken here.
inline std::optional<uint32_t> I2CBus::readStatus()
{
    if (m_fault)
        return std::nullopt;
    uint32_t status = 0;
    if (ModemLines *lines = m_lines) {
        status = lines->status();
        noteFault(*lines);
        if (m_fault)
            return std::nullopt;
    }
    return status;
}

// One status read, then the pause.
inline std::optional<uint32_t> I2CBus::sample()
{
    const std::optional<uint32_t> status = readStatus();
    if (status)
        Bus_Delay(Delay_Factor);
    return status;
}

// A faulted bus reads every line released and high, as a bus without any
// chip: nothing acknowledges, no cable test passes.
inline bool I2CBus::sense(const LineWiring &wiring)
{
    const std::optional<uint32_t> status = sample();
    return !status || wiring.levelIn(*status);
}

const LineWiring &I2CBus::wiringOf(BusLine line) const
{
    return line == BusLine::Sda ? m_adapter.wiring.sda : m_adapter.wiring.scl;
}

std::optional<uint32_t> I2CBus::readUntil(const LineWiring &wiring, bool high, LineWait *wait, bool pausing)
{
    const Clock &clock = waitClock();
    LineWait w;
    std::chrono::nanoseconds start{0};
    std::optional<uint32_t> shown;
    for (;;) {
        const std::optional<uint32_t> status = pausing ? sample() : readStatus();
        if (!status)
            break;
        const std::chrono::nanoseconds now = clock.now();
        if (w.reads++ == 0)
            start = now;
        w.took = now - start;
        if (wiring.levelIn(*status) == high) {
            w.shown = true;
            shown = status;
            break;
        }
        if (w.took >= m_adapter.sampler.waitBound)
            break;
        if (clock.now() == now)
            clock.pass(kStandStillStep);
    }
    if (wait)
        *wait = w;
    return shown;
}

LineWait I2CBus::awaitLine(BusLine line, bool high)
{
    LineWait wait;
    readUntil(wiringOf(line), high, &wait);
    return wait;
}

std::optional<BusLine> I2CBus::heldLine()
{
    if (m_adapter.sampler.method == SampleMethod::SingleRead) {
        const std::optional<uint32_t> status = sample();
        if (!status)
            return std::nullopt;
        if (!m_adapter.wiring.sda.levelIn(*status))
            return BusLine::Sda;
        if (!m_adapter.wiring.scl.levelIn(*status))
            return BusLine::Scl;
        return std::nullopt;
    }
    for (BusLine line : {BusLine::Sda, BusLine::Scl}) {
        if (!readUntil(wiringOf(line), true) && !m_fault)
            return line;
    }
    return std::nullopt;
}

// Where the inputs lag, after SCL was driven: read until SCL shows it. The
// read that shows SCL high is newer than SDA as it stood at that edge: the
// next SDA sample is taken from it.
void I2CBus::followClock(bool released, bool pausing)
{
    if (m_adapter.sampler.method == SampleMethod::SingleRead)
        return;
    m_edgeStatus.reset();
    if (m_fault)
        return;
    const std::optional<uint32_t> shown = readUntil(m_adapter.wiring.scl, released, nullptr, pausing);
    if (shown) {
        if (released)
            m_edgeStatus = shown;
        return;
    }
    if (m_fault)
        return;
    m_fault.wait = WaitFault{true, BusLine::Scl, released};
    forgetLevels();
    if (m_faultNotice)
        m_faultNotice();
}

inline void I2CBus::driveClock(bool released)
{
    drive(m_adapter.wiring.scl, released);
    followClock(released, true);
}

// SDA as the read that showed SCL high saw it, else one read of its own.
bool I2CBus::sampleSda(bool pausing)
{
    if (m_edgeStatus && !m_fault) {
        const uint32_t status = *m_edgeStatus;
        m_edgeStatus.reset();
        return m_adapter.wiring.sda.levelIn(status);
    }
    if (pausing)
        return sense(m_adapter.wiring.sda);
    const std::optional<uint32_t> status = readStatus();
    return !status || m_adapter.wiring.sda.levelIn(*status);
}

void I2CBus::SDA_Low()
{
    m_edgeStatus.reset();
    drive(m_adapter.wiring.sda, false);
}

void I2CBus::SDA_High()
{
    m_edgeStatus.reset();
    drive(m_adapter.wiring.sda, true);
}

void I2CBus::SCL_Low() { driveClock(false); }
void I2CBus::SCL_High() { driveClock(true); }

bool I2CBus::Read_SDA() { return sampleSda(true); }

bool I2CBus::Read_SCL() { return sense(m_adapter.wiring.scl); }

void I2CBus::I2C_Start(int32_t f)
{
    Delay_Factor = f;
    SCL_Low();
    SDA_High();
    SCL_High();
    SDA_Low();
    SCL_Low();
}

void I2CBus::I2C_Stop()
{
    SCL_Low();
    SDA_Low();
    SCL_High();
    SDA_High();
}

void I2CBus::Send_One()
{
    SCL_Low();
    SDA_High();
    SCL_High();
    SCL_Low();
}

void I2CBus::Send_Zero()
{
    SCL_Low();
    SDA_Low();
    SCL_High();
    SCL_Low();
}

void I2CBus::I2C_WriteByte(uint8_t b)
{
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        if ((b & mask) == mask)
            Send_One();
        else
            Send_Zero();
    }
    SDA_High();
    SCL_High();
    const bool sdaHigh = Read_SDA();
    SCL_Low();
    SDA_Low();
    // A port that failed answered a fixed word, not the chip.
    Ack_Received = !sdaHigh && !m_fault;
}

bool I2CBus::Read_Bit()
{
    SCL_Low();
    SDA_High();
    SCL_High();
    const bool sample = Read_SDA();
    SCL_Low();
    SDA_Low();
    return sample;
}

uint8_t I2CBus::readByte(bool acknowledge)
{
    uint8_t value = 0;
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        if (Read_Bit())
            value += mask;
    }
    if (acknowledge)
        Send_Zero();
    else
        Send_One();
    return value;
}

uint8_t I2CBus::I2C_ReadByte_Ack() { return readByte(true); }
uint8_t I2CBus::I2C_ReadByte_NoAck() { return readByte(false); }

ScanSpan::ScanSpan(I2CBus &bus) : m_observer(bus.lineObserver())
{
    if (m_observer)
        m_observer->scanBegins();
}

ScanSpan::~ScanSpan()
{
    if (m_observer)
        m_observer->scanEnds();
}
