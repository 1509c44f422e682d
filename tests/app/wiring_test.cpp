// The adapter's wiring: its text, the one rule for where it comes from, and
// the whole start-up scan on a simulated adapter that inverts its lines.

#include "app/fo_i2c.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "bus/adapter.h"
#include "bus/i2cbus.h"
#include "files/privateprofile.h"
#include "port/ports.h"
#include "setup/adaptersetting.h"
#include "sim/busdescription.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "tests/app/busfakes.h"
#include "tests/common/scripteddialogs.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Each row gives a chip name with the first and last address it covers. The ranges do not overlap:
// PCF8591 stops at 0x9D so that 0x9E belongs to LM75 alone.
const char kDefinitions[] = "\"PCF8574\",\"0x40\",\"0x4F\"\r\n"
                            "\"PCF8576\",\"0x70\",\"0x73\"\r\n"
                            "\"PCF8591\",\"0x90\",\"0x9D\"\r\n"
                            "\"LM75\",\"0x9E\",\"0x9F\"\r\n"
                            "\"24C02\",\"0xA0\",\"0xAF\"\r\n";

// Turns a table or test text into a wiring. An unreadable text marks the test as failed but still
// yields the default wiring, so the caller runs on. EXPECT is needed here because the ASSERT
// macros only work in functions returning void.
AdapterWiring wiringOf(const char *text)
{
    const std::optional<AdapterWiring> wiring = parseWiring(QString::fromUtf8(text));
    EXPECT_TRUE(wiring) << text;
    return wiring.value_or(AdapterWiring{});
}

} // namespace

TEST(AdapterWiring, TextsReadAndWrite)
{
    // Keys left out keep their default, which is why "sda=rts" alone is refused: scl still sits on
    // RTS. Inverting a bus line by name covers both its driving and its sensing line, so
    // "invert=sda" is written as dtr+cts, while a name such as ri inverts that one line only.
    const struct {
        const char *text;
        const char *written; // null: refused
    } cases[] = {
        {"", "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd"},
        {"sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd", "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd"},
        {"invert=sda", "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd,invert=dtr+cts"},
        {"invert=sda+scl", "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd,invert=dtr+cts+rts+dcd"},
        {"SDA=RTS, SCL=DTR, sense-sda=dsr, sense-scl=ri, invert=ri",
         "sda=rts,scl=dtr,sense-sda=dsr,sense-scl=ri,invert=ri"},
        {"invert=none", "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd"},
        {"sda=cts", nullptr},             // an input cannot drive
        {"sense-sda=dtr", nullptr},       // an output cannot sense
        {"sda=rts", nullptr},             // both bus lines on RTS
        {"sense-scl=cts", nullptr},       // both sensed on CTS
        {"invert=dsr", nullptr},          // DSR carries nothing here
        {"clock=rts", nullptr},
        {"sda", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString error;
        const std::optional<AdapterWiring> wiring = parseWiring(QString::fromUtf8(c.text), &error);
        // A refusal must come with a reason. The continue keeps the empty optional from being
        // dereferenced below.
        if (!c.written) {
            EXPECT_FALSE(wiring);
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        // ASSERT ends the whole test, not just this row, because the next lines read through the
        // optional.
        ASSERT_TRUE(wiring) << error.toStdString();
        EXPECT_EQ(wiringText(*wiring), QString::fromUtf8(c.written));
        EXPECT_EQ(parseWiring(wiringText(*wiring)), wiring) << "the text reads back as the same wiring";
    }
    EXPECT_TRUE(AdapterWiring{}.isDefault());
    EXPECT_EQ(wiringNote(AdapterWiring{}), QString()) << "the default adds no word to any result";
    EXPECT_EQ(wiringNote(wiringOf("invert=sda")),
              QStringLiteral(" (Verdrahtung: sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd,invert=dtr+cts)"));
}

TEST(AdapterWiring, OptionThenStoredSectionThenDefault)
{
    using Source = WiringChoice::Source;
    // The problem column is true only where a stored text was needed and could not be read; with
    // an option given, the same bad text goes unreported. In "Wiring=invert=sda" the first equals
    // sign ends the key and the rest is the value.
    const struct {
        const char *name;
        const char *option;
        const char *ini; // QUORAN.ini's content; null: no file
        Source source;
        const char *wiring;
        bool problem;
    } cases[] = {
        {"nothing anywhere", "", nullptr, Source::Default, "", false},
        {"no [Adapter] section", "", "[COMCB]\r\nItemIndex=0\r\n", Source::Default, "", false},
        {"the stored section", "", "[Adapter]\r\nWiring=invert=sda\r\n", Source::Stored, "invert=sda", false},
        {"the option wins", "sda=rts,scl=dtr", "[Adapter]\r\nWiring=invert=sda\r\n", Source::Option,
         "sda=rts,scl=dtr", false},
        {"the option without a file", "invert=scl", nullptr, Source::Option, "invert=scl", false},
        {"an unreadable stored wiring", "", "[Adapter]\r\nWiring=sda=cts\r\n", Source::Default, "", true},
        {"the option over an unreadable one", "invert=sda", "[Adapter]\r\nWiring=sda=cts\r\n", Source::Option,
         "invert=sda", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("QUORAN.ini"));
        // The inner block matters: the QFile closes at its end, so the content is on disk before
        // TIniFile opens the path.
        if (c.ini) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.ini);
        }
        const WiringChoice choice = chooseWiring(QString::fromUtf8(c.option), TIniFile(path));
        EXPECT_EQ(choice.source, c.source);
        // An empty wiring column parses to the default, which is also what a refused stored wiring
        // must fall back to.
        EXPECT_EQ(choice.wiring, wiringOf(c.wiring));
        EXPECT_EQ(!choice.problem.isEmpty(), c.problem) << choice.problem.toStdString();
    }
}

