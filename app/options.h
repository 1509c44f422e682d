#pragma once
// The command line. By default, without options, the program runs the bus
// on the machine's first serial port.

#include "setup/busoptions.h"

#include <QString>
#include <QStringList>

// The bus options (--simulate[=FILE], --port, --trace, --log, -v) and the
// program's own.
struct CommandLine : BusOptions {
    bool help = false;
    bool version = false;
};

struct CommandLineResult {
    CommandLine options;
    QString error; // not empty: the arguments were refused
};

// The options the window's program takes: the bus's, --help, --version.
KnownOptions windowOptions();
// args as QCoreApplication::arguments() gives them, the program first.
CommandLineResult parseCommandLine(const QStringList &args);
QString usageText(const QString &program);
