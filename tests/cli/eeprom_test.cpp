// eeprom read|write|verify: round trips through both file forms, the page
// writes with acknowledge polling, and files the memory cannot hold.

#include "chips/eepromtypes.h"
#include "cli/imagefile.h"
#include "cli/outcometext.h"
#include "setup/bustext.h"
#include "sim/eeprom.h"
#include "tests/cli/tooltesting.h"
#include "tests/common/filebytes.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Since 37 is odd, the first 256 bytes are all different, so a shifted or swapped cell shows up in
// a comparison. After that the sequence repeats: byte 256 equals byte 0, which is 0x0B.
QByteArray pattern(int n)
{
    QByteArray bytes;
    for (int i = 0; i < n; ++i)
        bytes.append(char((i * 37 + 11) & 0xFF));
    return bytes;
}

// A file that cannot be opened gives an empty array, the same as an empty file, so compare the
// result with bytes known not to be empty.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Returns void because ASSERT_TRUE needs that. A failed open ends just this helper and marks the
// test failed; the calling test runs on. The file is closed on return, so the tool sees all the
// bytes.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The bus names chips by their write address byte, the command line by the 7-bit address: 0x50
// shifted left by one is 0xA0. A chip must be attached there, as the pointer is dereferenced
// unchecked.
SimEeprom &eeprom(const ToolBus &t)
{
    return *t.bus->chip<SimEeprom>(0xA0);
}

TEST(Eeprom, RoundTripsInBothFileForms)
{
    // The extension alone picks the form, in upper or lower case. The prefixes added below go in
    // front of the name so that the extension survives.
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
        // Compares the files rather than the cells, so for the hex names the tool must also lay
        // out its records exactly as intelHex does by default.
        EXPECT_EQ(readFile(out), readFile(in));
    }
}

TEST(Eeprom, WritesEightBytePagesEachFollowedByPollingUntilAcknowledged)
{
    QTemporaryDir dir;
    // Ten bytes are one full page of eight and a remainder of two, the smallest case here that
    // shows both a page break and a short page.
    const QString in = dir.filePath("ten.bin");
    writeFile(in, pattern(10));
    ToolBus t;
    t.bus->clearTranscript();
    ASSERT_EQ(t.run({"eeprom", "write", "-y", "0x50", in}).code, 0);
    QStringList transfers;
    QStringList current;
    // Cuts the event list after each STOP, so that one entry is one whole transfer. Fourteen are
    // expected at least: a page, five refused polls and one answered poll, and the same seven
    // again for the second page.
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
    // The first acknowledged poll ends the wait. It carries no data, and the next page starts with
    // a transfer of its own.
    EXPECT_EQ(transfers[6], QStringLiteral("START / 0xA0 W ACK / STOP"));
    // The word address is 0x08, where the first page ended, and the data are pattern bytes 8 and
    // 9: 8 * 37 + 11 = 307, which is 0x133 and leaves 0x33.
    EXPECT_EQ(transfers[7], QStringLiteral("START / 0xA0 W ACK / 0x08 ACK / 0x33 ACK / 0x58 ACK / STOP"));
    EXPECT_EQ(eeprom(t).contents().left(10), pattern(10));
    // The short page must leave the rest of its cells alone. The check stops before 0x10, because
    // the default chip holds the text Brevatel from there.
    EXPECT_EQ(eeprom(t).contents().mid(10, 6), QByteArray(6, char(0xFF)));
}

TEST(Eeprom, AFileLargerThanTheMemoryIsRefusedBeforeAnythingIsWritten)
{
    // The first two files are one byte too long for the 256 cells. The third would fit the chip,
    // but --size lowers the limit to 128, which 129 bytes exceed.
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
        // Taken before the run, because the default chip is not blank and a partial write could
        // otherwise go unnoticed.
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
    // No one opens the other end of this FIFO, so a tool that simply opened it for reading would
    // hang the test instead of failing it.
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
        // Both actions take the image as input, so both must refuse it in the same words and
        // before any traffic on the bus.
        for (const char *action : {"write", "verify"}) {
            SCOPED_TRACE(qPrintable(c.path + QLatin1Char(' ') + QLatin1String(action)));
            ToolBus t;
            t.bus->clearTranscript();
            const ToolRun r = t.run({"eeprom", action, "-y", "0x50", c.path});
            EXPECT_EQ(r.code, 1);
            EXPECT_TRUE(r.err.contains(c.path)) << qPrintable(r.err);
            // The reason has to be the very end of the message, so nothing may be appended after
            // it.
            EXPECT_TRUE(r.err.endsWith(QString::fromUtf8(c.why) + QLatin1Char('\n'))) << qPrintable(r.err);
            EXPECT_EQ(t.bus->transcript(), QString());
        }
    }
}