// Runs the window against a simulated adapter whose real wiring is set by plug(), independently of
// what the program believes, which comes from the option or QUORAN.ini. Call plug() before
// start(), as the scan happens while the window is built. For a second run in one test, reset the
// window and then the program state first.
class InvertingAdapter : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override
    {
        writeProgramFile(dir, QStringLiteral("I2CDef.txt"), kDefinitions);
        writeProgramFile(dir, QStringLiteral("IOs.txt"), "");
    }
    void TearDown() override
    {
        // The window goes before the state it ran on is reset. Tests that already did this are
        // unaffected, since resetting an empty unique_ptr does nothing.
        window.reset();
        resetProgramState();
    }
    // The default simulated bus behind COM1, its adapter wired as given.
    void plug(const char *wiring)
    {
        // Every call builds a fresh bus, so a second run sees nothing left over from the first.
        // The port map gets its own share of it.
        bus = createDefaultBus(std::make_shared<ManualClock>());
        bus->setWiring(wiringOf(wiring));
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus));
    }
    void start(const QString &option = QString())
    {
        // An empty option counts as none given. Assigning over a live window would build the new
        // one before destroying the old.
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'), nullptr, option);
    }
    QString statusLine() const { return window->SB1->panelText(0); }
    // Reads the file from disk and gives an empty text if there is none. Settings are stored at
    // close, so reset the window before calling this.
    QString ini() const
    {
        QFile file(dir.filePath(QStringLiteral("QUORAN.ini")));
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()) : QString();
    }

    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    std::shared_ptr<SimulatedBus> bus;
    std::unique_ptr<TFO_I2C> window;
};

