// QUORAN.ini through a whole run: what Load_Config puts into the controls
// at start-up, what Save_Config leaves in the file at close, hand-edited
// content kept byte for byte, and a file that cannot be written.

#include "app/comcb.h"
#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "files/filehandling.h"
#include "pages/eeprompage.h"
#include "pages/pagewidgets.h"
#include "tests/app/busfakes.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/scripteddialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// The ten keys of a run with the design values, as the first close writes them.
const QByteArray kDesignFile = "[Configuration]\r\n"
                               "COMPort=1\r\n"
                               "[View]\r\n"
                               "Left=-4\r\n"
                               "Top=-4\r\n"
                               "Width=1032\r\n"
                               "Height=746\r\n"
                               "[ADDA]\r\n"
                               "AIConfig=0\r\n"
                               "AOut=0\r\n"
                               "UREF=5\r\n"
                               "UOUT=1\r\n"
                               "Autoincrement=0\r\n";

class Config : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    Config() : ports(programBus.bus(), nullptr)
    {
        write(QStringLiteral("I2CDef.txt"), "\"24C02 EEPROM\",\"160\",\"175\"\r\n");
        write(QStringLiteral("IOs.txt"), "\"1\",\"Taster\"\r\n");
    }
    ~Config() override
    {
        window.reset();
        IO_List.reset();
        IC_List.reset();
    }

    void write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void writeConfig(const QByteArray &bytes) { write(QStringLiteral("QUORAN.ini"), bytes); }
    QByteArray config() const
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(keine Datei)");
    }
    QString configPath() const { return dir.filePath(QStringLiteral("QUORAN.ini")); }

    // Start-up, without showing the window: the place is the window's own.
    void start() { window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/')); }
    void stop()
    {
        window->close();
        window.reset();
    }

    // What the ten keys' controls hold.
    QString controls() const
    {
        const ADDAPage *adda = window->TS_ADDA1;
        return QStringLiteral("COMPort %1 | %2,%3 %4x%5 | AIConfig %6 AOut %7 UREF %8 UOUT %9 Auto %10")
            .arg(window->TS_System->COMCB1->currentIndex() + 1)
            .arg(window->x())
            .arg(window->y())
            .arg(window->width())
            .arg(window->height())
            .arg(adda->RG_ainadda1->ItemIndex())
            .arg(int(adda->CB_AoutAdda1->isChecked()))
            .arg(adda->ED_UrefADDA1->text(), adda->ED_UoutADDA1->text())
            .arg(int(adda->CB_AutoIncADDA1->isChecked()));
    }

    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    FakePortScope ports;
    std::unique_ptr<TFO_I2C> window;
};

const QString kDesignControls =
    QStringLiteral("COMPort 1 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0");

TEST_F(Config, WithoutAFileTheDesignValuesAndTheFirstCloseCreatesIt)
{
    start();
    EXPECT_EQ(controls(), kDesignControls);
    EXPECT_EQ(window->configPath(), configPath());
    EXPECT_EQ(config(), "(keine Datei)");
    stop();
    EXPECT_EQ(config(), kDesignFile) << "the three sections with the ten keys in order";
    EXPECT_EQ(dialogs->messages, QStringList());
}

TEST_F(Config, ValuesReadAndWrittenBack)
{
    const struct {
        const char *file;
        const char *controls;
        const char *writtenBack; // the keys that differ from the design file
    } cases[] = {
        {"[Configuration]\nCOMPort=2\n", "COMPort 2 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0",
         "COMPort=2"},
        {"[Configuration]\nCOMPort=0\n", "COMPort 0 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0",
         "COMPort=0"},
        {"[Configuration]\nCOMPort=3\n", "COMPort 0 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0",
         "COMPort=0"},
        {"[Configuration]\nCOMPort=eins\n", "COMPort 1 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0",
         "COMPort=1"},
        {"[ADDA]\nAIConfig=9\n", "COMPort 1 | -4,-4 1032x746 | AIConfig 3 AOut 0 UREF 5 UOUT 1 Auto 0",
         "AIConfig=3"},
        {"[ADDA]\nAIConfig=-5\n", "COMPort 1 | -4,-4 1032x746 | AIConfig -1 AOut 0 UREF 5 UOUT 1 Auto 0",
         "AIConfig=-1"},
        {"[ADDA]\nAOut=2\nAutoincrement=$1\n",
         "COMPort 1 | -4,-4 1032x746 | AIConfig 0 AOut 1 UREF 5 UOUT 1 Auto 1", "AOut=1 Autoincrement=1"},
        {"[View]\nLeft=0x10\nTop=20\nWidth=800\nHeight=600\n",
         "COMPort 1 | 16,20 800x600 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0", "Left=16 Top=20 Width=800 Height=600"},
        {"[ADDA]\nUREF=2,5\nUOUT=0,75\n", "COMPort 1 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 2,5 UOUT 0,75 Auto 0",
         "UREF=2,5 UOUT=0,75"},
        // The field cleans what it is given, as it does what the user types.
        {"[ADDA]\nUREF=abc\n", "COMPort 1 | -4,-4 1032x746 | AIConfig 0 AOut 0 UREF 0 UOUT 1 Auto 0", "UREF=0"},
        // A place or size no window system can take is bounded.
        {"[View]\nLeft=-99999999\nWidth=99999999\nHeight=-3\n",
         "COMPort 1 | -32767,-4 8192x100 | AIConfig 0 AOut 0 UREF 5 UOUT 1 Auto 0", "Left=-32767 Width=8192 Height=100"},
    };
    for (const auto &c : cases) {
        QFile::remove(configPath());
        writeConfig(c.file);
        start();
        EXPECT_EQ(controls(), QString::fromLatin1(c.controls)) << c.file;
        stop();

        // Written back: the design file with the differing keys, in the
        // places the hand-written file gave them.
        const QByteArray after = config();
        for (const QByteArray &key : QByteArray(c.writtenBack).split(' '))
            EXPECT_TRUE(after.contains("\n" + key + "\n") || after.contains("\n" + key + "\r\n"))
                << c.file << "\n" << after.toStdString();
        EXPECT_EQ(after.count('='), 10) << after.toStdString();
    }
}

