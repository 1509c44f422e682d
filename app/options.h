#pragma once
// The command line. By default, without options, the program runs the bus
// on the machine's first serial port.

#include <QString>
#include <QStringList>

struct CommandLine {
    bool help = false;
    bool simulate = false;   // the simulated adapter on COM1, no real port
    QString simulationFile;  // --simulate=FILE: the bus it describes
    QString port;            // --port DEVICE: DEVICE stands for COM1
};

struct CommandLineResult {
    CommandLine options;
    QString error; // not empty: the arguments were refused
};

// args as QCoreApplication::arguments() gives them, the program first.
CommandLineResult parseCommandLine(const QStringList &args);
QString usageText(const QString &program);