TEST(Eeprom, VerifyNamesTheFirstDifference)
{
    QTemporaryDir dir;
    const QString in = dir.filePath("image.bin");
    // Rebuilds the default contents of the simulated chip, 0xFF with Brevatel at 0x10, so that the
    // byte changed below is the single difference. Cell 0x13 holds the v, 0x76, where the file has
    // X, 0x58.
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
    // Three bytes for address 0x40. The record's bytes add up to 0x109, and the checksum 0xF7
    // brings the low byte of the sum to zero.
    writeFile(in, ":03004000414243F7\r\n:00000001FF\r\n");
    ToolBus t;
    ASSERT_EQ(t.run({"eeprom", "write", "-y", "0x50", in}).code, 0);
    const QByteArray cells = eeprom(t).contents();
    EXPECT_EQ(cells.mid(0x40, 3), QByteArray("ABC"));
    // The cells below 0x40 have no byte in the file. Had the gap been filled with 0xFF or 0x00,
    // this text would be gone.
    EXPECT_EQ(cells.mid(0x10, 8), QByteArray("Brevatel"));
}

TEST(Eeprom, MalformedIntelHexIsRefused)
{
    // In turn: a wrong checksum in the second record, a record one byte shorter than its length
    // byte demands, a file that stops without an end record, and text that has no leading colon.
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
    // A dash in place of the file name prints a dump to standard output. 32 bytes make two rows,
    // and bytes such as 0xff appear as dots in the text column.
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
    // Without -y the write needs a confirmation. Where none can be had it counts as a usage error,
    // exit 2; an answer of n ends with exit 1. Neither run may touch the bus.
    EXPECT_EQ(t.run({"eeprom", "write", "0x50", in}).code, 2);
    EXPECT_EQ(t.run({"eeprom", "write", "0x50", in}, true, "n").code, 1);
    EXPECT_EQ(t.bus->transcript(), QString());
    const ToolRun r = t.run({"eeprom", "write", "-y", "0x50", dir.filePath("missing.bin")});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains("missing.bin")) << qPrintable(r.err);
}

} // namespace

