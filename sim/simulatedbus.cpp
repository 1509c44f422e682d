#include "sim/simulatedbus.h"

#include "capture/transcript.h"
#include "sim/eeprom.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

SimulatedBus::SimulatedBus(std::shared_ptr<const Clock> clock)
    : m_clock(clock ? std::move(clock) : std::make_shared<SteadyClock>())
{
    m_route.fill(nullptr);
    m_owner.fill(kNoOwner);
    m_events.reserve(4096);
    m_decoder.reset(m_sda, m_scl);
    m_chipSide.reset();
}

SimulatedBus::~SimulatedBus() = default;

void SimulatedBus::setLatency(std::chrono::nanoseconds latency)
{
    m_latency = latency.count() > 0 ? latency : std::chrono::nanoseconds(0);
}

void SimulatedBus::setAdapter(AdapterKind kind)
{
    m_adapter = kind;
    m_copyTaken = false;
}

void SimulatedBus::setLag(std::chrono::nanoseconds lag)
{
    m_lag = lag.count() > 0 ? lag : std::chrono::nanoseconds(0);
    m_copyTaken = false;
}

void SimulatedBus::unplugAfter(int calls)
{
    if (unplugged())
        return;
    m_unplugArmed = calls > 0;
    m_callsBeforeUnplug = calls > 0 ? calls - 1 : 0;
}

// Counts a line call against an armed unplug; true when the adapter is gone
// by this call.
bool SimulatedBus::pulled(const char *call)
{
    if (m_lineFault)
        return true;
    if (m_callsBeforeUnplug > 0) {
        --m_callsBeforeUnplug;
        return false;
    }
    m_unplugArmed = false;
    m_lineFault = {EIO, call};
    return true;
}

void SimulatedBus::setWiring(const AdapterWiring &wiring)
{
    m_wiring = wiring;
    // The serial driver leaves both outputs asserted on open.
    m_dtr = wiring.sda.releasedBy(true);
    m_rts = wiring.scl.releasedBy(true);
    settle(eventTime());
}

void SimulatedBus::setOutput(ModemOutput line, bool asserted)
{
    if (m_closed)
        return;
    if (m_unplugArmed || m_lineFault) {
        if (pulled(asserted ? "TIOCMBIS" : "TIOCMBIC"))
            return;
    }
    if (m_latency.count() > 0)
        m_clock->pass(m_latency);
    followInputs(true);
    if (m_wiring.drivesSda(line))
        m_dtr = m_wiring.sda.releasedBy(asserted);
    else
        m_rts = m_wiring.scl.releasedBy(asserted);
    settle(eventTime());
}

std::chrono::nanoseconds SimulatedBus::eventTime() const
{
    return m_recording ? m_clock->now() : std::chrono::nanoseconds(0);
}

uint32_t SimulatedBus::status()
{
    if (m_closed)
        return 0;
    if (m_unplugArmed || m_lineFault) {
        if (pulled("TIOCMGET"))
            return 0;
    }
    switch (m_adapter) {
    case AdapterKind::Direct:
    case AdapterKind::Live:
        if (m_latency.count() > 0)
            m_clock->pass(m_latency);
        return inputs();
    case AdapterKind::Cached:
    case AdapterKind::Frozen:
        followInputs(true);
        return m_copy;
    case AdapterKind::Cdc:
        followInputs(true);
        return m_copy | ModemStatus::Cts;
    }
    return inputs();
}

// The status word of the levels now.
uint32_t SimulatedBus::inputs() const
{
    if (m_fault == BusFault::NoAdapter)
        return 0;
    return m_wiring.statusFor(m_sda, m_scl);
}

// Brings the converter's copy of the status up to now; called before every
// change of a level and every read. The levels have stood still since the
// call before, so a refresh that fell due in between saw the levels of now,
// and one change or many between two refreshes make the same copy. The
// first line call (the port's open) takes the first copy; what a bus
// description sets up before it is part of the levels at the open.
void SimulatedBus::followInputs(bool lineCall)
{
    if (m_adapter == AdapterKind::Direct || m_adapter == AdapterKind::Live || (!m_copyTaken && !lineCall))
        return;
    const std::chrono::nanoseconds now = SteadyClock::read();
    if (!m_copyTaken) {
        m_copyTaken = true;
        m_copy = inputs();
        m_copyStart = now;
        m_nextRefresh = now + m_lag;
        return;
    }
    if (m_adapter == AdapterKind::Frozen || now < m_nextRefresh)
        return;
    m_copy = inputs();
    if (m_lag.count() == 0) {
        m_nextRefresh = now;
        return;
    }
    m_nextRefresh = m_copyStart + ((now - m_copyStart) / m_lag + 1) * m_lag;
}

