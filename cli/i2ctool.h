#pragma once
// brevatel-i2c: the bus from the command line, one command per job in the
// conventions of the Linux I2C tools (7-bit addresses, i2cdetect's grid,
// i2cdump's layout, i2ctransfer's messages, -y to write without asking).
// Results go to standard output for scripts, one-line messages to standard
// error. Exit codes: 0 done, 1 the bus or a chip failed (the message names
// what was not acknowledged or which line failed), 2 the command line was
// refused, 130 stopped by Ctrl-C (chips::requestStop) after the byte in
// progress.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

class QTextStream;
class SimulatedBus;

struct ToolIo {
    QTextStream *out = nullptr;
    QTextStream *err = nullptr;
    // Standard input and output are a terminal: writes may ask first.
    bool terminal = false;
    // Standard error is a terminal: long work shows its progress there.
    bool progressTerminal = false;
    // The answer typed to a question.
    std::function<QString()> readLine;
    // I2CDef.txt, for the chip names of detect --list.
    QString definitionsFile;
    // Stands in for the default simulated bus of --simulate (tests).
    std::shared_ptr<SimulatedBus> simulation;
    // --watch: waits the interval; answers false when watching is to end
    // (Ctrl-C). Empty: the watch ends after the first reading.
    std::function<bool(std::chrono::milliseconds)> wait;
    // The time of a reading, in milliseconds since the epoch (--csv).
    std::function<qint64()> nowMsecs;
};

// args as the program receives them, the program's name first.
int runI2cTool(const QStringList &args, ToolIo &io);
