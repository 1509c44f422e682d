#pragma once
// Running brevatel-i2c in the test process against a simulated bus on a
// manual clock: its output, its messages, its exit code, and what the chips
// received.

#include "bus/i2csiou.h"
#include "chips/transfer.h"
#include "cli/i2ctool.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"

#include <QTextStream>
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

    // brevatel-i2c --simulate ARGS on this bus. On a terminal, answer is
    // typed to every question.
    ToolRun run(const QStringList &args, bool terminal = false, const QString &answer = {}) const
    {
        ToolRun result;
        QTextStream out(&result.out);
        QTextStream err(&result.err);
        ToolIo io;
        io.out = &out;
        io.err = &err;
        io.terminal = terminal;
        io.readLine = [answer] { return answer; };
        io.simulation = bus;
        // The pause between acknowledge polls passes on the bus's clock.
        const std::shared_ptr<const Clock> previous = chips::setPollClock(clock);
        io.waitSecond = [] { return false; };
        // Each run a program of its own: a bus at its start-up state.
        I2CBus i2c(nullptr);
        i2c.setTurnLength(BusTurnLength::zero());
        const UseBus use(i2c);
        result.code = runI2cTool(QStringList{"brevatel-i2c", "--simulate"} + args, io);
        chips::setPollClock(previous);
        out.flush();
        err.flush();
        return result;
    }
};

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
