#pragma once
// brevatel-i2c: the bus from the command line, one command per job in the
// conventions of the Linux I2C tools (7-bit addresses, i2cdetect's grid,
// i2cdump's layout, i2ctransfer's messages, -y to write without asking).
// Results go to standard output for scripts, one-line messages to standard
// error. Exit codes: 0 done, 1 the bus or a chip failed (the message names
// what was not acknowledged or which line failed), 2 the command line was
// refused, 130 stopped by Ctrl-C (chips::requestStop) after the byte in
// progress.

#include "cli/toolio.h"
#include "setup/optionparser.h"

#include <QStringList>

// args as the program receives them, the program's name first.
int runI2cTool(const QStringList &args, ToolIo &io);
// The options that may stand before the command: the bus's, --com, --help
// and --version.
KnownOptions i2cToolOptions();
