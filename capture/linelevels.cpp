/*
 * Works out the SDA and SCL levels from the master's own drives and samples. driven() and sensed()
 * queue changes, and a released line's change waits unsettled until a sample or the end of its
 * phase fixes its level. flush() hands changes to the sink in queue order and stops at the first
 * unsettled one, so finish() has to run last to let the rest out.
 */
#include "capture/linelevels.h"

LineLevels::LineLevels(Sink sink, const AdapterWiring &wiring)
    : m_sink(std::move(sink)), m_wiring(wiring), m_sent{{kSda, true}, {kScl, true}}
{
}

// The sequence must still be in the queue: callers check it against m_first, as the change may
// have gone out already.
LineLevels::Change &LineLevels::at(uint64_t sequence)
{
    return m_queue[size_t(sequence - m_first)];
}

void LineLevels::push(std::chrono::nanoseconds time, int signal, bool level, bool settled)
{
    m_queue.push_back({time, signal, level, settled});
}

void LineLevels::openPhase(int signal, Line &line, std::chrono::nanoseconds time, bool assumed)
{
    line.open = true;
    line.clocked = false;
    line.level = assumed;
    // A sequence number, not an index, so it stays right while flush() pops the front: with
    // m_first 5 and two changes queued, this one is 7.
    line.pending = m_first + m_queue.size();
    push(time, signal, assumed, false);
}

void LineLevels::closePhase(Line &line)
{
    if (line.open && line.pending >= m_first && !at(line.pending).settled) {
        // Not sensed: the assumed level stands, but a clocked line is high.
        Change &change = at(line.pending);
        if (line.clocked)
            change.level = line.level = true;
        change.settled = true;
    }
    line.open = false;
}

void LineLevels::driven(ModemOutput output, bool asserted, std::chrono::nanoseconds time)
{
    const bool sda = m_wiring.drivesSda(output);
    const int signal = sda ? kSda : kScl;
    const bool released = (sda ? m_wiring.sda : m_wiring.scl).releasedBy(asserted);
    Line &line = m_lines[signal];
    if (released == line.released) {
        flush();
        return;
    }
    line.released = released;
    if (released) {
        if (signal == kScl && m_lines[kSda].open)
            m_lines[kSda].clocked = true;
        openPhase(signal, line, time, true);
    } else {
        closePhase(line);
        line.level = false;
        push(time, signal, false, true);
        // SCL fell: a chip may now change SDA, which the next sample of this
        // low phase shows. Just after the edge, not on it.
        Line &sda = m_lines[kSda];
        if (signal == kScl && sda.released) {
            // Closing comes first: it settles the old change, which would otherwise block the
            // queue, and may raise the level the new phase starts from.
            closePhase(sda);
            openPhase(kSda, sda, time + std::chrono::nanoseconds(1), sda.level);
        }
    }
    flush();
}

void LineLevels::sensed(uint32_t status, std::chrono::nanoseconds time)
{
    const LineWiring *wires[2] = {&m_wiring.sda, &m_wiring.scl};
    for (int signal = 0; signal < 2; ++signal) {
        Line &line = m_lines[signal];
        const bool level = wires[signal]->levelIn(status);
        if (!line.released || !line.open)
            continue; // pulled low by the master: low, whatever was sensed
        if (line.pending >= m_first && !at(line.pending).settled) {
            Change &change = at(line.pending);
            change.level = level;
            change.settled = true;
        } else if (level != line.level) {
            // The phase's change is settled already, so a differing later sample counts from its
            // own time, not from the release.
            push(time, signal, level, true);
        }
        line.level = level;
    }
    flush();
}

void LineLevels::note(std::chrono::nanoseconds time, int signal, bool level)
{
    push(time, signal, level, true);
    flush();
}

void LineLevels::finish()
{
    for (Line &line : m_lines)
        closePhase(line);
    flush();
}

void LineLevels::flush()
{
    while (!m_queue.empty() && m_queue.front().settled) {
        const Change change = m_queue.front();
        m_queue.pop_front();
        ++m_first;
        auto sent = m_sent.find(change.signal);
        // A phase reopened at the level last sent adds nothing. Signals from note() have no entry
        // at first, so their first level goes out.
        if (sent != m_sent.end() && sent->second == change.level)
            continue;
        m_sent[change.signal] = change.level;
        m_sink(change.time, change.signal, change.level);
    }
}
