#pragma once
// brevatel-i2c: the bus from the command line, one command per job in the
// conventions of the Linux I2C tools (7-bit addresses, i2cdetect's grid,
// i2cdump's layout, i2ctransfer's messages, -y to write without asking).
// Results go to standard output for scripts, one-line messages to standard
// error. Exit codes: 0 done, 1 the bus or a chip failed (the message names
// what was not acknowledged), 2 the command line was refused.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QTextStream;
class SimulatedBus;

struct ToolIo {
    QTextStream *out = nullptr;
    QTextStream *err = nullptr;
    // Standard input and output are a terminal: writes may ask first.
    bool terminal = false;
    // The answer typed to a question.
    std::function<QString()> readLine;
    // I2CDef.txt, for the chip names of detect --list.
    QString definitionsFile;
    // Stands in for the default simulated bus of --simulate (tests).
    std::shared_ptr<SimulatedBus> simulation;
    // temp --watch: waits a second; answers false when watching is to end.
    std::function<bool()> waitSecond;
};

// args as the program receives them, the program's name first.
int runI2cTool(const QStringList &args, ToolIo &io);
