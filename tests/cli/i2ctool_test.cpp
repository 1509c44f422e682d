// brevatel-i2c's commands against the simulated bus: what they print, how
// they end, and what the chips received.

#include "bus/adapter.h"
#include "port/ports.h"
#include "cli/imagefile.h"
#include "cli/outcometext.h"
#include "sim/eeprom.h"
#include "readings/readings.h"
#include "sim/ioexpander.h"
#include "sim/simchip.h"
#include "support/progress.h"
#include "tests/cli/tooltesting.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// What detect prints for the simulated bus with its default chips, used by the in-process tests
// and by the run of the real program. Cells outside 0x08 to 0x77 are blank, so the first row
// starts at 08 and the last ends at 77. A probed address shows its own number if it answered and
// -- if not. Each cell ends in a space, which the exact comparisons need.
const QString kDefaultGrid = QStringLiteral(
    "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n"
    "00:                         -- -- -- -- -- -- -- -- \n"
    "10: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
    "20: 20 -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
    "30: -- -- -- -- -- -- -- -- 38 -- -- -- -- -- -- -- \n"
    "40: -- -- -- -- -- -- -- -- 48 -- -- -- -- -- -- 4f \n"
    "50: 50 -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
    "60: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"
    "70: -- -- -- -- -- -- -- --                         \n");

// Standard output must hold the grid and nothing else, and standard error must stay empty, so a
// script can read the output without filtering it.
TEST(Detect, GridOfTheDefaultBus)
{
    ToolBus t;
    const ToolRun r = t.run({"detect"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, kDefaultGrid);
    EXPECT_EQ(r.err, QString());
}

// Narrowed ranges keep the grid's shape: rows before the range are printed blank, and only
// addresses inside it get a number or dashes. With -a the range may go below 0x08, so row 00 is
// filled from its first cell. With -r the chips at 0x48, 0x4f and 0x50 must be found just as with
// the default probe.
TEST(Detect, RangesAndProbes)
{
    const struct {
        QStringList args;
        // Takes the chips off the bus before the run, so that dashes are expected even where the
        // default bus has a chip.
        bool emptyBus;
        const char *rows; // the grid without its header
    } cases[] = {
        {{"detect", "0x20", "0x2f"}, false,
         "00:                                                 \n"
         "10:                                                 \n"
         "20: 20 -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"},
        {{"detect", "-a", "0x00", "0x0f"}, false,
         "00: -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- -- \n"},
        {{"detect", "-r", "0x48", "0x50"}, false,
         "00:                                                 \n"
         "10:                                                 \n"
         "20:                                                 \n"
         "30:                                                 \n"
         "40:                         48 -- -- -- -- -- -- 4f \n"
         "50: 50                                              \n"},
        {{"detect", "0x08", "0x0f"}, true,
         "00:                         -- -- -- -- -- -- -- -- \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        // Each case gets a bus of its own, so detached chips or changed registers in one case
        // cannot reach the next.
        ToolBus t;
        if (c.emptyBus) {
            for (uint8_t a : t.bus->addresses())
                t.bus->detach(a);
        }
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        QStringList rows = r.out.split('\n');
        // Drops the column header, which the cases leave out.
        rows.removeFirst();
        // Rows after the range are printed too; compare those in the case.
        const QString expected = QString::fromUtf8(c.rows);
        EXPECT_EQ(rows.join('\n').left(expected.size()), expected);
    }
}

TEST(Detect, AnEmptyBusGivesDashesEverywhere)
{
    ToolBus t;
    for (uint8_t a : t.bus->addresses())
        t.bus->detach(a);
    const ToolRun r = t.run({"detect"});
    EXPECT_EQ(r.code, 0);
    QString expected = kDefaultGrid;
    // The pattern includes the spaces around the number, so it hits only the cell. In "20: 20 -- "
    // the row label is followed by a colon and stays, while " 20 " becomes " -- ".
    for (const char *found : {"20", "38", "48", "4f", "50"})
        expected.replace(QStringLiteral(" %1 ").arg(QLatin1String(found)), QStringLiteral(" -- "));
    EXPECT_EQ(r.out, expected);
}

// A write probe is an address byte with the write bit and no data: 0x20 goes out as 0x40 and is
// acknowledged, 0x21 as 0x42 and is not. Both are closed by a STOP, which gives the six last
// events compared here. Using the read bit instead would make a chip deliver a byte.
TEST(Detect, ProbesAreWriteProbesAsTheScanMakesThem)
{
    ToolBus t;
    t.bus->clearTranscript();
    ASSERT_EQ(t.run({"detect", "0x20", "0x21"}).code, 0);
    const QStringList events = t.bus->events();
    // The cable test and the stop that ends what it started, then the probes.
    EXPECT_EQ(events.mid(events.size() - 6).join('\n'),
              QStringLiteral("START\n0x40 W ACK\nSTOP\nSTART\n0x42 W NACK\nSTOP"));
}

// A file of these bytes in dir; its path.
QString writtenFile(const QTemporaryDir &dir, const char *name, const QByteArray &bytes)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    // A short write fails as well as a failed open. EXPECT rather than ASSERT, because
    // googletest's ASSERT macros return without a value and this function must return the path.
    // The file is flushed and closed when f is destroyed on return, before a caller hands the path
    // to the tool.
    EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size()) << qPrintable(path);
    return path;
}

// The definition file gives ranges of address bytes, not of 7-bit addresses. 0x20 has the bytes
// 40/41 and falls into 0x40 to 0x4F; 0x4f has 9E/9F and is the LM75. 0x48 has 90/91, outside both
// ranges, and so gets the name of the entry with -1, as do 0x38 and 0x50.
TEST(Detect, ListNamesEachChipAsTheSystemPageDoes)
{
    ToolBus t;
    QTemporaryDir dir;
    const QString defs = writtenFile(dir, "I2CDef.txt", "\"PCF8574 IO\",\"0x40\",\"0x4F\"\r\n\"LM75\",\"0x9E\",\"0x9F\"\r\n\"Unbekannt\",\"-1\",\"-1\"\r\n");
    // The callback points the tool at the temporary file, so the names expected below depend on
    // these three entries alone.
    const ToolRun r = t.run({"detect", "--list"}, [&](ToolIo &io) { io.definitionsFile = defs; });
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("0x20  40/41  PCF8574 IO\n"
                                    "0x38  70/71  Unbekannt\n"
                                    "0x48  90/91  Unbekannt\n"
                                    "0x4f  9E/9F  LM75\n"
                                    "0x50  A0/A1  Unbekannt\n"));
}

