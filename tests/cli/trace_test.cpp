// The --trace waveform, decoded by sigrok-cli's I2C decoder, against what the
// simulated chips saw: for a scan, an EEPROM read and a transfer with a
// repeated start; with the simulated wires' own levels and with the levels
// a real adapter's master learns.

#include "port/ports.h"
#include "setup/busoptions.h"
#include "tests/cli/tooltesting.h"
#include "tests/common/filesizelimit.h"

#include "support/errors.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// sigrok's annotations in the simulator's transcript form.
QStringList sigrokTranscript(const QString &output)
{
    QStringList events;
    QString pending; // an address or data byte waiting for its ACK/NACK
    for (QString line : output.split('\n', Qt::SkipEmptyParts)) {
        line = line.section(QStringLiteral(": "), 1);
        bool ok = false;
        if (line == QLatin1String("Start"))
            events << QStringLiteral("START");
        else if (line == QLatin1String("Start repeat"))
            events << QStringLiteral("RESTART");
        else if (line == QLatin1String("Stop"))
            events << QStringLiteral("STOP");
        else if (line == QLatin1String("ACK") || line == QLatin1String("NACK"))
            events << pending + line;
        else if (line.startsWith(QLatin1String("Address write: ")))
            pending = QStringLiteral("0x%1 W ").arg(line.mid(15).toInt(&ok, 16) << 1, 2, 16, QLatin1Char('0'));
        else if (line.startsWith(QLatin1String("Address read: ")))
            pending = QStringLiteral("0x%1 R ").arg((line.mid(14).toInt(&ok, 16) << 1) | 1, 2, 16, QLatin1Char('0'));
        else if (line.startsWith(QLatin1String("Data write: ")))
            pending = QStringLiteral("0x%1 ").arg(line.mid(12).toLower());
        else if (line.startsWith(QLatin1String("Data read: ")))
            pending = QStringLiteral("READ 0x%1 ").arg(line.mid(11).toLower());
    }
    return events;
}

QStringList lowerHex(QStringList events)
{
    for (QString &e : events)
        e = e.toLower();
    return events;
}

struct Traced {
    QString sigrok;       // what sigrok-cli decoded
    QStringList expected; // what the chips saw
    int code;
};

enum class Levels { Wires, Learned };

// Runs the command with --trace on the default bus; the wires' own levels
// with --simulate, the master's learned levels when the bus stands behind
// COM1 as a real adapter would.
Traced traceOf(const QStringList &command, Levels levels, const QString &decoder = QStringLiteral("i2c:scl=scl:sda=sda"))
{
    ToolBus t;
    QTemporaryDir dir;
    const QString vcd = dir.filePath("bus.vcd");
    t.bus->clearTranscript();
    Traced traced;
    if (levels == Levels::Wires) {
        traced.code = t.run(QStringList{"--trace", vcd} + command).code;
    } else {
        QString out, err;
        QTextStream o(&out), e(&err);
        ToolIo io;
        io.out = &o;
        io.err = &e;
        io.adjustBus = [&t](I2CBus &i2c) {
            i2c.setPorts(std::make_unique<SinglePortMap>(t.bus));
            i2c.setTurnLength(BusTurnLength::zero());
            i2c.setPollClock(t.clock);
        };
        traced.code = runI2cTool(QStringList{"brevatel-i2c", "--trace", vcd} + command, io);
    }
    // The cable test's first start and stop come before any clock, where
    // sigrok's decoder looks for nothing but a clock; from the start after
    // them on, its decode is the chips' transcript.
    const QStringList events = t.bus->events();
    EXPECT_EQ(events.mid(0, 2), (QStringList{"START", "STOP"}));
    traced.expected = lowerHex(events.mid(2));

    QProcess sigrok;
    sigrok.start(QStringLiteral("sigrok-cli"),
                 {"-I", "vcd", "-i", vcd, "-P", decoder, "-A",
                  "i2c=start:repeat-start:stop:ack:nack:address-read:address-write:data-read:data-write"});
    sigrok.waitForFinished(60000);
    traced.sigrok = QString::fromUtf8(sigrok.readAllStandardOutput());
    return traced;
}

class TraceDecoded : public ::testing::TestWithParam<Levels> {
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(QStringLiteral("sigrok-cli")).isEmpty())
            GTEST_SKIP() << "sigrok-cli is not installed";
    }
};