void SimulatedBus::close()
{
    m_closed = true;
}

// The wired-AND levels for the present outputs and fault; false when the
// chip side has no supply and so nothing is there to decode them.
bool SimulatedBus::computeLevels(bool chipPull)
{
    switch (m_fault) {
    case BusFault::None:
        m_sda = m_dtr && !chipPull;
        m_scl = m_rts;
        return true;
    case BusFault::NoAdapter:
        // The chips' pull-ups alone; the port is not connected.
        m_sda = !chipPull;
        m_scl = true;
        return true;
    case BusFault::NoSupply:
        m_sda = false;
        m_scl = false;
        return false;
    case BusFault::SdaStuckLow:
        m_sda = false;
        m_scl = m_rts;
        return true;
    case BusFault::SclStuckLow:
        m_sda = m_dtr && !chipPull;
        m_scl = false;
        return true;
    }
    return true;
}

// Brings the levels and the decoder to rest after a change: a change the
// chips' side answers by pulling or releasing SDA is itself fed back, since a
// chip letting go of SDA while SCL is high makes a stop.
void SimulatedBus::settle(std::chrono::nanoseconds time)
{
    for (int round = 0; round < 4; ++round) {
        const bool chipPull = m_chipSide.pullsSdaLow();
        if (!computeLevels(chipPull))
            return;
        m_decoder.scl(m_scl, time);
        m_decoder.sda(m_sda, time);
        if (m_chipSide.pullsSdaLow() == chipPull)
            return;
    }
}

void SimulatedBus::powerUpChips()
{
    for (Slot &s : m_slots) {
        if (s.chip && s.present)
            s.chip->powerOn();
    }
}

void SimulatedBus::setFault(BusFault fault)
{
    if (fault == m_fault)
        return;
    const bool supplyReturns = m_fault == BusFault::NoSupply;
    followInputs();
    m_fault = fault;
    if (fault == BusFault::NoSupply) {
        m_decoder.reset(false, false);
        m_chipSide.reset();
        settle(eventTime());
        return;
    }
    if (supplyReturns) {
        // Levels first, without edges: a chip powering up sees no history.
        computeLevels(false);
        m_decoder.reset(m_sda, m_scl);
        m_chipSide.reset();
        powerUpChips();
    }
    settle(eventTime());
}

SimulatedBus::Slot *SimulatedBus::slot(uint8_t address)
{
    return &m_slots[address >> 1];
}

const SimulatedBus::Slot *SimulatedBus::slot(uint8_t address) const
{
    return &m_slots[address >> 1];
}