TEST_F(InvertingAdapter, TheStartUpScanFindsTheSameChipsWithTheMatchingSetting)
{
    plug("");
    start();
    const QString rows = systemRows(*window);
    ASSERT_EQ(statusLine(), QStringLiteral("Anschluss gefunden!"));
    // Without this check, two failed scans would compare as equal empty texts further down.
    ASSERT_FALSE(rows.isEmpty());
    window.reset();
    resetProgramState();
    EXPECT_FALSE(ini().contains(QStringLiteral("[Adapter]"))) << "a plain run writes no such section";

    const char *inverting = "invert=sda+scl";
    // No option is passed to start() in this run, so the matching wiring can only come from the
    // stored section.
    writeProgramFile(dir, QStringLiteral("QUORAN.ini"), "[Adapter]\r\nWiring=invert=sda+scl\r\n");
    plug(inverting);
    start();
    EXPECT_EQ(systemRows(*window), rows);
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden! (Verdrahtung: sda=dtr,scl=rts,sense-sda=cts,"
                                           "sense-scl=dcd,invert=dtr+cts+rts+dcd)"));
    EXPECT_EQ(dialogs->messages, QStringList());
}

// A line inverted both ways passes the loop-back test unseen, as the chips
// see every level the other way round; one inverted one way fails it.
TEST_F(InvertingAdapter, WithoutTheSettingNoChipIsFound)
{
    // Only the driving side is turned round: a high on DTR puts SDA low, and CTS reports that low
    // as it is, so the echo contradicts what was sent.
    plug("invert=dtr");
    start();
    EXPECT_EQ(statusLine(), QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen! SDA folgt DTR nicht "
                                           "(Leitung unterbrochen, falsch verdrahtet oder falsche Polarität)"));
    EXPECT_EQ(systemRows(*window), QString());
    window.reset();
    resetProgramState();

    // Here a driven high becomes low on the line and is sensed as high again, so only the missing
    // chips show the mismatch.
    plug("invert=sda+scl");
    start();
    EXPECT_EQ(systemRows(*window), QString());
}

TEST_F(InvertingAdapter, TheOptionWinsOverTheStoredSection)
{
    // The stored wiring is deliberately wrong for this adapter. Had it been used or merged in, the
    // note would name rts+dcd.
    writeProgramFile(dir, QStringLiteral("QUORAN.ini"), "[Adapter]\r\nWiring=invert=scl\r\n");
    plug("invert=sda");
    start(QStringLiteral("invert=sda"));
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden! (Verdrahtung: sda=dtr,scl=rts,sense-sda=cts,"
                                           "sense-scl=dcd,invert=dtr+cts)"));
}

TEST_F(InvertingAdapter, TheSystemPageChangesTheWiringAndItIsStoredAtClose)
{
    plug("invert=dtr");
    start();
    ASSERT_EQ(statusLine(), QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen! SDA folgt DTR nicht "
                                           "(Leitung unterbrochen, falsch verdrahtet oder falsche Polarität)"));

    // The answer has to be queued before the click, because the input dialog is opened and
    // answered within it.
    dialogs->inputAnswers = {QStringLiteral("sda=cts")};
    QTest::mouseClick(window->TS_System->PB_Wiring, Qt::LeftButton);
    ASSERT_EQ(dialogs->messages.size(), 1) << "a wiring that cannot be is refused with its reason";
    // A refused entry leaves the wiring in use untouched.
    EXPECT_TRUE(programBus.bus().adapter().wiring.isDefault());

    dialogs->inputAnswers = {QStringLiteral("invert=dtr")};
    QTest::mouseClick(window->TS_System->PB_Wiring, Qt::LeftButton);
    // The accepted wiring takes effect in the open window: cable test and chip rows are renewed
    // without another start().
    EXPECT_EQ(statusLine(), QStringLiteral("Anschluss gefunden! (Verdrahtung: sda=dtr,scl=rts,sense-sda=cts,"
                                           "sense-scl=dcd,invert=dtr)"));
    EXPECT_FALSE(systemRows(*window).isEmpty());
    window.reset();
    // The full wiring is stored, not the short text typed in. The closing line break in the
    // expected text rules out a longer list such as dtr+cts.
    EXPECT_TRUE(ini().contains(QStringLiteral("[Adapter]\r\nWiring=sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd,"
                                              "invert=dtr\r\n")))
        << ini().toStdString();
}