TEST_F(Config, HandEditedContentIsKeptByteForByte)
{
    const QByteArray edited = "; QUORAN.ini, von Hand\n"
                              "[view]\n"
                              "left = 100  \n"
                              "; Fenster oben links\n"
                              "\n"
                              "[Fremd]\n"
                              "Wert=M\xfcller\n"
                              "\n"
                              "[ADDA]\n"
                              "UREF=3\n";
    writeConfig(edited);
    start();
    EXPECT_EQ(controls().section(QLatin1Char('|'), 1, 1), QStringLiteral(" 100,-4 1032x746 "));
    window->move(-4, -4);
    stop();
    EXPECT_EQ(config().toStdString(), QByteArray("; QUORAN.ini, von Hand\n"
                                   "[view]\n"
                                   "left = -4  \n"
                                   "Top=-4\n"
                                   "Width=1032\n"
                                   "Height=746\n"
                                   "; Fenster oben links\n"
                                   "\n"
                                   "[Fremd]\n"
                                   "Wert=M\xfcller\n"
                                   "\n"
                                   "[ADDA]\n"
                                   "UREF=3\n"
                                   "AIConfig=0\n"
                                   "AOut=0\n"
                                   "UOUT=1\n"
                                   "Autoincrement=0\n"
                                   "[Configuration]\n"
                                   "COMPort=1\n").toStdString());
}

TEST_F(Config, TheUsersSettingsComeBackAfterARestart)
{
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->move(120, 80);
    window->resize(900, 640);
    window->TS_System->COMCB1->setCurrentIndex(1);
    ADDAPage *adda = window->TS_ADDA1;
    window->PC1->setCurrentWidget(adda);
    window->Enable_Pages(true);
    QTest::mouseClick(adda->RG_ainadda1->button(2), Qt::LeftButton);
    QTest::mouseClick(adda->CB_AoutAdda1, Qt::LeftButton);
    QTest::mouseClick(adda->CB_AutoIncADDA1, Qt::LeftButton);
    adda->ED_UrefADDA1->selectAll();
    QTest::keyClicks(adda->ED_UrefADDA1, QStringLiteral("4,5"));
    adda->ED_UoutADDA1->selectAll();
    QTest::keyClicks(adda->ED_UoutADDA1, QStringLiteral("2"));
    const QString chosen = controls();
    ASSERT_EQ(chosen.section(QLatin1Char('|'), 2), QStringLiteral(" AIConfig 2 AOut 1 UREF 4,5 UOUT 2 Auto 1"));
    stop();

    start();
    EXPECT_EQ(controls(), chosen);
    EXPECT_EQ(dialogs->messages, QStringList());
}

TEST_F(Config, ThePlotsSpansAreKeptOnceOneIsNotTheDefault)
{
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    TemperaturePage *temperature = window->TS_Temperature;
    window->PC1->setCurrentWidget(temperature);
    window->Enable_Pages(true);
    QComboBox *span = temperature->CB_TempHistorySpan;
    span->setFocus();
    QTest::keyClick(span, Qt::Key_Down);
    ASSERT_EQ(span->currentText(), QStringLiteral("1 Stunde"));
    stop();
    EXPECT_EQ(config(), kDesignFile + "[Plots]\r\nTemperatureSpan=3600\r\nADDASpan=600\r\n");

    start();
    EXPECT_EQ(window->TS_Temperature->CB_TempHistorySpan->currentText(), QStringLiteral("1 Stunde"));
    EXPECT_EQ(window->TS_ADDA1->CB_ADDAHistorySpan->currentText(), QStringLiteral("10 Minuten"));
    stop();

    // A value that is no span leaves the default, which is then kept.
    writeConfig("[Plots]\r\nADDASpan=42\r\n");
    start();
    EXPECT_EQ(window->TS_ADDA1->CB_ADDAHistorySpan->currentText(), QStringLiteral("10 Minuten"));
    stop();
    EXPECT_TRUE(config().startsWith("[Plots]\r\nADDASpan=600\r\n")) << config().toStdString();
}

