/*
 * Passes each output change and status query to the port first, then tells the observers with a
 * time stamp. Closing ends these reports, though later calls still reach the port. The port map
 * wraps port 1 alone, and successive opens share the same observers.
 */
#include "port/lineobserver.h"

#include "support/clock.h"

#include <algorithm>

ObservedLines::ObservedLines(std::shared_ptr<ModemLines> inner,
                             std::vector<std::shared_ptr<LineObserver>> observers)
    : m_inner(std::move(inner)), m_observers(std::move(observers))
{
}

ObservedLines::~ObservedLines()
{
    // After an explicit close() the observers have already been told, so they are not told twice.
    if (!m_closed) {
        for (const auto &observer : m_observers)
            observer->linesClosed();
    }
}

std::chrono::nanoseconds ObservedLines::stamp()
{
    // Two calls while the clock reads 100 ns get 100 and 102; starting from -2 lets a first
    // reading of 0 stand.
    m_last = std::max(SteadyClock::read(), m_last + std::chrono::nanoseconds(2));
    return m_last;
}

void ObservedLines::setOutput(ModemOutput line, bool asserted)
{
    if (m_inner)
        m_inner->setOutput(line, asserted);
    if (m_closed)
        return;
    const auto time = stamp();
    for (const auto &observer : m_observers)
        observer->lineDriven(line, asserted, time);
}

uint32_t ObservedLines::status()
{
    const uint32_t bits = m_inner ? m_inner->status() : 0;
    if (m_closed)
        return bits;
    const auto time = stamp();
    for (const auto &observer : m_observers)
        observer->lineSensed(bits, time);
    return bits;
}

void ObservedLines::close()
{
    if (m_inner)
        m_inner->close();
    if (m_closed)
        return;
    // Set before the loop, so a close() made from within an observer returns above instead of
    // notifying again.
    m_closed = true;
    for (const auto &observer : m_observers)
        observer->linesClosed();
}

ObservedPortMap::ObservedPortMap(std::unique_ptr<PortMap> inner,
                                 std::vector<std::shared_ptr<LineObserver>> observers)
    : m_inner(std::move(inner)), m_observers(std::move(observers))
{
}

bool ObservedPortMap::exists(int n) const
{
    return m_inner->exists(n);
}

QList<int> ObservedPortMap::existing(int highest) const
{
    return m_inner->existing(highest);
}

std::shared_ptr<ModemLines> ObservedPortMap::open(int n)
{
    std::shared_ptr<ModemLines> lines = m_inner->open(n);
    // Only the bus port is watched; the port chooser's trial opens of the
    // others are none of the observers' business.
    if (!lines || n != 1)
        return lines;
    return std::make_shared<ObservedLines>(std::move(lines), m_observers);
}