TEST_P(TraceDecoded, Scan)
{
    const Traced t = traceOf({"detect"}, GetParam());
    ASSERT_EQ(t.code, 0);
    EXPECT_EQ(lowerHex(sigrokTranscript(t.sigrok)), t.expected);
    EXPECT_TRUE(t.expected.contains("0xa0 w ack"));
}

TEST_P(TraceDecoded, EepromRead)
{
    QTemporaryDir dir;
    const Traced t = traceOf({"eeprom", "read", "0x50", dir.filePath("image.bin")}, GetParam());
    ASSERT_EQ(t.code, 0);
    const QStringList decoded = lowerHex(sigrokTranscript(t.sigrok));
    EXPECT_EQ(decoded, t.expected);
    // The bus check, the word address, the read address, the bytes, the stop,
    // and the probe that makes them count.
    EXPECT_EQ(decoded.size(), 3 + 3 + 3 + 256 + 1 + 3);
    EXPECT_TRUE(decoded.join(' ').contains("read 0x42 ack read 0x72 ack read 0x65 ack read 0x76 ack"));
}

// Every byte of an image as the lean engine writes it, page by page with
// acknowledge polling, then reads it back to verify.
TEST_P(TraceDecoded, EepromWrite)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("image.bin");
    QByteArray bytes(256, 0);
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char((i * 151 + 7) ^ (i >> 3));
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const Traced t = traceOf({"eeprom", "write", "-y", "0x50", image}, GetParam());
    ASSERT_EQ(t.code, 0);
    const QStringList decoded = lowerHex(sigrokTranscript(t.sigrok));
    EXPECT_EQ(decoded, t.expected);
    QStringList written, read;
    for (int i = 0; i < bytes.size(); ++i) {
        const QString hex = QStringLiteral("%1").arg(uint8_t(bytes[i]), 2, 16, QLatin1Char('0'));
        written << "0x" + hex + " ack";
        read << "read 0x" + hex + (i + 1 < bytes.size() ? " ack" : " nack");
    }
    QStringList data, reads;
    for (const QString &e : decoded) {
        if (e.startsWith("read "))
            reads << e;
        else if (e.startsWith("0x") && !e.contains(" w ") && !e.contains(" r "))
            data << e;
    }
    // Each page's write begins with its word address.
    QStringList pages;
    for (int page = 0; page < 32; ++page)
        pages << QStringLiteral("0x%1 ack").arg(page * 8, 2, 16, QLatin1Char('0')) << written.mid(page * 8, 8);
    EXPECT_EQ(data.mid(0, pages.size()), pages);
    EXPECT_EQ(reads, read);
}

TEST_P(TraceDecoded, TransferWithARepeatedStart)
{
    const Traced t = traceOf({"transfer", "-y", "w1@0x4f", "0", "r2", "w2@0x20", "0x5a", "0xa5"}, GetParam());
    ASSERT_EQ(t.code, 0);
    EXPECT_EQ(lowerHex(sigrokTranscript(t.sigrok)), t.expected);
    EXPECT_EQ(afterBusCheck(t.expected, lowerHex(kBusCheckEvents.mid(2))), (QStringList{"start", "0x9e w ack", "0x00 ack", "restart", "0x9f r ack", "read 0x16 ack",
                                       "read 0x80 nack", "restart", "0x40 w ack", "0x5a ack", "0xa5 ack", "stop"}));
}

// The short form a user types first: without a channel map sigrok takes the
// file's signals in their order.
TEST_P(TraceDecoded, WithoutAChannelMap)
{
    const Traced t = traceOf({"get", "-y", "0x4f", "0"}, GetParam(), QStringLiteral("i2c"));
    ASSERT_EQ(t.code, 0);
    EXPECT_EQ(lowerHex(sigrokTranscript(t.sigrok)), t.expected);
    EXPECT_TRUE(t.expected.contains("read 0x16 nack"));
}

INSTANTIATE_TEST_SUITE_P(Levels, TraceDecoded, ::testing::Values(Levels::Wires, Levels::Learned),
                         [](const auto &info) { return info.param == Levels::Wires ? "Wires" : "Learned"; });

TEST(Trace, AFileThatCannotBeCreatedIsNamedAndNothingIsSent)
{
    ToolBus t;
    t.bus->clearTranscript();
    const ToolRun r = t.run({"--trace", "/nonexistent/dir/bus.vcd", "get", "0x20"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: Datei /nonexistent/dir/bus.vcd kann nicht erstellt werden: "
                                    "Verzeichnis nicht vorhanden\n"));
    EXPECT_EQ(t.bus->transcript(), QString());
}

