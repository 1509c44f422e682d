#pragma once
// The bus levels as the master learns them from its own line operations.
//
// A line the master pulls low is low. A line it has released is high unless
// a chip holds it low, and the master only learns which when it samples the
// line. So a released line takes the level it is next sensed at within the
// same clock phase, from the moment it was released: an acknowledge shows
// low from the release on, never as a change while SCL is high. For SDA a
// phase ends when SCL falls (a transmitting chip changes SDA only then) or
// when the master pulls SDA low; a released line not sensed in its phase
// keeps the level it had (high right after its release), unless SCL rose
// in that phase: a released SDA clocked without a sample is high, as the
// master sends a 1, a master-receiver's missing acknowledge or a stop's
// setup, where every chip has let go of SDA (so a chip's acknowledge ends
// at the fall of its clock although the master never sensed its end).
//
// Changes come out in time order once their level is settled, together with
// any other signals noted in between, so a writer can stream them.

#include "bus/adapter.h"
#include "port/modemlines.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>

class LineLevels {
public:
    // Signal numbers of the two bus levels; note() takes any others.
    static constexpr int kSda = 0;
    static constexpr int kScl = 1;
    using Sink = std::function<void(std::chrono::nanoseconds time, int signal, bool level)>;

    // Both lines start released and high. The wiring says which port line
    // carries which bus line, with which polarity.
    explicit LineLevels(Sink sink, const AdapterWiring &wiring = {});

    // An output set to `asserted`.
    void driven(ModemOutput line, bool asserted, std::chrono::nanoseconds time);
    void sensed(uint32_t status, std::chrono::nanoseconds time);
    // A change of another signal, passed on in its place among the levels.
    void note(std::chrono::nanoseconds time, int signal, bool level);
    // The end: open phases keep their present levels; everything goes out.
    void finish();

private:
    struct Change {
        std::chrono::nanoseconds time;
        int signal;
        bool level;
        bool settled;
    };
    struct Line {
        bool released = true;
        bool level = true;     // the level as far as known now
        bool open = false;     // a phase whose level the next sample settles
        uint64_t pending = 0;  // that phase's change in the queue
        bool clocked = false;  // SCL rose in the open phase
    };

    void openPhase(int signal, Line &line, std::chrono::nanoseconds time, bool assumed);
    void closePhase(Line &line);
    void push(std::chrono::nanoseconds time, int signal, bool level, bool settled);
    Change &at(uint64_t sequence);
    void flush();

    Sink m_sink;
    AdapterWiring m_wiring;
    Line m_lines[2];
    std::deque<Change> m_queue;
    uint64_t m_first = 0; // sequence number of m_queue.front()
    std::map<int, bool> m_sent;
};
