// brevatel-i2c on buses that cannot work: no adapter at the port, no
// supply on the chips' side, SDA or SCL shorted to ground, an adapter pulled
// in the middle of the work, a port without modem lines. Every command ends
// with exit 1 and one line that says what is wrong; no file is changed.

#include "tests/cli/tooltesting.h"
#include "tests/common/filebytes.h"
#include "tests/common/pseudoterminal.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

enum class Dead { NoAdapter, NoSupply, SdaStuckLow, SclStuckLow, Unplugged, PseudoTerminal };

struct DeadBus {
    Dead kind;
    const char *name;
    const char *says; // what the one line must contain
};

const DeadBus kDeadBuses[] = {
    {Dead::NoAdapter, "NoAdapter", "SDA und SCL bleiben low"},
    {Dead::NoSupply, "NoSupply", "SDA und SCL bleiben low"},
    {Dead::SdaStuckLow, "SdaStuckLow", "SDA bleibt low"},
    {Dead::SclStuckLow, "SclStuckLow", "SCL bleibt low"},
    // Pulled after the bus check, in the middle of the command's transfers.
    {Dead::Unplugged, "Unplugged", "Schnittstelle COM1: TIOCM"},
    // It has no modem lines: its first line call fails.
    {Dead::PseudoTerminal, "PseudoTerminal", ": TIOCM"},
};

// Line calls of the bus check and a little more: the unplug comes within
// the command's first transaction.
constexpr int kUnplugAfter = 60;

class OnADeadBus : public ::testing::TestWithParam<DeadBus> {};

TEST_P(OnADeadBus, EveryCommandEndsWithOneLineAndKeepsTheFiles)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("image.bin");
    const QByteArray old("the user's image, not to be lost");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    const QStringList commands[] = {
        {"cable"},
        {"detect"},
        {"detect", "--list"},
        {"get", "0x20"},
        {"get", "-y", "0x4f", "0"},
        {"set", "-y", "0x20", "0x5a"},
        {"dump", "-y", "0x50", "0x00", "0x0f"},
        {"transfer", "-y", "w1@0x50", "0", "r2"},
        {"eeprom", "read", "0x50", image},
        {"eeprom", "write", "-y", "0x50", image},
        {"eeprom", "verify", "0x50", image},
        {"temp", "0x4f"},
        {"adc", "0x48"},
        {"dac", "-y", "0x48", "1"},
        {"lcd", "-y", "0x38", "AB"},
        {"io", "-y", "0x20"},
        {"io", "-y", "0x20", "0x0f"},
    };
    const DeadBus &dead = GetParam();
    for (const QStringList &command : commands) {
        SCOPED_TRACE(qPrintable(command.join(' ')));
        // The cable test alone, a few line calls, ends before the unplug.
        if (dead.kind == Dead::Unplugged && command.first() == QLatin1String("cable"))
            continue;
        ToolBus t;
        PseudoTerminal pty;
        QStringList args = command;
        switch (dead.kind) {
        case Dead::NoAdapter: t.bus->setFault(BusFault::NoAdapter); break;
        case Dead::NoSupply: t.bus->setFault(BusFault::NoSupply); break;
        case Dead::SdaStuckLow: t.bus->setFault(BusFault::SdaStuckLow); break;
        case Dead::SclStuckLow: t.bus->setFault(BusFault::SclStuckLow); break;
        case Dead::Unplugged: t.bus->unplugAfter(kUnplugAfter); break;
        case Dead::PseudoTerminal:
            t.simulate = false;
            args = QStringList{"--port", pty.slave()} + args;
            break;
        }
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, 1) << qPrintable(r.out) << qPrintable(r.err);
        if (command.first() == QLatin1String("cable") && !r.out.isEmpty()) {
            // The cable test's own answer, and what it found.
            EXPECT_EQ(r.out, QStringLiteral("Cable Not OK\n"));
            EXPECT_EQ(r.err.count('\n'), 1) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(dead.says))) << qPrintable(r.err);
        } else {
            EXPECT_EQ(r.out, QString()) << "nothing is printed from levels that are no data";
            EXPECT_EQ(r.err.count('\n'), 1) << qPrintable(r.err);
            EXPECT_TRUE(r.err.startsWith("brevatel-i2c: ")) << qPrintable(r.err);
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(dead.says))) << qPrintable(r.err);
        }
        EXPECT_EQ(fileBytes(image), old);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"image.bin"}) << "no temporary file left";
    }
}

TEST(OnAPortThatCannotBeOpened, TheReasonIsTheOneLine)
{
    QTemporaryDir dir;
    ToolBus t;
    t.simulate = false;
    const QString missing = dir.filePath("ttyUSB9");
    const ToolRun r = t.run({"--port", missing, "get", "0x20"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QString());
    EXPECT_TRUE(r.err.startsWith(QStringLiteral("brevatel-i2c: %1 kann nicht geöffnet werden: ").arg(missing)))
        << qPrintable(r.err);
    EXPECT_EQ(r.err.count('\n'), 1);
}

INSTANTIATE_TEST_SUITE_P(Buses, OnADeadBus, ::testing::ValuesIn(kDeadBuses),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