TEST_F(Config, AFailedWriteKeepsTheOldFileAndShutDownEnds)
{
    // Room for the first key's change, not for all ten: one message, and
    // the file as it was, byte for byte.
    const QByteArray old = "[Configuration]\r\nCOMPort=2\r\n" + QByteArray(40, ';') + "\r\n";
    writeConfig(old);
    start();
    window->TS_System->COMCB1->setCurrentIndex(0);
    {
        FileSizeLimit limit(old.size() + 4);
        stop();
    }
    EXPECT_EQ(dialogs->messages,
              QStringList{QStringLiteral("In %1 kann nicht geschrieben werden").arg(configPath())});
    EXPECT_EQ(config(), old);
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*")}, QDir::Files | QDir::Hidden),
              (QStringList{"I2CDef.txt", "IOs.txt", "QUORAN.ini"}));
    EXPECT_FALSE(IC_List) << "the shut-down steps before it ran";
}

// The names that took the place of QUORAN.ini in the folder while it was
// watched: each is one replacement of the file, seen as a rename onto it.
class Renames {
public:
    explicit Renames(const QString &folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_MOVED_TO);
    }
    ~Renames() { ::close(m_fd); }
    Renames(const Renames &) = delete;
    Renames &operator=(const Renames &) = delete;

    QStringList onto()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(m_fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(at);
                names << QString::fromLocal8Bit(event->name);
                at += sizeof(inotify_event) + event->len;
            }
        return names;
    }

private:
    int m_fd;
};

TEST_F(Config, TheCloseReplacesTheFileOnceKeepingEveryForeignByte)
{
    // The twelve keys (the monitor's section is there from an earlier run)
    // among hand-written content in LF lines.
    const QByteArray edited = "; von Hand\n"
                              "[Fremd]\n"
                              "Wert = M\xfcller \n"
                              "\n"
                              "[Busmonitor]\n"
                              "Visible=0\n"
                              "[ADDA]\n"
                              "UREF=3\n";
    writeConfig(edited);
    start();
    Renames renames(dir.path());
    stop();
    EXPECT_EQ(renames.onto(), QStringList{"QUORAN.ini"});
    EXPECT_EQ(config().toStdString(), QByteArray("; von Hand\n"
                                                 "[Fremd]\n"
                                                 "Wert = M\xfcller \n"
                                                 "\n"
                                                 "[Busmonitor]\n"
                                                 "Visible=0\n"
                                                 "Height=260\n"
                                                 "[ADDA]\n"
                                                 "UREF=3\n"
                                                 "AIConfig=0\n"
                                                 "AOut=0\n"
                                                 "UOUT=1\n"
                                                 "Autoincrement=0\n"
                                                 "[Configuration]\n"
                                                 "COMPort=1\n"
                                                 "[View]\n"
                                                 "Left=-4\n"
                                                 "Top=-4\n"
                                                 "Width=1032\n"
                                                 "Height=746\n")
                                          .toStdString());
}

TEST_F(Config, APlainRunWritesTheTenKeysAlone)
{
    // Shown, the monitor not opened: nothing of the program's own sections.
    start();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    stop();
    const QByteArray written = config();
    EXPECT_EQ(written.count('['), 3) << written.toStdString();
    EXPECT_EQ(written.count('='), 10) << written.toStdString();
}

TEST_F(Config, AReadOnlyProgramFolder)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    writeConfig(kDesignFile);
    start();
    window->resize(640, 480);
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    stop();
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(dialogs->messages,
              QStringList{QStringLiteral("In %1 kann nicht geschrieben werden").arg(configPath())});
    EXPECT_EQ(config(), kDesignFile);
}

TEST_F(Config, TheEepromTypeIsWrittenOnceChosenAndComesBack)
{
    start();
    EXPECT_EQ(window->TS_EEPROM->CB_EEPROMType->currentText(), QStringLiteral("24C02"));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->Enable_Pages(true);
    window->PC1->setCurrentWidget(window->TS_EEPROM);
    QComboBox *type = window->TS_EEPROM->CB_EEPROMType;
    type->setFocus();
    while (type->currentText() != QLatin1String("24C1024"))
        QTest::keyClick(type, Qt::Key_Down);
    stop();
    EXPECT_EQ(config(), kDesignFile + "[EEPROM]\r\nType=24C1024\r\n");

    start();
    EXPECT_EQ(window->TS_EEPROM->CB_EEPROMType->currentText(), QStringLiteral("24C1024"));
    EXPECT_EQ(dialogs->messages, QStringList());
}


} // namespace