// A garbled I2CDef.txt names what could be read, says where it stopped and
// ends with 1.
TEST(Detect, ListFromAGarbledDefinitionFileEndsWithOne)
{
    ToolBus t;
    QTemporaryDir dir;
    const QString defs = writtenFile(dir, "I2CDef.txt", "\"PCF8574 IO\",\"0x40\",\"0x4F\"\r\n\"LM75\" \"x\",\"0x9E\",\"0x9F\"\r\n\"Unbekannt\",\"-1\",\"-1\"\r\n");
    const ToolRun r = t.run({"detect", "--list"}, [&](ToolIo &io) { io.definitionsFile = defs; });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "brevatel-i2c: Es trat der Fehler Nr. 2 beim Lesen von " + defs + " auf! (Zeile: 2)\n");
    // The list still comes out on standard output, while the error goes to standard error. Without
    // the -1 entry there is no "Unbekannt" to show, and 0x38 is expected under the one name that
    // was read.
    EXPECT_TRUE(r.out.startsWith(QStringLiteral("0x20  40/41  PCF8574 IO\n0x38  70/71  PCF8574 IO\n"))) << qPrintable(r.out);
}

// I2CDef.txt as a FIFO nobody writes into: refused unread, exit code 1.
TEST(Detect, ListRefusesADefinitionFileThatCannotBeRead)
{
    ToolBus t;
    QTemporaryDir dir;
    const QString defs = dir.filePath("I2CDef.txt");
    // Opening a FIFO for reading blocks until someone opens it for writing. A tool that simply
    // opened the file would hang here and never reach the checks below, so the refusal has to come
    // before any read.
    ASSERT_EQ(mkfifo(QFile::encodeName(defs).constData(), 0600), 0);
    const ToolRun r = t.run({"detect", "--list"}, [&](ToolIo &io) { io.definitionsFile = defs; });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "brevatel-i2c: " + defs + ": Dateizugriff verweigert\n");
    EXPECT_EQ(r.out, QString());
}

