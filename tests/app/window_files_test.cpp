// The window's three files (QUORAN.ini at the close, IOs.txt from "Datei",
// "Speichern", the EEPROM memo from "Speichern" on its page) against the
// targets a user's machine may give them: a full disk, a folder, a FIFO
// nobody reads, a link and a dangling link. A failure is one message naming
// the file and leaves the old file byte for byte and no temporary file; a
// link stays a link and the file it names is written.

#include "app/fo_i2c.h"
#include "port/ports.h"
#include "files/filehandling.h"
#include "pages/eeprompage.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "tests/app/busfakes.h"
#include "tests/chips/manualpollclock.h"
#include "tests/common/filebytes.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

enum class Writer { Config, IoFile, Memo };
enum class Target { FullDisk, Folder, Fifo, Link, DanglingLink };

struct WriterCase {
    const char *name;
    Writer writer;
    const char *file;
};
const WriterCase kWriters[] = {
    {"QUORAN_ini", Writer::Config, "QUORAN.ini"},
    {"IOs_txt", Writer::IoFile, "IOs.txt"},
    {"EEPROM_memo", Writer::Memo, "inhalt.txt"},
};

struct TargetCase {
    const char *name;
    Target target;
};
const TargetCase kTargets[] = {
    {"full_disk", Target::FullDisk}, {"folder", Target::Folder},         {"FIFO", Target::Fifo},
    {"link", Target::Link},          {"dangling_link", Target::DanglingLink},
};

class WindowFiles : public ::testing::TestWithParam<std::tuple<WriterCase, TargetCase>> {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override { programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus)); }
    void TearDown() override
    {
        window.reset();
        resetProgramState();
    }

    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // What the writer writes, into what the program folder holds.
    void write(Writer writer, const QString &path)
    {
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        dialogs->messages.clear(); // what the start-up said of IOs.txt
        dialogs->details.clear();
        switch (writer) {
        case Writer::Config:
            window->resize(640, 480);
            window.reset();
            break;
        case Writer::IoFile:
            window->MI_Save->trigger();
            break;
        case Writer::Memo:
            window->TS_EEPROM->ME_EEProm->setPlainText(QString(200, QLatin1Char('7')));
            dialogs->saveAnswers.push_back(path);
            QTest::mouseClick(window->TS_EEPROM->PB_SaveContentsOfEEPROM, Qt::LeftButton);
            break;
        }
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    ManualPollClockScope pollClock{programBus.bus(), clock};
    ScriptedDialogsScope dialogs;
    std::unique_ptr<TFO_I2C> window;
    const QByteArray old = "[Alt]\r\n\"1\",\"alt\"\r\n";
};

TEST_P(WindowFiles, NoOldFileIsLostAndNoFailureGoesUnsaid)
{
    const auto &[w, t] = GetParam();
    const QString leaf = QLatin1String(w.file);
    const QString path = dir.filePath(leaf);
    writeProgramFile(dir, QStringLiteral("I2CDef.txt"), "\"PCF8574\",\"64\",\"78\"\r\n");
    if (w.writer != Writer::IoFile)
        writeProgramFile(dir, QStringLiteral("IOs.txt"), "\"1\",\"Taster\"\r\n");
    // The folder afterwards: what was there and the names given.
    const QStringList before = entries();
    auto with = [&before](const QStringList &names) {
        QStringList all = before + names;
        all.sort(Qt::CaseInsensitive);
        return all;
    };
    // QUORAN.ini keeps what it holds and must be read first, so no target
    // that is no regular file can take it; the others are refused only
    // where they cannot be opened for writing.
    const QString cannotWrite = "In " + path + " kann nicht geschrieben werden";
    const QString refused = w.writer == Writer::Config ? cannotWrite : "Datei " + path + " kann nicht erstellt werden";
    // The message box keeps the sentence; what the system said of a file
    // that a user action writes is its detail text.
    auto because = [&w](int error) {
        return w.writer == Writer::Config ? QStringList() : QStringList{QString::fromLocal8Bit(std::strerror(error))};
    };

    switch (t.target) {
    case Target::FullDisk: {
        writeProgramFile(dir, leaf, old);
        {
            FileSizeLimit limit(old.size() + 4);
            write(w.writer, path);
        }
        EXPECT_EQ(dialogs->messages, QStringList{cannotWrite});
        EXPECT_EQ(dialogs->details, because(EFBIG));
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_EQ(entries(), with({leaf}));
        break;
    }
    case Target::Folder:
        ASSERT_TRUE(QDir(dir.path()).mkdir(leaf));
        write(w.writer, path);
        EXPECT_EQ(dialogs->messages, QStringList{refused});
        EXPECT_EQ(dialogs->details, because(EISDIR));
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(entries(), with({leaf}));
        break;
    case Target::Fifo: {
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        write(w.writer, path);
        EXPECT_EQ(dialogs->messages, QStringList{refused});
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
        EXPECT_EQ(entries(), with({leaf}));
        break;
    }
    case Target::Link:
    case Target::DanglingLink: {
        const QString named = dir.filePath(QStringLiteral("named"));
        if (t.target == Target::Link)
            writeProgramFile(dir, QStringLiteral("named"), old);
        ASSERT_TRUE(QFile::link(named, path));
        write(w.writer, path);
        EXPECT_EQ(dialogs->messages, QStringList());
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        EXPECT_NE(fileBytes(named), old);
        EXPECT_NE(fileBytes(named), "(keine Datei)");
        EXPECT_EQ(entries(), with({leaf, "named"}));
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(WritersAndTargets, WindowFiles,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kTargets)),
                         [](const auto &info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// IOs.txt that the start could not read to its end is never replaced by the
// records read before the fault: "Speichern" refuses, naming file and line.
class IoFileReadInPart : public WindowFiles {};

TEST_F(IoFileReadInPart, SavingRefusesAndKeepsTheFile)
{
    const struct {
        const char *name;
        QByteArray content;
        const char *message; // what "Speichern" says, %1 the file
    } cases[] = {
        {"a first field that is no number", "\"1\",\"Taster\"\r\n\"zwei\",\"Lampe\",\"Ausgang\"\r\n\"3\",\"Motor\"\r\n",
         "%1 wurde nur bis zur Zeile 2 gelesen und wird nicht überschrieben, damit die Zeilen danach erhalten bleiben"},
        {"a quote left open", "\"1\",\"Taster\r\n\"2\",\"Lampe\"\r\n",
         "%1 wurde nur bis zur Zeile 1 gelesen und wird nicht überschrieben, damit die Zeilen danach erhalten bleiben"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QStringLiteral("IOs.txt"));
        writeProgramFile(dir, QStringLiteral("IOs.txt"), c.content);
        write(Writer::IoFile, path);
        EXPECT_EQ(dialogs->messages, QStringList{QString::fromUtf8(c.message).arg(path)});
        EXPECT_EQ(fileBytes(path), c.content);
        window.reset();
        resetProgramState();
    }
}
} // namespace