namespace {

// The default bus with an EEPROM of this type at 0xA0 in the 24C02's place.
SimEeprom &useType(ToolBus &t, const char *type)
{
    // The old chip has to go first, since both use address 0xA0. Call this before the first run,
    // and use the returned reference for the new chip's cells.
    t.bus->detach(0xA0);
    return t.bus->attach<SimEeprom>(0xA0, *chips::findEepromType(type));
}

TEST(EepromTypes, EveryTypeWritesVerifiesAndReadsARangeAcrossItsBlocks)
{
    for (const chips::EepromType &type : chips::kEepromTypes) {
        SCOPED_TRACE(type.name);
        // A range across the middle, where the block bits change for the
        // types that have them (the 24C1024 and 24LC1025 at 64 KiB).
        const int length = std::min(type.size, 700);
        // For the 2048-byte type this is 1024 - 350 = 674, so the 700 bytes run across 0x400. A
        // type of 700 bytes or fewer is covered whole, from offset 0.
        const int offset = std::max(0, type.size / 2 - length / 2);
        QTemporaryDir dir;
        const bool hex = type.size > 0x10000 || type.size == 2048;
        const QString in = dir.filePath(hex ? "in.hex" : "in.bin");
        const QString out = dir.filePath(hex ? "out.hex" : "out.bin");
        const QByteArray bytes = pattern(length + 1).mid(1);
        // The hex file carries the real memory addresses, starting at offset, while the binary
        // file starts with the byte meant for offset. The tool must place both at the same cells.
        writeFile(in, hex ? intelHex(bytes, offset) : bytes);
        // The type is given in lower case to show that its spelling does not matter. The same
        // range goes to write, verify and read, so all three work on the same cells.
        const QStringList range{"--type", QString::fromLatin1(type.name).toLower(), "--offset",
                                QString::number(offset), "--length", QString::number(length)};

        ToolBus t;
        SimEeprom &rom = useType(t, type.name);
        ToolRun r = t.run(QStringList{"eeprom", "write", "-y", "0x50", in} + range);
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(rom.contents().mid(offset, length), bytes);
        // Nothing below the range may change. This would catch block bits that were dropped, which
        // would send the bytes to a lower block.
        EXPECT_EQ(rom.contents().left(offset), QByteArray(offset, char(0xFF)));
        EXPECT_EQ(t.run(QStringList{"eeprom", "verify", "0x50", in} + range).code, 0);
        r = t.run(QStringList{"eeprom", "read", "0x50", out} + range);
        ASSERT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(readFile(out), readFile(in));
    }
}

TEST(EepromTypes, IntelHexBeyond64KiBTakesExtendedLinearAddresses)
{
    const QByteArray bytes = pattern(20);
    // Four lines result: eight data bytes, the extended address, the remaining twelve bytes and
    // the end record.
    const QByteArray text = intelHex(bytes, 0xFFF8);
    // Eight bytes up to 0xFFFF, then the upper half 0x0001 and the rest.
    EXPECT_EQ(text.count('\n'), 4) << text.constData();
    EXPECT_TRUE(text.startsWith(":08FFF800")) << text.constData();
    EXPECT_TRUE(text.contains(":020000040001F9\r\n:0C000000")) << text.constData();
    QString error;
    const auto image = parseIntelHex(text, &error);
    ASSERT_TRUE(image) << qPrintable(error);
    // The parsed image is indexed from address 0, not from the first record, so it spans the empty
    // part as well. Cells without a byte in the file hold no value, as the check at 0xFFF7 shows.
    ASSERT_EQ(image->size(), size_t(0xFFF8 + 20));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ((*image)[size_t(0xFFF8 + i)], uint8_t(bytes[i])) << i;
    EXPECT_FALSE((*image)[0xFFF7]);
    // A record beyond the memory is named by its line.
    EXPECT_FALSE(parseIntelHex(text, &error, 0x10000));
    EXPECT_EQ(error, QStringLiteral("Zeile 3: ein Byte an 0x10000, die Datei ist größer als der Speicher (65536 Bytes)"));
}

TEST(EepromTypes, BadInputIsRefusedBeforeAnythingIsSent)
{
    QTemporaryDir dir;
    const QString beyond = dir.filePath("beyond.hex");
    writeFile(beyond, intelHex(pattern(4), 0x100));
    const QString low = dir.filePath("low.hex");
    writeFile(low, intelHex(pattern(4), 0x10));
    const QString big = dir.filePath("big.bin");
    writeFile(big, pattern(101));
    // Bad arguments end with exit 2, files that do not fit the range with exit 1. The limits
    // follow from the other options: at offset 200 a 256-byte chip leaves 56 bytes, at offset 156
    // it leaves 100. Addresses in a hex file are absolute, so --offset 0x80 does not move a byte
    // at 0x10 into range.
    const struct {
        QStringList args;
        int code;
        const char *error;
    } cases[] = {
        {{"read", "--type", "24C03", "0x50", "-"}, 2, "unbekannter EEPROM-Typ 24C03 (bekannt: 24C01, 24C02, 24C04,"},
        {{"read", "--type", "24c16", "0x51", "-"}, 2, "der 24C16 sitzt nicht an 0x51 (seine Anschlüsse erlauben 0x50)"},
        {{"read", "--type", "24C08", "0x52", "-"}, 2, "der 24C08 sitzt nicht an 0x52 (seine Anschlüsse erlauben 0x50, 0x54)"},
        {{"read", "--type", "24lc1025", "0x54", "-"}, 2, "der 24LC1025 sitzt nicht an 0x54"},
        {{"read", "-f", "--type", "24C16", "0x21", "-"}, 2, "0x21 hat Bits gesetzt, die beim 24C16 die Speicheradresse tragen"},
        {{"read", "--offset", "256", "0x50", "-"}, 2, "--offset muss beim 24C02 0 bis 255 sein: 256"},
        {{"read", "--offset", "200", "--length", "57", "0x50", "-"}, 2, "--length muss beim 24C02 1 bis 56 sein: 57"},
        {{"read", "--type", "24c256", "--size", "32769", "0x50", "-"}, 2, "--size muss beim 24C256 1 bis 32768 sein"},
        {{"read", "--size", "8", "--offset", "1", "0x50", "-"}, 2, "--size ist die Länge ab 0"},
        {{"write", "-y", "--page", "24", "0x50", big}, 2, "--page muss eine Zweierpotenz von 1 bis 256 sein: 24"},
        {{"write", "-y", "0x50", beyond}, 1, "beyond.hex: Zeile 1: ein Byte an 0x100, die Datei ist größer als der Speicher"},
        {{"write", "-y", "--offset", "0x80", "0x50", low}, 1, "low.hex hält ein Byte an 0x10, außerhalb von 0x80 bis 0xff"},
        {{"write", "-y", "--offset", "156", "0x50", big}, 1, "big.bin ist größer als der Speicher (100 Bytes)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        ToolBus t;
        const QByteArray before = eeprom(t).contents();
        t.bus->clearTranscript();
        const ToolRun r = t.run(QStringList{"eeprom"} + c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.error))) << qPrintable(r.err);
        EXPECT_EQ(t.bus->transcript(), QString());
        EXPECT_EQ(eeprom(t).contents(), before);
    }
}