// A disk that fills up while the bus runs: the trace stops at once with its
// message and leaves no temporary file, the bus goes on, and the end of the
// run names the failure again. The old trace stays as it was.
TEST(Trace, AFullDiskStopsTheRecordingOnTheWayAndTheBusGoesOn)
{
    QTemporaryDir dir;
    const QString vcd = dir.filePath("bus.vcd");
    const QByteArray old = "an older trace\n";
    {
        QFile f(vcd);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    ToolBus t;
    BusOptions options;
    options.simulate = true;
    options.trace = vcd;
    const QString message = "In " + vcd + " kann nicht geschrieben werden";
    QStringList failures;
    QString reason;
    auto entries = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); };
    {
        FileSizeLimit limit(200 * 1024);
        I2CBus i2c(nullptr);
        i2c.setTurnLength(BusTurnLength::zero());
        BusSetup setup;
        ASSERT_EQ(setUpBus(i2c, options, setup, t.bus), QString());
        setup.setFailureHandler([&](const FileError &e) {
            failures << e.message();
            reason = e.detail();
        });
        i2c.Open_COM(1);
        int reads = 0;
        for (; reads < 1000 && failures.isEmpty(); ++reads)
            ASSERT_EQ(chips::readTransfer(i2c, 0x9E, 2).bytes.size(), 2);
        EXPECT_LT(reads, 1000);
        EXPECT_EQ(failures, QStringList{message});
        EXPECT_EQ(entries(), QStringList{"bus.vcd"});
        // The bus goes on without its trace.
        EXPECT_EQ(chips::readTransfer(i2c, 0x9E, 2).bytes, (std::vector<uint8_t>{0x16, 0x80}));
        i2c.Close_COM();
        // The window shows the reason as the detail, a terminal after the message.
        EXPECT_EQ(reason, QString::fromLocal8Bit(std::strerror(EFBIG)));
        EXPECT_EQ(setup.finish(), QStringList{message + ": " + reason});
        EXPECT_EQ(failures.size(), 1);
    }
    QFile f(vcd);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
}

// brevatel-i2c ends its work once the trace cannot be written: temp --watch
// would otherwise read on for hours without it.
TEST(Trace, AFullDiskEndsAWatchWithExitCodeOne)
{
    QTemporaryDir dir;
    const QString vcd = dir.filePath("watch.vcd");
    ToolBus t;
    int seconds = 0;
    ToolRun r;
    {
        FileSizeLimit limit(100 * 1024);
        r = t.run({"--trace", vcd, "temp", "0x4f", "--watch"}, [&seconds](ToolIo &io) {
            io.wait = [&seconds](std::chrono::milliseconds) { return ++seconds < 10000; };
        });
    }
    EXPECT_EQ(r.code, 1);
    EXPECT_LT(seconds, 1000);
    EXPECT_EQ(r.err, "brevatel-i2c: In " + vcd + " kann nicht geschrieben werden: " + QString::fromLocal8Bit(std::strerror(EFBIG)) + "\n");
    EXPECT_TRUE(r.out.startsWith("22.5\n"));
    EXPECT_FALSE(QFile::exists(vcd));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(chips::stopRequested());
}

TEST(Log, TheLogFileHoldsEachTransferAsALine)
{
    ToolBus t;
    QTemporaryDir dir;
    const QString log = dir.filePath("bus.log");
    ASSERT_EQ(t.run({"--log", log, "transfer", "-y", "w1@0x50", "0x10", "r2"}).code, 0);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()),
              kBusCheckLog.join('\n') +
                  QStringLiteral("\nSTART / 0xA0 W ACK / 0x10 ACK / RESTART / 0xA1 R ACK / READ 0x42 ACK / READ 0x72 NACK / STOP\n"));
}

TEST(Log, VerboseWritesTheLogToStandardError)
{
    ToolBus t;
    // -v after the command works as before it.
    const ToolRun r = t.run({"get", "-v", "0x20"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("0xed\n"));
    EXPECT_EQ(r.err, kBusCheckLog.join('\n') + QStringLiteral("\nSTART / 0x41 R ACK / READ 0xED NACK / STOP\n"
                                                                   "START / 0x40 W ACK / STOP\n"));
}

} // namespace
