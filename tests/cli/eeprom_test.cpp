// eeprom read|write|verify: round trips through both file forms, the page
// writes with acknowledge polling, and files the memory cannot hold.

#include "cli/imagefile.h"
#include "sim/eeprom.h"
#include "tests/cli/tooltesting.h"
#include "tests/common/filebytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QByteArray pattern(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char((i * 37 + 11) & 0xFF));
    return bytes;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

SimEeprom &eeprom(const ToolBus &t)
{
    return *t.bus->chip<SimEeprom>(0xA0);
}

TEST(Eeprom, RoundTripsInBothFileForms)
{
    for (const char *name : {"image.bin", "image.hex", "IMAGE.HEX", "image.ihx"}) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const QString in = dir.filePath(QStringLiteral("in-") + QLatin1String(name));
        const QString out = dir.filePath(QStringLiteral("out-") + QLatin1String(name));
        const QByteArray image = pattern(256);
        writeFile(in, isHexFileName(in) ? intelHex(image) : image);

        ToolBus t;
        ToolRun r = t.run({"eeprom", "write", "-y", "0x50", in});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(eeprom(t).contents(), image);
        r = t.run({"eeprom", "verify", "0x50", in});
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        r = t.run({"eeprom", "read", "0x50", out});
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(readFile(out), readFile(in));
    }
}

TEST(Eeprom, WritesEightBytePagesEachFollowedByPollingUntilAcknowledged)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("ten.bin");
    writeFile(in, pattern(10));
    ToolBus t;
    t.bus->clearTranscript();
    ASSERT_EQ(t.run({"eeprom", "write", "-y", "0x50", in}).code, 0);
    QStringList transfers;
    QStringList current;
    for (const QString &e : afterBusCheck(t.bus->events())) {
        current << e;
        if (e == QLatin1String("STOP")) {
            transfers << current.join(" / ");
            current.clear();
        }
    }
    // The page, then polls while the 5 ms write cycle runs (1 ms a poll
    // here), then the rest in the next page.
    ASSERT_GE(transfers.size(), 14);
    EXPECT_EQ(transfers[0], QStringLiteral("START / 0xA0 W ACK / 0x00 ACK / 0x0B ACK / 0x30 ACK / 0x55 ACK / "
                                           "0x7A ACK / 0x9F ACK / 0xC4 ACK / 0xE9 ACK / 0x0E ACK / STOP"));
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ(transfers[i], QStringLiteral("START / 0xA0 W NACK / STOP")) << i;
    EXPECT_EQ(transfers[6], QStringLiteral("START / 0xA0 W ACK / STOP"));
    EXPECT_EQ(transfers[7], QStringLiteral("START / 0xA0 W ACK / 0x08 ACK / 0x33 ACK / 0x58 ACK / STOP"));
    EXPECT_EQ(eeprom(t).contents().left(10), pattern(10));
    EXPECT_EQ(eeprom(t).contents().mid(10, 6), QByteArray(6, char(0xFF)));
}

TEST(Eeprom, AFileLargerThanTheMemoryIsRefusedBeforeAnythingIsWritten)
{
    const struct {
        const char *name;
        QByteArray content;
        QStringList extra;
    } cases[] = {
        {"big.bin", pattern(257), {}},
        {"big.hex", intelHex(pattern(257)), {}},
        {"small.bin", pattern(129), {"--size", "128"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString in = dir.filePath(QLatin1String(c.name));
        writeFile(in, c.content);
        ToolBus t;
        const QByteArray before = eeprom(t).contents();
        t.bus->clearTranscript();
        const ToolRun r = t.run(QStringList{"eeprom", "write", "-y", "0x50", in} + c.extra);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(r.err.contains("ist größer als der Speicher")) << qPrintable(r.err);
        EXPECT_EQ(r.err.count('\n'), 1);
        EXPECT_EQ(t.bus->transcript(), QString());
        EXPECT_EQ(eeprom(t).contents(), before);
    }
}

TEST(Eeprom, AnImageThatIsNoFileWithBytesIsRefusedNamingIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.bin");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString empty = dir.filePath("empty.bin");
    writeFile(empty, {});
    const QString emptyHex = dir.filePath("empty.hex");
    writeFile(emptyHex, intelHex({}));
    const struct {
        QString path;
        const char *why;
    } cases[] = {
        // A FIFO would wait for a writer for ever, /dev/zero never end.
        {fifo, "kann nicht gelesen werden: keine gewöhnliche Datei (FIFO oder Gerät)"},
        {"/dev/zero", "kann nicht gelesen werden: keine gewöhnliche Datei (FIFO oder Gerät)"},
        {dir.path(), "kann nicht gelesen werden: ein Ordner"},
        {dir.filePath("missing.bin"), "kann nicht gelesen werden: nicht vorhanden"},
        // Nothing to write would end as a success.
        {empty, "enthält kein Byte"},
        {emptyHex, "enthält kein Byte"},
    };
    for (const auto &c : cases) {
        for (const char *action : {"write", "verify"}) {
            SCOPED_TRACE(qPrintable(c.path + QLatin1Char(' ') + QLatin1String(action)));
            ToolBus t;
            t.bus->clearTranscript();
            const ToolRun r = t.run({"eeprom", action, "-y", "0x50", c.path});
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(c.path)) << qPrintable(r.err);
            EXPECT_TRUE(r.err.endsWith(QString::fromUtf8(c.why) + QLatin1Char('\n'))) << qPrintable(r.err);
            EXPECT_EQ(t.bus->transcript(), QString());
        }
    }
}

TEST(Eeprom, VerifyNamesTheFirstDifference)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("image.bin");
    QByteArray image(256, char(0xFF));
    image.replace(0x10, 8, "Brevatel");
    image[0x13] = 'X';
    writeFile(in, image);
    ToolBus t;
    const ToolRun r = t.run({"eeprom", "verify", "0x50", in});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x50 (Adressbytes A0/A1): Byte 0x13 ist 0x76, erwartet 0x58\n"));
}

