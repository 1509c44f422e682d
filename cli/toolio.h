#pragma once
// What a run of brevatel-i2c reads and writes: its streams, its terminal,
// its questions and its clock, which tests replace.

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <chrono>
#include <functional>
#include <memory>

class I2CBus;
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
    // QUORAN.ini, whose [Adapter] section holds a wiring the window stored;
    // empty: none.
    QString configFile;
    // Stands in for the default simulated bus of --simulate (tests).
    std::shared_ptr<SimulatedBus> simulation;
    // --watch: waits the interval; answers false when watching is to end
    // (Ctrl-C). Empty: the watch ends after the first reading.
    std::function<bool(std::chrono::milliseconds)> wait;
    // The time of a reading, in milliseconds since the epoch (--csv).
    std::function<qint64()> nowMsecs;
    // Adjusts the run's own bus before the options put their port behind
    // it (tests: no system ports, pauses of no length, a manual clock).
    std::function<void(I2CBus &)> adjustBus;
};
