// The lean engine of I2CBus: bulk transfers in as few line calls as the
// standard allows, each phase timed from the calls that bound it.

#include "bus/i2cbus.h"

#include <algorithm>

using std::chrono::nanoseconds;

nanoseconds I2CBus::leanPeriod() const
{
    const int hz = std::max(m_adapter.timing.maxSclHz, 1);
    return nanoseconds((1'000'000'000 + hz - 1) / hz);
}

// One call, unless the line is known to be at that level already, made once
// the deadline has passed; the edge's time is the call's return. Answers
// whether it made the call.
bool I2CBus::leanDrive(Line line, bool high, nanoseconds deadline)
{
    if (m_fault || m_driven[line] == int8_t(high))
        return false;
    ModemLines *lines = m_lines;
    if (!lines)
        return false;
    const LineWiring &wiring = line == kSda ? m_adapter.wiring.sda : m_adapter.wiring.scl;
    if (line == kSda)
        m_edgeStatus.reset();
    leanWait(deadline);
    lines->setOutput(wiring.output, wiring.outputFor(high));
    m_driven[line] = high;
    noteFault(*lines);
    const nanoseconds now = leanNow();
    if (line == kScl) {
        (high ? m_edges.sclRose : m_edges.sclFell) = now;
    } else {
        m_edges.sdaChanged = now;
        if (!high)
            m_edges.sdaFell = now;
    }
    return true;
}

// SCL rises once its low phase, the clock period and the data setup have
// passed. Where the inputs lag, the edge is read back as the given
// operations read it (without their pause), and SDA is then sampled from the
// read that showed SCL high.
void I2CBus::leanClockHigh()
{
    const BusTiming &t = m_adapter.timing;
    if (leanDrive(kScl, true,
                  std::max({m_edges.sclFell + t.sclLow, m_edges.sclRose + leanPeriod(), m_edges.sdaChanged + t.dataSetup})))
        followClock(true, false);
}

void I2CBus::leanClockLow()
{
    const BusTiming &t = m_adapter.timing;
    if (leanDrive(kScl, false, std::max(m_edges.sclRose + t.sclHigh, m_edges.sdaFell + t.startHold)))
        followClock(false, false);
}

void I2CBus::leanStart()
{
    const BusTiming &t = m_adapter.timing;
    if (m_driven[kSda] != 1 || m_driven[kScl] != 1) {
        // A repeated start (or a bus in a state not known): SDA released
        // while SCL is low, then SCL released.
        leanClockLow();
        leanDrive(kSda, true, m_edges.sclFell);
        leanClockHigh();
    }
    leanDrive(kSda, false, std::max(m_edges.sclRose + t.repeatedStartSetup, m_edges.stopped + t.busFree));
    leanClockLow();
}

void I2CBus::leanStop()
{
    leanClockLow();
    leanDrive(kSda, false, m_edges.sclFell);
    leanClockHigh();
    leanDrive(kSda, true, m_edges.sclRose + m_adapter.timing.stopSetup);
    m_edges.stopped = m_edges.sdaChanged;
}

bool I2CBus::leanWrite(uint8_t b)
{
    leanClockLow();
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        leanDrive(kSda, (b & mask) == mask, m_edges.sclFell);
        leanClockHigh();
        leanClockLow();
    }
    leanDrive(kSda, true, m_edges.sclFell);
    leanClockHigh();
    const bool sdaHigh = sampleSda(false);
    leanClockLow();
    // A port that failed answered a fixed word, not the chip.
    Ack_Received = !sdaHigh && !m_fault;
    return Ack_Received;
}

uint8_t I2CBus::leanRead(bool acknowledge)
{
    leanClockLow();
    leanDrive(kSda, true, m_edges.sclFell);
    uint8_t value = 0;
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        leanClockHigh();
        if (sampleSda(false))
            value |= mask;
        leanClockLow();
    }
    leanDrive(kSda, !acknowledge, m_edges.sclFell);
    leanClockHigh();
    leanClockLow();
    return value;
}