TEST(Eeprom, AnIntelHexFileWritesOnlyTheBytesItHolds)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("part.hex");
    writeFile(in, ":03004000414243F7\r\n:00000001FF\r\n");
    ToolBus t;
    ASSERT_EQ(t.run({"eeprom", "write", "-y", "0x50", in}).code, 0);
    const QByteArray cells = eeprom(t).contents();
    EXPECT_EQ(cells.mid(0x40, 3), QByteArray("ABC"));
    EXPECT_EQ(cells.mid(0x10, 8), QByteArray("Brevatel"));
}

TEST(Eeprom, MalformedIntelHexIsRefused)
{
    const struct {
        const char *text;
        const char *error;
    } bad[] = {
        {":03004000414243F7\r\n:0300400041424339\r\n:00000001FF\r\n", "Zeile 2: Prüfsumme 0x39 falsch, richtig wäre 0xf7"},
        {":03004000414243\r\n:00000001FF\r\n", "Zeile 1: kein Intel-HEX-Satz"},
        {":03004000414243F7\r\n", "der Endsatz fehlt"},
        {"hello\r\n", "Zeile 1: kein Intel-HEX-Satz"},
    };
    for (const auto &c : bad) {
        SCOPED_TRACE(c.text);
        QString error;
        EXPECT_FALSE(parseIntelHex(c.text, &error));
        EXPECT_EQ(error, QString::fromUtf8(c.error));
    }
}

TEST(Eeprom, ReadToStandardOutputAsADump)
{
    ToolBus t;
    const ToolRun r = t.run({"eeprom", "read", "0x50", "-", "--size", "32"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
                                    "00: ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff    ................\n"
                                    "10: 42 72 65 76 61 74 65 6c ff ff ff ff ff ff ff ff    Brevatel........\n"));
}

TEST(Eeprom, WriteAsksFirstAndAnUnreadableFileIsNamed)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("image.bin");
    writeFile(in, pattern(8));
    ToolBus t;
    t.bus->clearTranscript();
    EXPECT_EQ(t.run({"eeprom", "write", "0x50", in}).code, 2);
    EXPECT_EQ(t.run({"eeprom", "write", "0x50", in}, true, "n").code, 1);
    EXPECT_EQ(t.bus->transcript(), QString());
    const ToolRun r = t.run({"eeprom", "write", "-y", "0x50", dir.filePath("missing.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("missing.bin")) << qPrintable(r.err);
}

} // namespace

namespace {
// brevatel-i2c --simulate=DESCRIPTION ARGS, a program of its own.
ToolRun onDescribedBus(const QString &description, const QStringList &args)
{
    ToolBus t;
    t.simulate = false;
    const std::function<void(ToolIo &)> described = [](ToolIo &io) { io.simulation = nullptr; };
    return t.run(QStringList{"--simulate=" + description} + args, described);
}
} // namespace

// A simulated EEPROM with image=FILE keeps its cells between runs: what one
// run writes, the next one verifies.
TEST(Eeprom, AnImageFileKeepsTheSimulatedCellsBetweenRunsAndIsLocked)
{
    QTemporaryDir dir;
    const QString image = dir.filePath("eeprom.bin");
    const QString description = dir.filePath("bus.txt");
    // The image, once there, wins over fill= wherever that stands.
    writeFile(description, "24C02 0xA0 image=" + QFile::encodeName(image) + " fill=0x11 write_cycle_ms=0\n");
    const QString hello = dir.filePath("hallo.bin");
    writeFile(hello, "Hallo");

    ToolRun r = onDescribedBus(description, {"eeprom", "verify", "--size", "5", "0x50", hello});
    EXPECT_EQ(r.code, 1) << "a fresh chip holds 0x11";
    EXPECT_EQ(fileBytes(image), QByteArray(256, char(0x11)));
    r = onDescribedBus(description, {"eeprom", "write", "-y", "--size", "5", "0x50", hello});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(fileBytes(image), "Hallo" + QByteArray(251, char(0x11)));
    r = onDescribedBus(description, {"eeprom", "verify", "--size", "5", "0x50", hello});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_FALSE(QFileInfo::exists(image + ".lock"));

    // While one program holds the image, a second is refused.
    const Simulation first = createSimulation(description);
    ASSERT_TRUE(first.lines) << qPrintable(first.error);
    r = onDescribedBus(description, {"eeprom", "read", "0x50", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Abbild %1 ist gesperrt: ein anderes Programm (PID ").arg(image)))
        << qPrintable(r.err);
}