TEST(EepromTypes, AChipThatStopsAnsweringNamesTheByteAndLeavesTheFile)
{
    QTemporaryDir dir;
    const QString out = dir.filePath("out.bin");
    // The old content proves that a failed read replaces nothing, even after a whole block has
    // arrived.
    writeFile(out, "before");
    {
        SCOPED_TRACE("a read: the 24C16 is gone at its second block");
        ToolBus t;
        useType(t, "24C16");
        // Its first block: the address, the word address, the read address
        // and 256 bytes; then the next block's address is not answered.
        t.bus->vanishAfter(0xA0, 1 + 1 + 1 + 256);
        const ToolRun r = t.run({"eeprom", "read", "--type", "24C16", "0x50", out});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x51 antwortet nicht: Adressbyte A2 nicht bestätigt; "
                                        "stehen geblieben bei Byte 0x0100\n"));
        EXPECT_EQ(readFile(out), QByteArray("before"));
    }
    {
        SCOPED_TRACE("a 24C02 read as a 24C16: its second block's address byte goes unanswered");
        ToolBus t;
        // The range 0xfa to 0x10d has six bytes in the first block, which the chip does deliver.
        // They must not be printed once the next block fails.
        const ToolRun r = t.run({"eeprom", "read", "--type", "24c16", "--offset", "0xfa", "--length", "20", "0x50", "-"});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x51 antwortet nicht: Adressbyte A2 nicht bestätigt; "
                                        "stehen geblieben bei Byte 0x0100\n"));
        EXPECT_EQ(r.out, QString());
    }
    {
        SCOPED_TRACE("a write: the write cycle of the second page never ends");
        ToolBus t;
        SimEeprom &rom = useType(t, "24C64");
        const QString in = dir.filePath("in.bin");
        writeFile(in, pattern(64));
        // A page here is 35 bytes on the bus: address, two word address bytes and 32 data bytes.
        // The 6 are the polls between the pages, five refused and one answered, and refused ones
        // count too. The chip thus goes right after the second page, and its polls stay
        // unanswered.
        t.bus->vanishAfter(0xA0, 35 + 6 + 35);
        const ToolRun r = t.run({"eeprom", "write", "-y", "--type", "24C64", "0x50", in});
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x50 (Adressbytes A0/A1) meldet sich nach dem Schreiben ab "
                                        "Byte 0x20 nicht zurück\n"));
        // Just the first page is checked, as the message promises nothing about the cells from
        // 0x20 on.
        EXPECT_EQ(rom.contents().left(32), pattern(32));
    }
}

} // namespace

namespace {
// brevatel-i2c --simulate=DESCRIPTION ARGS, a program of its own.
ToolRun onDescribedBus(const QString &description, const QStringList &args)
{
    // Each call builds a new bus, so cells can pass from one run to the next through the image
    // file alone. Clearing the prepared simulation leaves the choice of bus to the --simulate
    // option.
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

    // The failing verify also creates the image file: 256 bytes of the fill value, which the next
    // runs then load.
    ToolRun r = onDescribedBus(description, {"eeprom", "verify", "--size", "5", "0x50", hello});
    EXPECT_EQ(r.code, 1) << "a fresh chip holds 0x11";
    EXPECT_EQ(fileBytes(image), QByteArray(256, char(0x11)));
    r = onDescribedBus(description, {"eeprom", "write", "-y", "--size", "5", "0x50", hello});
    ASSERT_EQ(r.code, 0) << qPrintable(r.err);
    // Five bytes written and 251 left at the fill value. The fill= in the description must not
    // reset the cells when the next run loads the image.
    EXPECT_EQ(fileBytes(image), "Hallo" + QByteArray(251, char(0x11)));
    r = onDescribedBus(description, {"eeprom", "verify", "--size", "5", "0x50", hello});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    // The lock must go when a run ends, or the following run would be refused.
    EXPECT_FALSE(QFileInfo::exists(image + ".lock"));

    // While one program holds the image, a second is refused.
    const Simulation first = createSimulation(description);
    // This simulation has to stay alive until the run below is over, because it is what holds the
    // lock.
    ASSERT_TRUE(first.lines) << qPrintable(first.error);
    r = onDescribedBus(description, {"eeprom", "read", "0x50", "-"});
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(r.err.contains(QStringLiteral("Abbild %1 ist gesperrt: ein anderes Programm (PID ").arg(image)))
        << qPrintable(r.err);
}

// A read whose released bus showed a line held low after its stop names
// that line, never an empty message.
TEST(EepromMessages, ALineHeldAfterAReadIsNamed)
{
    // Built by hand with no unacknowledged byte, so the held line is the sole cause the text can
    // name. The result must equal the plain held-line text, with no stopping place added.
    chips::eeprom::MemoryOutcome o;
    o.outcome.heldLine = BusLine::Sda;
    o.stoppedAt = 0x40;
    EXPECT_EQ(memoryStopText(chips::eeprom::Eeprom{}, o, 0x40), heldLineText(BusLine::Sda));
}