std::vector<uint8_t> SimulatedBus::answeredAt(uint8_t address, const SimChip &chip)
{
    // Every combination of the bits the chip also answers with.
    const uint8_t extra = chip.alsoAnswersAt();
    std::vector<uint8_t> out;
    for (int bits = extra;; bits = (bits - 1) & extra) {
        out.push_back(uint8_t(address | bits));
        if (bits == 0)
            break;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

void SimulatedBus::route(uint8_t address, SimChip *chip)
{
    const Slot &s = *slot(address);
    for (uint8_t at : answeredAt(address, *s.chip)) {
        if (!chip)
            m_chipSide.chipRemoved(at);
        m_route[at >> 1] = chip;
    }
}

QString SimulatedBus::attachRefusal(uint8_t address, const SimChip &chip) const
{
    if (!chip.fitsAddress(address)) {
        if (chip.firstAddress() == chip.lastAddress())
            return QStringLiteral("der %1 kann nur an der Adresse %2 sitzen, nicht an %3")
                .arg(QLatin1String(chip.partName()), transcriptByte(chip.firstAddress()), transcriptByte(address));
        if (chip.addressStep() != 2) {
            QStringList fitting;
            for (int a = chip.firstAddress(); a <= chip.lastAddress(); a += chip.addressStep())
                fitting << transcriptByte(uint8_t(a));
            return QStringLiteral("der %1 kann nur an den Adressen %2 sitzen, nicht an %3")
                .arg(QLatin1String(chip.partName()), fitting.join(QLatin1String(", ")), transcriptByte(address));
        }
        return QStringLiteral("der %1 kann nur an den geraden Adressen %2 bis %3 sitzen, nicht an %4")
            .arg(QLatin1String(chip.partName()), transcriptByte(chip.firstAddress()),
                 transcriptByte(chip.lastAddress()), transcriptByte(address));
    }
    for (uint8_t at : answeredAt(address, chip)) {
        if (m_owner[at >> 1] != kNoOwner)
            return QStringLiteral("die Adresse %1 ist schon vom %2 belegt")
                .arg(transcriptByte(at), QLatin1String(slot(m_owner[at >> 1])->chip->partName()));
    }
    return QString();
}

SimChip &SimulatedBus::attachChip(uint8_t address, std::unique_ptr<SimChip> chip)
{
    if (!chip)
        throw std::invalid_argument("no chip to attach");
    const QString refusal = attachRefusal(address, *chip);
    if (!refusal.isEmpty())
        throw std::invalid_argument(refusal.toStdString());
    Slot &s = *slot(address);
    s.chip = std::move(chip);
    s.present = true;
    s.vanishCountdown = 0;
    s.chip->m_address = address;
    s.chip->m_clock = m_clock.get();
    s.chip->m_recordReceived = m_recording;
    if (m_fault != BusFault::NoSupply)
        s.chip->powerOn();
    for (uint8_t at : answeredAt(address, *s.chip))
        m_owner[at >> 1] = address;
    route(address, s.chip.get());
    return *s.chip;
}

void SimulatedBus::detach(uint8_t address)
{
    Slot &s = *slot(address & 0xFE);
    if (!s.chip)
        return;
    followInputs();
    route(address & 0xFE, nullptr);
    for (uint8_t at : answeredAt(address & 0xFE, *s.chip))
        m_owner[at >> 1] = kNoOwner;
    s = Slot();
    settle(eventTime());
}

SimChip *SimulatedBus::chip(uint8_t address) const
{
    return slot(address & 0xFE)->chip.get();
}

QStringList SimulatedBus::storeImages()
{
    QStringList problems;
    for (uint8_t address : addresses()) {
        if (auto *eeprom = chip<SimEeprom>(address)) {
            if (const QString problem = eeprom->storeImage(); !problem.isEmpty())
                problems << problem;
        }
    }
    return problems;
}

std::vector<uint8_t> SimulatedBus::addresses() const
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < m_slots.size(); ++i) {
        if (m_slots[i].chip)
            out.push_back(uint8_t(i << 1));
    }
    return out;
}

void SimulatedBus::setChipPresent(uint8_t address, bool present)
{
    Slot &s = *slot(address & 0xFE);
    if (!s.chip || s.present == present)
        return;
    s.present = present;
    s.vanishCountdown = 0;
    if (present) {
        if (m_fault != BusFault::NoSupply)
            s.chip->powerOn();
        route(address & 0xFE, s.chip.get());
    } else {
        followInputs();
        route(address & 0xFE, nullptr);
        settle(eventTime());
    }
}

bool SimulatedBus::chipPresent(uint8_t address) const
{
    const Slot &s = *slot(address & 0xFE);
    return s.chip && s.present;
}

void SimulatedBus::vanishAfter(uint8_t address, int bytes)
{
    Slot &s = *slot(address & 0xFE);
    if (s.chip)
        s.vanishCountdown = bytes > 0 ? bytes : 0;
}

void SimulatedBus::busEvent(const BusEvent &event)
{
    if (event.kind == BusEvent::Kind::Stray)
        return;
    if (m_recording)
        m_events.push_back(event);
    if (event.kind == BusEvent::Kind::Address || event.kind == BusEvent::Kind::Write
        || event.kind == BusEvent::Kind::Read) {
        const uint8_t owner = m_owner[event.address >> 1];
        Slot *s = owner != kNoOwner ? slot(owner) : nullptr;
        if (s && s->vanishCountdown > 0 && s->present && --s->vanishCountdown == 0) {
            // Called from inside the decoder: only tell the chips' side, the
            // caller settles.
            s->present = false;
            route(owner, nullptr);
        }
    }
    m_chipSide.busEvent(event);
}

void SimulatedBus::clockFell(const I2cDecoder::NextClock &next)
{
    m_chipSide.clockFell(next);
}

QStringList SimulatedBus::events() const
{
    QStringList out;
    out.reserve(qsizetype(m_events.size()));
    for (const BusEvent &e : m_events)
        out << e.toString();
    return out;
}

QString SimulatedBus::transcript() const
{
    return events().join(QLatin1Char('\n'));
}

void SimulatedBus::clearTranscript()
{
    m_events.clear();
}

void SimulatedBus::setRecording(bool on)
{
    m_recording = on;
    for (Slot &s : m_slots) {
        if (s.chip)
            s.chip->m_recordReceived = on;
    }
}
