// A trace and a transfer log of a window run span the whole run. The port
// chooser opens and closes COM1 once while the window is built, before the
// bus takes the port; that trial open must not end them.

#include "app/fo_i2c.h"
#include "bus/i2cbus.h"
#include "setup/busoptions.h"
#include "files/filehandling.h"
#include "tests/app/busfakes.h"
#include "tests/common/scripteddialogs.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST(WindowTrace, TraceAndLogHoldTheStartUpScanAndTheShutDown)
{
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    ProgramBus programBus;
    BusOptions options;
    options.simulate = true;
    options.trace = dir.filePath(QStringLiteral("run.vcd"));
    options.log = dir.filePath(QStringLiteral("run.log"));
    BusSetup setup;
    ASSERT_EQ(setUpBus(programBus.bus(), options, setup), QString());

    {
        TFO_I2C window(programBus.bus(), dir.path() + QLatin1Char('/'));
        window.close();
    }
    EXPECT_EQ(setup.finish(), QStringList());
    resetProgramState();

    const QList<QByteArray> log = contents(options.log).split('\n');
    // The cable test first: its loop-back makes a start and a stop, and it
    // ends with SDA pulled low while SCL is high, so the first probe's start
    // is a repeated one.
    ASSERT_GE(log.size(), 2);
    EXPECT_EQ(log[0], "START / STOP");
    EXPECT_EQ(log[1], "START / RESTART / 0x00 W NACK / STOP");
    // Each chip of the default bus answers its probe.
    for (const char *found : {"START / 0x40 W ACK / STOP", "START / 0x70 W ACK / STOP", "START / 0x90 W ACK / STOP",
                              "START / 0x9E W ACK / STOP", "START / 0xA0 W ACK / STOP"})
        EXPECT_TRUE(log.contains(found)) << found;
    EXPECT_GE(log.size(), 256);

    const QByteArray trace = contents(options.trace);
    EXPECT_TRUE(trace.contains("$enddefinitions $end"));
    // Far more than the state at the start: every edge of 256 probes.
    EXPECT_GT(trace.count('#'), 5000);
}