// The verdict goes to standard output and the reason for a bad cable to standard error. Both are
// checked separately, since a script may look at the first alone.
TEST(Cable, OkAndNotOk)
{
    ToolBus t;
    ToolRun r = t.run({"cable"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("Cable OK\n"));
    // The fault stays set on this bus, so it holds for the cable command and for the detect after
    // it.
    t.bus->setFault(BusFault::NoAdapter);
    r = t.run({"cable"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, QStringLiteral("Cable Not OK\n"));
    const QString finding = QStringLiteral("brevatel-i2c: Kabeltest: kein Eingang ändert sich, SDA und SCL bleiben "
                                           "low (Kurzschluss nach Masse oder keine Spannung an den "
                                           "Slave-Bausteinen)\n");
    EXPECT_EQ(r.err, finding);
    // Commands that use the bus test the cable first. With a dead adapter detect must end with the
    // same finding and not print a grid of dashes, which would look like a working bus without
    // chips.
    r = t.run({"detect"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, finding);
}

// Checks both ends of a command: the text printed and the exact traffic on the bus. A read with a
// register writes the pointer, then uses a repeated start, and the last byte read is answered with
// NACK to end the transfer. After a read comes one more write probe of the address; a plain write
// such as set has none.
TEST(Registers, GetSetDumpAndWhatTheChipsReceived)
{
    const struct {
        QStringList args;
        const char *out;
        // The expected traffic from the command's own first START on. A null pointer leaves the
        // traffic unchecked, as for dump, whose case is about the layout: eight values, padding up
        // to sixteen columns, then the text column.
        const char *transcript;
    } cases[] = {
        {{"get", "-y", "0x4f", "0"}, "0x16\n",
         "START\n0x9E W ACK\n0x00 ACK\nRESTART\n0x9F R ACK\nREAD 0x16 NACK\nSTOP\nSTART\n0x9E W ACK\nSTOP"},
        {{"get", "0x20"}, "0xed\n", "START\n0x41 R ACK\nREAD 0xED NACK\nSTOP\nSTART\n0x40 W ACK\nSTOP"},
        {{"get", "-y", "0x50", "0x11"}, "0x72\n",
         "START\n0xA0 W ACK\n0x11 ACK\nRESTART\n0xA1 R ACK\nREAD 0x72 NACK\nSTOP\nSTART\n0xA0 W ACK\nSTOP"},
        {{"set", "-y", "0x20", "0x5a"}, "", "START\n0x40 W ACK\n0x5A ACK\nSTOP"},
        {{"set", "-y", "0x50", "0x20", "1", "2", "0x03"}, "",
         "START\n0xA0 W ACK\n0x20 ACK\n0x01 ACK\n0x02 ACK\n0x03 ACK\nSTOP"},
        {{"dump", "-y", "0x50", "0x10", "0x17"}, 
         "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
         "10: 42 72 65 76 61 74 65 6c                            Brevatel        \n",
         nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        // Forgets what the bus recorded before the run, so the transcript holds this command's
        // traffic.
        t.bus->clearTranscript();
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, QString::fromUtf8(c.out));
        if (c.transcript) {
            EXPECT_EQ(afterBusCheck(t.bus->transcript()), QString::fromUtf8(c.transcript));
        }
    }
}

// Two registers make two pointer-and-read transfers and a single probe at the very end, not one
// probe for each register.
TEST(Registers, DumpReadsEachRegisterOnce)
{
    // A read may have side effects: no second read for a presence check,
    // only the probe of the address that makes the values count.
    ToolBus t;
    t.bus->clearTranscript();
    ASSERT_EQ(t.run({"dump", "-y", "0x4f", "0x00", "0x01"}).code, 0);
    EXPECT_EQ(afterBusCheck(t.bus->transcript()),
              QStringLiteral("START\n0x9E W ACK\n0x00 ACK\nRESTART\n0x9F R ACK\nREAD 0x16 NACK\nSTOP\n"
                             "START\n0x9E W ACK\n0x01 ACK\nRESTART\n0x9F R ACK\nREAD 0x00 NACK\nSTOP\n"
                             "START\n0x9E W ACK\nSTOP"));
}

// The progress line goes to standard error and only when that is a terminal. Otherwise logs and
// pipes would fill with carriage returns and escape sequences. Each piece of work therefore runs
// twice, once with a terminal and once without.
TEST(Progress, LongWorkShowsItsShareOnATerminalAndNothingOtherwise)
{
    const struct {
        QStringList args;
        const char *caption;
    } work[] = {
        {{"eeprom", "read", "0x50", "-"}, "Lese EEPROM"},
        {{"detect"}, "Suche Bausteine"},
    };
    for (const auto &w : work) {
        SCOPED_TRACE(qPrintable(w.args.join(' ')));
        for (const bool terminal : {true, false}) {
            ToolBus t;
            // A USB adapter's line calls: the work lasts seconds on the bus's clock.
            t.bus->setLatency(std::chrono::microseconds(500));
            // Progress is timed on the bus's simulated clock, the one the latency moves on. On the
            // real clock the run would be over too quickly for the line to appear.
            setProgressClock(t.clock);
            const ToolRun r = t.run(w.args, false, {}, terminal);
            // Taken back right after the run, because the setting outlives this ToolBus and would
            // otherwise time later runs on its clock.
            setProgressClock({});
            EXPECT_EQ(r.code, 0) << qPrintable(r.err);
            if (!terminal) {
                EXPECT_EQ(r.err, QString());
                continue;
            }
            const QString caption = QString::fromUtf8(w.caption);
            // The line starts with a carriage return and the caption, so each new share overwrites
            // the one before instead of adding a line.
            EXPECT_TRUE(r.err.startsWith(QStringLiteral("\r%1 … ").arg(caption))) << qPrintable(r.err);
            // The full share shown, then the line erased for what comes next.
            EXPECT_TRUE(r.err.endsWith(QStringLiteral("\r%1 … 100 %\r\x1b[K").arg(caption))) << qPrintable(r.err);
        }
    }
    // Work shorter than the delay shows nothing, terminal or not.
    ToolBus t;
    // The same EEPROM read as in the first case and also on a terminal, but with no latency set.
    // Only the time on the clock differs, so an empty standard error shows that the delay is what
    // kept the line away.
    setProgressClock(t.clock);
    const ToolRun r = t.run({"eeprom", "read", "0x50", "-"}, false, {}, true);
    setProgressClock({});
    EXPECT_EQ(r.err, QString());
}

// Looks into the chips themselves instead of the transcript. The command line takes 7-bit
// addresses, while chip() takes the write byte, which is twice as large: 0x20 is looked up as 0x40
// and 0x50 as 0xA0.
TEST(Registers, SetReachesTheChips)
{
    ToolBus t;
    ASSERT_EQ(t.run({"set", "-y", "0x20", "0x5a"}).code, 0);
    EXPECT_EQ(t.bus->chip<SimIoExpander>(0x40)->latch(), 0x5A);
    ASSERT_EQ(t.run({"set", "-y", "0x50", "0x20", "1", "2", "3"}).code, 0);
    // Lets the EEPROM's write cycle run out on the simulated clock before its cells are read.
    t.clock->advance(std::chrono::milliseconds(10));
    EXPECT_EQ(t.bus->chip<SimEeprom>(0xA0)->contents().mid(0x20, 3), QByteArray("\x01\x02\x03"));
}

// The messages name the byte that went unanswered, in the form it had on the wire. For 0x21 that
// is 43 when get reads straight away, but 42 when a register is given, because the pointer is
// written first. Messages and data bytes are counted from 1, so the second message of the
// transfer, r2@0x52, fails with A5 and is called "Nachricht 2".
TEST(Failures, WhatWasNotAcknowledgedIsNamedAndExitsWithOne)
{
    const struct {
        QStringList args;
        const char *err;
    } cases[] = {
        {{"get", "0x21"}, "brevatel-i2c: 0x21 antwortet nicht: Leseadressbyte 43 nicht bestätigt\n"},
        {{"get", "-y", "0x21", "5"}, "brevatel-i2c: 0x21 antwortet nicht: Adressbyte 42 nicht bestätigt\n"},
        {{"set", "-y", "0x22", "1"}, "brevatel-i2c: 0x22 antwortet nicht: Adressbyte 44 nicht bestätigt\n"},
        {{"dump", "-y", "0x51"}, "brevatel-i2c: 0x51 antwortet nicht: Adressbyte A2 nicht bestätigt\n"},
        {{"transfer", "-y", "w1@0x50", "0", "r2@0x52"},
         "brevatel-i2c: Nachricht 2: 0x52 antwortet nicht: Leseadressbyte A5 nicht bestätigt\n"},
        {{"eeprom", "read", "0x51", "-"}, "brevatel-i2c: 0x51 antwortet nicht: Adressbyte A2 nicht bestätigt\n"},
        // The LCD driver selected as subaddress 1 refuses the display byte.
        {{"set", "-y", "0x38", "0x61", "0x55"},
         "brevatel-i2c: 0x38 (Adressbytes 70/71): Datenbyte 2 (0x55) nicht bestätigt\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, QString::fromUtf8(c.err));
    }
}

TEST(Failures, AnEepromInItsWriteCycleAnswersNothing)
{
    ToolBus t;
    // The write cycle of the first write is still running: the EEPROM
    // acknowledges nothing, so the second write fails at its address.
    ASSERT_EQ(t.run({"set", "-y", "0x50", "0", "1"}).code, 0);
    // The same command as before, with no clock advance in between, so the only thing that can
    // make it fail is the running write cycle.
    const ToolRun r = t.run({"set", "-y", "0x50", "0", "1"});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x50 antwortet nicht: Adressbyte A0 nicht bestätigt\n"));
}

// r4 has no address and takes that of the message before it, 0x50, which shows as the read byte
// A1. Each read message prints a line of its own. The messages are joined by RESTART, and the only
// STOP comes at the end; a STOP in between would release the bus and break up the combined
// transfer.
TEST(Transfer, MessagesJoinedByRepeatedStarts)
{
    ToolBus t;
    t.bus->clearTranscript();
    const ToolRun r = t.run({"transfer", "-y", "w1@0x50", "0x10", "r4", "r2@0x4f"});
    EXPECT_EQ(r.code, 0) << qPrintable(r.err);
    EXPECT_EQ(r.out, QStringLiteral("0x42 0x72 0x65 0x76\n0x16 0x80\n"));
    EXPECT_EQ(afterBusCheck(t.bus->transcript()),
              QStringLiteral("START\n0xA0 W ACK\n0x10 ACK\nRESTART\n0xA1 R ACK\nREAD 0x42 ACK\nREAD 0x72 ACK\n"
                             "READ 0x65 ACK\nREAD 0x76 NACK\nRESTART\n0x9F R ACK\nREAD 0x16 ACK\nREAD 0x80 NACK\nSTOP"));
}

// A suffix fills the message from its last value: + counts up, - counts down. Of the nine bytes
// the first is the EEPROM's cell address and the other eight are data, so 0x10+ gives 10 to 17
// from cell 0x30 on, and 0xff- gives ff down to f8 from cell 0x28 on.
TEST(Transfer, DataSuffixesFillTheMessage)
{
    ToolBus t;
    ASSERT_EQ(t.run({"transfer", "-y", "w9@0x50", "0x30", "0x10+"}).code, 0);
    // Without this pause the EEPROM would still be in its write cycle and would not acknowledge
    // the second transfer.
    t.clock->advance(std::chrono::milliseconds(10));
    ASSERT_EQ(t.run({"transfer", "-y", "w9@0x50", "0x28", "0xff-"}).code, 0);
    t.clock->advance(std::chrono::milliseconds(10));
    const QByteArray cells = t.bus->chip<SimEeprom>(0xA0)->contents();
    EXPECT_EQ(cells.mid(0x30, 8), QByteArray::fromHex("1011121314151617"));
    EXPECT_EQ(cells.mid(0x28, 8), QByteArray::fromHex("fffefdfcfbfaf9f8"));
}

TEST(Transfer, SyntaxErrorsExitWithTwoAndTouchNothing)
{
    // In turn: no message at all, a first message without an address, an unknown direction, a
    // missing length, too few data bytes, a value over one byte, a word for a number, an address
    // above 0x77 without -a, and a data byte after a read message, which takes none.
    const QStringList bad[] = {
        {"transfer", "-y"},
        {"transfer", "-y", "r1"},
        {"transfer", "-y", "x1@0x50"},
        {"transfer", "-y", "w@0x50", "1"},
        {"transfer", "-y", "w2@0x50", "0x00"},
        {"transfer", "-y", "w1@0x50", "0x100"},
        {"transfer", "-y", "w1@0x50", "zwei"},
        {"transfer", "-y", "r1@0x78"},
        {"transfer", "-y", "r1@0x50", "0x00"},
    };
    for (const QStringList &args : bad) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        ToolBus t;
        t.bus->clearTranscript();
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, 2);
        EXPECT_TRUE(r.err.startsWith("brevatel-i2c: ")) << qPrintable(r.err);
        EXPECT_TRUE(r.err.contains("Aufruf: brevatel-i2c transfer")) << qPrintable(r.err);
        // The whole command line is checked before the bus is used. An empty transcript means that
        // not even the messages ahead of the wrong one were sent.
        EXPECT_EQ(t.bus->transcript(), QString());
    }
}

// The noun follows the number needed and the verb the number given, so the two vary independently:
// "1 Datenbyte, es sind 0", but "2 Datenbytes, es ist 1".
TEST(Transfer, MissingDataBytesAreCountedInGrammaticalGerman)
{
    const struct {
        QStringList args;
        const char *err;
    } cases[] = {
        {{"transfer", "-y", "w1@0x50"}, "brevatel-i2c: w1@0x50 braucht 1 Datenbyte, es sind 0\n"},
        {{"transfer", "-y", "w2@0x50", "0x00"}, "brevatel-i2c: w2@0x50 braucht 2 Datenbytes, es ist 1\n"},
        {{"transfer", "-y", "w3@0x50", "1", "2"}, "brevatel-i2c: w3@0x50 braucht 3 Datenbytes, es sind 2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 2);
        // Only the start is compared, because the usage line follows the message.
        EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << qPrintable(r.err);
    }
}

// Exit code 2 stands for a command line that was refused, as against 1 for a failure on the bus.
// Several cases sit just past a limit: 0x05 is below 0x08 without -a, 0x80 is too large even with
// -a, 0x58 is one past the EEPROM addresses, and 3601 is too long for --interval, which is also
// refused without --watch.
TEST(Usage, RefusedCommandLinesExitWithTwo)
{
    const QStringList bad[] = {
        {},
        {"bogus"},
        {"get"},
        {"get", "0x50", "1", "2"},
        {"get", "0x05"},
        {"get", "0x80", "-a"},
        {"get", "0x50", "0x100"},
        {"detect", "0x10"},
        {"detect", "0x30", "0x20"},
        {"get", "--bogus", "0x50"},
        {"eeprom", "erase", "0x50", "x.bin"},
        {"eeprom", "read", "0x50", "x.bin", "--size", "0"},
        {"get", "0x50", "--port", "/dev/null"},
        {"get", "0x50", "--com", "2"},
        {"get", "0x50", "--com", "0"},
        {"get", "0x50", "--com", "x"},
        // Each command takes its own options only, each once.
        {"get", "--watch", "0x20"},
        {"temp", "--size", "3", "--uref", "9", "0x4f"},
        {"cable", "--size", "5"},
        {"dump", "--list", "0x50"},
        {"--port", "A", "--port", "B", "get", "0x20"},
        {"--simulate", "get", "0x20"},
        {"get", "-v", "-v", "0x20"},
        {"-v", "get", "--verbose", "0x20"},
        {"temp", "0x4f", "--watch", "--watch"},
        {"temp", "0x4f", "--interval", "1"},
        {"temp", "0x4f", "--watch", "--interval", "0.05"},
        {"temp", "0x4f", "--watch", "--interval", "3601"},
        // An EEPROM's word address write would change another chip.
        {"eeprom", "read", "0x20", "x.bin"},
        {"eeprom", "read", "0x58", "-"},
    };
    for (const QStringList &args : bad) {
        SCOPED_TRACE(qPrintable(args.join(' ')));
        ToolBus t;
        const ToolRun r = t.run(args);
        EXPECT_EQ(r.code, 2);
        // Exactly two lines: the message and the usage it points to. A full help text here would
        // push the message out of sight.
        EXPECT_EQ(r.err.count('\n'), 2) << qPrintable(r.err);
        EXPECT_EQ(r.out, QString());
    }
}

// A refusal of what stands before the command points to the general usage,
// of what stands after it to the command's, wherever the bus option that
// it concerns was given first.
TEST(Usage, ARefusalPointsToTheUsageOfWhereItStands)
{
    const QString general = "Aufruf: brevatel-i2c [BUS-OPTIONEN] BEFEHL ... (--help zeigt alle)\n";
    const QString get = "Aufruf: brevatel-i2c get [-y] [-a] ADR [REG]\n";
    const struct {
        QStringList args;
        QString message;
        // Refers to one of the two strings above, which must therefore be declared before the
        // table and live as long as it does.
        const QString &usage;
    } cases[] = {
        {{"--port=", "get", "0x20"}, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0", general},
        {{"get", "0x20", "--port="}, "--port braucht ein Gerät, zum Beispiel /dev/ttyUSB0", get},
        {{"--simulate", "--port", "/dev/null", "get", "0x20"}, "--simulate und --port schließen einander aus", general},
        {{"--simulate", "get", "0x20", "--port", "/dev/null"}, "--simulate und --port schließen einander aus", get},
        {{"--com", "2", "get", "0x20", "--simulate"}, "--com und --simulate schließen einander aus", get},
        {{"--com", "2", "get", "0x20", "--port", "/dev/null"}, "--com und --port schließen einander aus", get},
        {{"-v", "get", "--verbose", "0x20"}, "--verbose ist zweimal angegeben", get},
        {{"--size", "3", "get", "0x20"}, "unbekannte Option: --size", general},
        {{"get", "0x20", "--version"}, "unbekannte Option: --version", get},
        {{"get", "0x20", "--com"}, "--com braucht eine Schnittstellennummer ab 1", get},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        // Here the cases bring their own --simulate, --port and --com. An option added by the test
        // would itself clash with them and change the message under test.
        t.simulate = false; // the bus options as given
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 2);
        // Compared as a whole, so neither a second message nor the other usage line can slip in.
        // With --simulate before the command and --port after it, the clash only arises at --port,
        // and so the usage of get is expected. --version is known before a command but an unknown
        // option after one.
        EXPECT_EQ(r.err, "brevatel-i2c: " + c.message + '\n' + c.usage);
    }
}

TEST(Usage, HelpVersionAndReservedAddressesWithA)
{
    ToolBus t;
    ToolRun r = t.run({"--help"});
    EXPECT_EQ(r.code, 0);
    // Each name is looked for at the start of a line with its two spaces of indent, so a mention
    // inside a sentence does not count as an entry in the list.
    for (const char *command : {"cable", "detect", "get", "set", "dump", "transfer", "eeprom", "temp", "adc", "dac",
                                "lcd", "io"})
        EXPECT_TRUE(r.out.contains(QStringLiteral("\n  %1").arg(QLatin1String(command)))) << command;
    // Without a bus option the bus is a real port, and the help says which.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Ohne Bus-Option läuft der Bus an COM1 (%1)")
                                   .arg(SystemPortMap::defaultDevice(1))))
        << qPrintable(r.out);
    r = t.run({"transfer", "--help"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("Aufruf: brevatel-i2c [BUS-OPTIONEN] transfer")) << qPrintable(r.out);
    r = t.run({"--version"});
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(r.out.startsWith("brevatel-i2c ")) << qPrintable(r.out);
    EXPECT_TRUE(r.out.contains("\nLizenz GPLv3+: GNU GPL Version 3 oder später")) << qPrintable(r.out);
    // The code tells the two outcomes apart: 2 would mean that 0x05 was refused as an address, 1
    // means that it was tried on the bus.
    r = t.run({"get", "-a", "0x05"});
    EXPECT_EQ(r.code, 1) << "allowed with -a, but nobody answers";
}

// Without a terminal there is nobody to ask, so the write is refused like a wrong command line,
// with 2. A question answered with no ends with 1. An empty answer counts as no, and both j and y
// count as yes.
TEST(Confirmation, WritesAskOnATerminalAndRefuseWithoutOne)
{
    const struct {
        bool terminal;
        const char *answer;
        int code;
        bool written;
    } cases[] = {
        {false, "", 2, false},
        {true, "n", 1, false},
        {true, "", 1, false},
        {true, "j", 0, true},
        {true, "y", 0, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.answer);
        ToolBus t;
        t.bus->clearTranscript();
        const ToolRun r = t.run({"set", "0x20", "0x00"}, c.terminal, QString::fromUtf8(c.answer));
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        // The expander's latch starts at 0xFF, so writing 0x00 leaves a visible difference;
        // writing 0xFF would look the same whether it happened or not.
        EXPECT_EQ(t.bus->chip<SimIoExpander>(0x40)->latch(), c.written ? 0x00 : 0xFF);
        if (!c.written) {
            // The question comes before any traffic. Someone who says no has not touched the bus
            // at all, not even for the cable test.
            EXPECT_EQ(t.bus->transcript(), QString());
        }
    }
    // Reading needs no question.
    ToolBus t;
    EXPECT_EQ(t.run({"get", "0x20"}).code, 0);
}

TEST(Chips, TemperatureAndIo)
{
    ToolBus t;
    ToolRun r = t.run({"temp", "0x4f"});
    EXPECT_EQ(r.code, 0);
    // The LM75 delivers 0x16 0x80: the first byte is 22 whole degrees, and the top bit of the
    // second adds a half.
    EXPECT_EQ(r.out, QStringLiteral("22.5\n"));
    r = t.run({"io", "-y", "0x20", "0x0f"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(t.bus->chip<SimIoExpander>(0x40)->latch(), 0x0F);
}

} // namespace

namespace {

// Values come out bare, without units, so scripts can use them. Reading the expander first writes
// 0xFF, because a PCF8574 pin can only be read as an input while its output is high. For adc five
// bytes are read and four printed: the PCF8591's first byte belongs to the conversion before, so
// 0x80 is dropped and A8 80 3D 14 become 168 128 61 20. For dac half the reference gives 128 and
// the full reference 255, and a decimal comma is read like a point.
TEST(Chips, ThePagesOperationsPrintPlainValues)
{
    const struct {
        QStringList args;
        const char *out;
        const char *transcript;
    } cases[] = {
        {{"temp", "0x4f"}, "22.5\n", "START\n0x9E W ACK\n0x00 ACK\nRESTART\n0x9F R ACK\nREAD 0x16 ACK\nREAD 0x80 NACK\nSTOP\n"
         "START\n0x9E W ACK\nSTOP"},
        {{"io", "-y", "0x20"}, "0xed\n", "START\n0x40 W ACK\n0xFF ACK\nSTOP\nSTART\n0x41 R ACK\nREAD 0xED NACK\nSTOP\n"
         "START\n0x40 W ACK\nSTOP"},
        {{"io", "-y", "0x20", "0x5a"}, "", "START\n0x40 W ACK\n0x5A ACK\nSTOP"},
        {{"adc", "0x48"}, "168 128 61 20\n",
         "START\n0x90 W ACK\n0x44 ACK\nSTOP\nSTART\n0x91 R ACK\nREAD 0x80 ACK\nREAD 0xA8 ACK\nREAD 0x80 ACK\n"
         "READ 0x3D ACK\nREAD 0x14 NACK\nSTOP\nSTART\n0x90 W ACK\nSTOP"},
        {{"dac", "-y", "0x48", "2.5"}, "128\n", "START\n0x90 W ACK\n0x44 ACK\n0x80 ACK\nSTOP"},
        {{"dac", "-y", "0x48", "1", "--uref", "2"}, "128\n", "START\n0x90 W ACK\n0x44 ACK\n0x80 ACK\nSTOP"},
        {{"dac", "-y", "0x48", "5"}, "255\n", "START\n0x90 W ACK\n0x44 ACK\n0xFF ACK\nSTOP"},
        {{"dac", "-y", "0x48", "2,5", "--uref", "5,0"}, "128\n", "START\n0x90 W ACK\n0x44 ACK\n0x80 ACK\nSTOP"},
        // -f: the EEPROM commands at any address, here the IO expander's,
        // whose outputs the word address 0 drives low.
        {{"eeprom", "read", "-f", "--size", "1", "0x20", "-"}, "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f    0123456789abcdef\n"
         "00: 00                                                 .               \n",
         "START\n0x40 W ACK\n0x00 ACK\nSTOP\nSTART\n0x41 R ACK\nREAD 0x00 NACK\nSTOP\nSTART\n0x40 W ACK\nSTOP"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        t.bus->clearTranscript();
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, QString::fromUtf8(c.out));
        EXPECT_EQ(afterBusCheck(t.bus->transcript()), QString::fromUtf8(c.transcript));
    }
}

// The chip is looked up by its write byte 0x70, twice 0x38. Comparing the complete received
// sequence also catches a byte too many or too few, which would shift the text on the display.
TEST(Chips, TheLcdShowsTheTextRightAligned)
{
    ToolBus t;
    ASSERT_EQ(t.run({"lcd", "-y", "0x38", "HALLO"}).code, 0);
    EXPECT_EQ(t.bus->chip(0x70)->received().toHex(' '),
              QByteArray("e0 c8 f0 00 00 00 00 00 00 00 b0 0d b8 8d 91 10 91 10 99 99 00 00"));
}

// Separates two kinds of failure. A value the chip cannot take ends with 2: above the reference,
// negative, not a number, a reference of zero, or a character the display lacks. A valid command
// to an address where no chip answers ends with 1.
TEST(Chips, RefusedValuesAndMissingChips)
{
    const struct {
        QStringList args;
        int code;
    } cases[] = {
        {{"dac", "-y", "0x48", "6"}, 2},
        {{"dac", "-y", "0x48", "-1"}, 2},
        {{"dac", "-y", "0x48", "zwei"}, 2},
        {{"dac", "-y", "0x48", "1", "--uref", "0"}, 2},
        {{"lcd", "-y", "0x38", QStringLiteral("\u0101")}, 2},
        {{"adc", "0x49"}, 1},
        {{"temp", "0x4e"}, 1},
        {{"lcd", "-y", "0x39", "A"}, 1},
        {{"dac", "0x48", "1"}, 2}, // no terminal, no -y
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        EXPECT_TRUE(r.err.startsWith("brevatel-i2c: ")) << qPrintable(r.err);
    }
}

TEST(Chips, TemperatureWatchedPrintsALineEachSecondUntilTold)
{
    ToolBus t;
    int seconds = 0;
    const ToolRun r = t.run({"temp", "0x4f", "--watch"}, [&](ToolIo &io) {
        // Stands in for the pause between readings, so the test takes no real time. Returning true
        // goes on and false ends the watch. It returns true, true, false, and since a reading is
        // printed before each pause, that makes three lines. Ending this way is no failure, hence
        // exit code 0.
        io.wait = [&](std::chrono::milliseconds) { return ++seconds < 3; };
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, QStringLiteral("22.5\n22.5\n22.5\n"));
}

// The expected text is built with the readings' own csvHeader() and csvLine(), so the tool's CSV
// cannot differ from theirs in columns or number format. The header must come once, followed by
// one line for each reading.
TEST(Chips, AWatchAsCsvPrintsTheWindowsColumnsEveryInterval)
{
    const struct {
        QStringList args;
        QString header;
        QString line; // one reading at the test's moment
    } cases[] = {
        {{"temp", "0x4f", "--watch", "--csv", "--interval", "0,5"}, readings::TemperatureReading::csvHeader(),
         readings::TemperatureReading{1766656800250, 22.5}.csvLine()},
        {{"adc", "0x48", "--watch", "--csv", "--interval", "2"}, readings::InputsReading::csvHeader(),
         readings::InputsReading{1766656800250, readings::InputCodes{168, 128, 61, 20}}.csvLine()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        std::vector<std::chrono::milliseconds> waits;
        const ToolRun r = t.run(c.args, [&](ToolIo &io) {
            // A fixed moment, since each line carries its time and could not be predicted on the
            // real clock.
            io.nowMsecs = [] { return qint64(1766656800250); };
            io.wait = [&](std::chrono::milliseconds interval) {
                // Records the pause asked for before deciding whether to go on. Three entries mean
                // three readings, and the last pause ends the watch.
                waits.push_back(interval);
                return waits.size() < 3;
            };
        });
        EXPECT_EQ(r.code, 0) << qPrintable(r.err);
        EXPECT_EQ(r.out, c.header + c.line + c.line + c.line);
        // The adc case asks for 2 seconds and the temp case for "0,5", which must become 500 ms; a
        // comma that was not understood would show up here.
        const auto interval = c.args.last() == "2" ? std::chrono::milliseconds(2000) : std::chrono::milliseconds(500);
        EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(3, interval));
    }
}

// Starts the built program as a process of its own, where the other tests here call the tool
// through ToolBus. With the display variables removed, a program that needed a graphical platform
// would fail to start on this environment.
TEST(Program, RunsWithoutADisplayAndPrintsTheGrid)
{
    QProcess p;
    QProcessEnvironment headless = QProcessEnvironment::systemEnvironment();
    headless.remove(QStringLiteral("DISPLAY"));
    headless.remove(QStringLiteral("WAYLAND_DISPLAY"));
    headless.remove(QStringLiteral("QT_QPA_PLATFORM"));
    p.setProcessEnvironment(headless);
    p.start(QStringLiteral(BREVATEL_I2C_PROGRAM), {"--simulate", "detect"});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    // Must equal the grid of the in-process test, so the program's own simulated bus carries the
    // same chips as the one in ToolBus.
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()), kDefaultGrid);
}

} // namespace

// Chip commands accept only the addresses their chip can have, unless -f is given. Commands that
// write before they read, if only a register pointer, need -y or a terminal to ask on, since that
// byte changes the outputs of a chip such as the expander. Each refusal must come before the bus
// is touched.
TEST(Addresses, ChipCommandsKeepToTheirKindAndPointersAreAsked)
{
    // Refused without a word on the bus (2), or let through (0).
    const struct {
        QStringList args;
        int code;
        // An empty text means the message is not compared, as in the cases that are let through.
        const char *err; // the start of the message
    } cases[] = {
        {{"temp", "0x20"}, 2, "brevatel-i2c: 0x20 ist keine LM75-Adresse (0x48 bis 0x4f); -f erzwingt sie\n"},
        {{"adc", "0x50"}, 2, "brevatel-i2c: 0x50 ist keine PCF8591-Adresse (0x48 bis 0x4f)"},
        {{"dac", "-y", "0x20", "1"}, 2, "brevatel-i2c: 0x20 ist keine PCF8591-Adresse"},
        {{"lcd", "-y", "0x3a", "AB"}, 2, "brevatel-i2c: 0x3a ist keine PCF8576-Adresse (0x38 bis 0x39)"},
        {{"io", "-y", "0x48"}, 2,
         "brevatel-i2c: 0x48 ist keine PCF8574-Adresse (0x20 bis 0x27 oder 0x38 bis 0x3f)"},
        {{"eeprom", "read", "0x4f", "-"}, 2, "brevatel-i2c: 0x4f ist keine EEPROM-Adresse (0x50 bis 0x57)"},
        // Where two kinds share a range, the command chosen stands.
        {{"adc", "0x48"}, 0, ""},
        {{"temp", "0x4f"}, 0, ""},
        {{"temp", "-f", "0x50"}, 0, ""},
        // Every command takes -y, as the Linux tools' scripts pass it.
        {{"detect", "-y", "0x20", "0x20"}, 0, ""},
        {{"cable", "-y"}, 0, ""},
        {{"get", "-y", "0x20", "0"}, 0, ""},
        // A pointer written before a read is asked for.
        {{"get", "0x20", "0"}, 2,
         "brevatel-i2c: Registerzeiger 0x00 an 0x20 (Adressbytes 40/41): schreibt auf den Bus, ohne Terminal nur mit -y\n"},
        {{"dump", "0x20"}, 2, "brevatel-i2c: Registerzeiger 0x00 bis 0xff an 0x20 (Adressbytes 40/41): schreibt"},
        {{"dump", "0x50", "0x10", "0x1f"}, 2, "brevatel-i2c: Registerzeiger 0x10 bis 0x1f an 0x50"},
        {{"io", "0x20"}, 2, "brevatel-i2c: Alle Pins von 0x20 (Adressbytes 40/41) werden losgelassen"},
        // A bus number where the Linux tools take one.
        {{"get", "1", "0x50"}, 2,
         "brevatel-i2c: keine Adresse von 0x08 bis 0x77 (mit -a 0x00 bis 0x7f): 1; eine Busnummer wie bei den "
         "Linux-I2C-Werkzeugen gibt es hier nicht: den Adapter wählen --port, --com und --simulate\n"},
        {{"detect", "-y", "1"}, 2, "brevatel-i2c: ERSTE und LETZTE gehören zusammen; eine Busnummer"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        t.bus->clearTranscript();
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, c.code) << qPrintable(r.err);
        if (*c.err) {
            EXPECT_TRUE(r.err.startsWith(QString::fromUtf8(c.err))) << qPrintable(r.err);
        }
        if (c.code == 2) {
            // Checked for refusals only; the commands let through do use the bus.
            EXPECT_EQ(t.bus->transcript(), QString());
        }
    }
    // On a terminal the question names the pointers; yes reads.
    ToolBus t;
    const ToolRun r = t.run({"get", "0x4f", "0"}, true, "j");
    EXPECT_EQ(r.code, 0);
    // The question goes to standard error, so standard output holds just the value and can still
    // be piped. Its capital N marks no as the answer to a bare Enter.
    EXPECT_EQ(r.err, QStringLiteral("Registerzeiger 0x00 an 0x4f (Adressbytes 9E/9F). Fortfahren? [j/N] "));
    EXPECT_EQ(r.out, QStringLiteral("0x16\n"));
}

// 0xFF is also a valid value, so the data alone cannot show that the chip is gone. Standard output
// must stay empty, even when some or all of the bytes were read correctly, because the tool cannot
// tell which ones were.
TEST(Failures, AChipThatVanishesInAReadGivesNoValues)
{
    // On the wire a vanished chip reads as 0xFF: after the read the address
    // is probed once before the values count.
    const struct {
        QStringList args;
        uint8_t addressByte;
        // Counts address and data bytes alike, to place the loss at different points. For temp the
        // four are 9E, 00, 9F and the first value byte, so the second value byte is already lost.
        // For dump sixteen covers four registers of four bytes each: all values are right, and
        // only the probe at the end can notice the loss.
        int bytes; // taken part in before it vanishes
    } cases[] = {
        {{"temp", "0x4f"}, 0x9E, 4},
        {{"adc", "0x48"}, 0x90, 5},
        {{"get", "0x20"}, 0x40, 2},
        {{"dump", "-y", "0x4f", "0", "3"}, 0x9E, 16},
        {{"eeprom", "read", "0x50", "-"}, 0xA0, 40},
        {{"io", "-y", "0x20"}, 0x40, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.args.join(' ')));
        ToolBus t;
        t.bus->vanishAfter(c.addressByte, c.bytes);
        const ToolRun r = t.run(c.args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.out, QString());
        EXPECT_TRUE(r.err.endsWith("antwortet nach dem Lesen nicht mehr: die gelesenen Werte gelten nicht\n"))
            << qPrintable(r.err);
    }
}

// A chip with registers 0 to 7 only: it refuses any other pointer.
class EightRegisters : public SimChip {
public:
    const char *partName() const override { return "ACHT"; }
    // The range spans all address bytes, so a test may attach the chip wherever the default bus
    // has room.
    uint8_t firstAddress() const override { return 0x00; }
    uint8_t lastAddress() const override { return 0xFE; }

protected:
    // Acknowledges its address both ways. A write start makes the next byte the pointer; a read
    // start leaves the pointer as it was, which is what lets a read after a repeated start see the
    // register just selected.
    bool onStart(bool read) override
    {
        m_pointerNext = !read;
        return true;
    }
    bool onWrite(uint8_t byte) override
    {
        // Bytes after the pointer are acknowledged and dropped, so the registers cannot be
        // changed.
        if (!m_pointerNext)
            return true;
        m_pointerNext = false;
        m_pointer = byte;
        // The return value is the acknowledge bit: pointers 0 to 7 are accepted, and from 8 on the
        // byte is refused, which makes the dump mark that register as not read.
        return byte < 8;
    }
    // The value shows which register was read: register 3 gives 0x13. The pointer does not move
    // on, so reading several bytes in one transfer repeats the same value.
    uint8_t onRead() override { return uint8_t(0x10 + m_pointer); }
    void onPowerOn() override {}

private:
    // True from a write start until the pointer byte has arrived.
    bool m_pointerNext = false;
    uint8_t m_pointer = 0;
};

TEST(Failures, ADumpWithRegistersNotReadPrintsThemAndEndsWithOne)
{
    ToolBus t;
    // Attached by its write byte 0x60, which is address 0x30 on the command line.
    t.bus->attach<EightRegisters>(0x60);
    const ToolRun r = t.run({"dump", "-y", "0x30", "0x00", "0x0f"});
    EXPECT_EQ(r.code, 1);
    // Single refused registers do not void the dump, unlike a chip that vanishes: the eight values
    // read are printed, the other eight appear as XX, and the exit code 1 tells that something is
    // missing. In the text column 0x10 to 0x17 are not printable and show as ?, the unread ones as
    // X.
    EXPECT_EQ(r.out, dumpHeader() + QStringLiteral("00: 10 11 12 13 14 15 16 17 XX XX XX XX XX XX XX XX    ????????XXXXXXXX\n"));
    EXPECT_EQ(r.err, QStringLiteral("brevatel-i2c: 0x30 (Adressbytes 60/61): 8 von 16 Registern nicht gelesen (XX)\n"));
}

// The write byte is the 7-bit address shifted left by one, and the read byte has the lowest bit
// set as well: 0x4f gives 9E and 9F. The cases include both ends, 0x00 and 0x7f, where a shift in
// a type too narrow or a wrong mask would show.
TEST(AddressType, ItsBytesItsTextAndItsRanges)
{
    const struct {
        uint8_t address;
        uint8_t write;
        uint8_t read;
        const char *text;
    } cases[] = {
        {0x00, 0x00, 0x01, "0x00 (Adressbytes 00/01)"},
        {0x20, 0x40, 0x41, "0x20 (Adressbytes 40/41)"},
        {0x4f, 0x9E, 0x9F, "0x4f (Adressbytes 9E/9F)"},
        {0x7f, 0xFE, 0xFF, "0x7f (Adressbytes FE/FF)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const chips::I2cAddress a{c.address};
        EXPECT_EQ(a.writeByte(), c.write);
        EXPECT_EQ(a.readByte(), c.read);
        // The way back drops the read bit, so both bytes must lead to the same address.
        EXPECT_EQ(chips::I2cAddress::ofByte(c.write), a);
        EXPECT_EQ(chips::I2cAddress::ofByte(c.read), a);
        EXPECT_EQ(chips::readAddress(c.write), c.read);
        EXPECT_EQ(addressText(a), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(rangesText(chips::kPcf8574Addresses), QStringLiteral("0x20 bis 0x27 oder 0x38 bis 0x3f"));
    // The neighbours just outside both ranges. 0x28 and 0x37 lie in the gap between them and would
    // be let through if the two were treated as one range from 0x20 to 0x3f.
    for (const uint8_t a : {0x1f, 0x28, 0x37, 0x40})
        EXPECT_FALSE(chips::anyHolds(chips::kPcf8574Addresses, chips::I2cAddress(a))) << int(a);
    // The first and last address of each range belong to it.
    for (const uint8_t a : {0x20, 0x27, 0x38, 0x3f})
        EXPECT_TRUE(chips::anyHolds(chips::kPcf8574Addresses, chips::I2cAddress(a))) << int(a);
}

// The adapter's wiring from --wiring: the cable test names a wiring other
// than the default, and the chips answer through it.
TEST(Wiring, TheOptionWiresTheBusAndTheCableTestNamesIt)
{
    ToolBus t;
    // Changes the simulated adapter and not the tool: DTR now works inverted. Run with the default
    // wiring, the tool drives SDA the wrong way round and its cable test must fail.
    t.bus->setWiring(*parseWiring(QStringLiteral("invert=dtr")));
    EXPECT_EQ(t.run({"cable"}).out, "Cable Not OK\n");
    const ToolRun cable = t.run({"--wiring", "invert=dtr", "cable"});
    EXPECT_EQ(cable.code, 0);
    // Only invert=dtr was given, but the text names the complete wiring, with the default lines
    // filled in for the rest.
    EXPECT_EQ(cable.out, "Cable OK (Verdrahtung: sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd,invert=dtr)\n");
    // A real register read through the inverted line, with --wiring given after the command this
    // time. The cable test alone would not show that data bits arrive the right way round.
    const ToolRun get = t.run({"get", "-y", "--wiring", "invert=dtr", "0x4f", "0"});
    EXPECT_EQ(get.code, 0) << get.err.toStdString();
    EXPECT_EQ(get.out, "0x16\n");

    // CTS is an input of a serial port and cannot drive SDA, so the option is refused as a wrong
    // command line, with 2.
    const ToolRun refused = t.run({"--wiring", "sda=cts", "cable"});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.startsWith("brevatel-i2c: --wiring: Verdrahtung nicht lesbar: sda=cts\n"))
        << refused.err.toStdString();
}
