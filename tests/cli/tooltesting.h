#pragma once
// Running brevatel-i2c in the test process against a simulated bus on a
// manual clock: its output, its messages, its exit code, and what the chips
// received.

#include "bus/i2cbus.h"
#include "chips/transfer.h"
#include "cli/i2ctool.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QStringList>
#include <QTextStream>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

struct ToolRun {
    int code = -1;
    QString out;
    QString err;
};

struct ToolBus {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The default bus of --simulate, recording its transcript.
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    // False: ARGS choose the port themselves (--port DEVICE).
    bool simulate = true;

    // brevatel-i2c --simulate ARGS on this bus. On a terminal, answer is
    // typed to every question.
    ToolRun run(const QStringList &args, bool terminal = false, const QString &answer = {},
                bool progressTerminal = false) const
    {
        return run(args, [&](ToolIo &io) {
            io.terminal = terminal;
            io.progressTerminal = progressTerminal;
            io.readLine = [answer] { return answer; };
        });
    }

    // The same with what adjust sets in io (the definitions file, the time
    // and the wait of a watch).
    ToolRun run(const QStringList &args, const std::function<void(ToolIo &)> &adjust) const
    {
        ToolRun result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        ToolIo io;
        io.out = &out;
        io.err = &err;
        io.simulation = bus;
        // Each run makes a bus of its own at its start-up state: no system
        // ports, pauses of no length, the pause between acknowledge polls on
        // the simulated bus's clock.
        io.adjustBus = [this](I2CBus &i2c) {
            i2c.setPorts(nullptr);
            i2c.setTurnLength(BusTurnLength::zero());
            i2c.setPollClock(clock);
        };
        adjust(io);
        result.code = runI2cTool(QStringList{"brevatel-i2c"} + (simulate ? QStringList{"--simulate"} : QStringList{}) + args, io);
        out.flush();
        err.flush();
        return result;
    }
};

// What every command but cable sends before its first transaction, as the
// chips see it: the cable test (a start and a stop), then the nine clocks
// and the stop that end the transfer it leaves open.
inline const QStringList kBusCheckEvents{"START", "STOP", "START", "0xFF R NACK", "STOP"};
inline const QStringList kBusCheckLog{"START / STOP", "START / 0xFF R NACK / STOP"};

// The events after the bus check, which they must begin with.
inline QStringList afterBusCheck(const QStringList &events, const QStringList &check = kBusCheckEvents)
{
    EXPECT_EQ(events.mid(0, check.size()), check);
    return events.mid(check.size());
}
inline QString afterBusCheck(const QString &transcript)
{
    return afterBusCheck(transcript.split('\n')).join('\n');
}

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
