// Long bus work as the user sees it: the start-up scan, the button scan and
// the EEPROM read on a simulated adapter behind a slow USB converter (0.5 ms a line call,
// spent on a manual clock, so no test waits on real time), against the same
// bus without latency, which shows nothing extra.

#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/progressviews.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "files/filehandling.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "support/progress.h"
#include "tests/app/busfakes.h"
#include "tests/common/scripteddialogs.h"

#include <QPlainTextEdit>
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
const QByteArray kDefinitionFile = "\"PCF8574 IO-Erweiterung\",\"64\",\"78\"\r\n"
                                   "\"PCF8576 LCD-Treiber\",\"0x70\",\"0x70\"\r\n"
                                   "\"PCF8591 AD/DA-Wandler\",\"144\",\"157\"\r\n"
                                   "\"LM75 Temperatursensor\",\"158\",\"159\"\r\n"
                                   "\"24C02 EEPROM\",\"160\",\"175\"\r\n"
                                   "\"unbekannter Baustein\",\"-1\",\"-1\"\r\n";
const QString kDefaultRows = QStringLiteral("1 | PCF8574 IO-Erweiterung | 64 | 40\n"
                                            "2 | PCF8576 LCD-Treiber | 112 | 70\n"
                                            "3 | PCF8591 AD/DA-Wandler | 144 | 90\n"
                                            "4 | LM75 Temperatursensor | 158 | 9E\n"
                                            "5 | 24C02 EEPROM | 160 | A0");

// Writes down, at every paint, the progress texts painted and whether the
// busy cursor was on; and every key press delivered, in the same order.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QString prefix = QStringLiteral("Suche Bausteine … ")) : m_prefix(std::move(prefix))
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            seen << QStringLiteral("key");
        } else if (event->type() == QEvent::Paint) {
            const auto *label = qobject_cast<QLabel *>(watched);
            if (label && label->text().startsWith(m_prefix)) {
                const QString where =
                    label->window()->objectName() == QLatin1String(kStartupProgressName) ? QStringLiteral("Fenster")
                                                                                          : QStringLiteral("SB1");
                const QCursor *cursor = QGuiApplication::overrideCursor();
                const bool busy = cursor && cursor->shape() == Qt::WaitCursor;
                seen << QStringLiteral("%1: %2%3").arg(where, label->text(), busy ? QString() : QStringLiteral(" (kein Sanduhr)"));
            }
        }
        return false;
    }
    QStringList seen;

private:
    QString m_prefix;
};

// The percentages in the progress texts seen, checked to rise to 100.
void expectRisingToHundred(const QStringList &seen, const QString &where)
{
    int last = -1;
    int count = 0;
    for (const QString &s : seen) {
        if (!s.startsWith(where + QLatin1Char(':')))
            continue;
        ++count;
        EXPECT_FALSE(s.endsWith(QStringLiteral("(kein Sanduhr)"))) << qPrintable(s);
        const QString number = s.section(QStringLiteral("… "), 1).section(QLatin1Char(' '), 0, 0);
        bool ok = false;
        const int percent = number.toInt(&ok);
        EXPECT_TRUE(ok) << qPrintable(s);
        EXPECT_GE(percent, last) << qPrintable(s);
        last = percent;
    }
    EXPECT_GT(count, 10) << "repainted every few probes";
    EXPECT_EQ(last, 100);
}

class SlowAdapter : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override
    {
        QFile file(dir.filePath(QStringLiteral("I2CDef.txt")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kDefinitionFile);
        file.close();
        bus = createDefaultBus(clock);
        bus->setRecording(false);
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus));
        setProgressClock(clock);
    }
    void TearDown() override
    {
        window.reset();
        setProgressClock(nullptr);
        resetProgramState();
    }

    void create() { window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/')); }
    void show()
    {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    QString rows() const { return systemRows(*window); }

    static bool progressWindowExists()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QLatin1String(kStartupProgressName))
                return true;
        }
        return false;
    }

    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimulatedBus> bus;
    std::unique_ptr<TFO_I2C> window;
};

TEST_F(SlowAdapter, StartUpScanShowsAProgressWindowThatClosesBeforeTheWindowShows)
{
    bus->setLatency(500us);
    PaintWatch watch;
    create();
    // About 12,000 line calls of 0.5 ms.
    EXPECT_GT(clock->now(), 5s);
    EXPECT_FALSE(progressWindowExists());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    expectRisingToHundred(watch.seen, QStringLiteral("Fenster"));
    // Nothing within the first 0.3 s: 13 probes of 23 ms each.
    ASSERT_FALSE(watch.seen.isEmpty());
    EXPECT_NE(watch.seen.first(), QStringLiteral("Fenster: Suche Bausteine … 0 %"));
    EXPECT_NE(watch.seen.first(), QStringLiteral("Fenster: Suche Bausteine … 4 %"));
    show();
    EXPECT_EQ(rows(), kDefaultRows);
    EXPECT_EQ(window->SB1->panelText(0), QStringLiteral("Anschluss gefunden!"));
    EXPECT_EQ(window->TS_System->SB_sys->panelText(0), QStringLiteral("Suche war erfolgreich!"));
}

TEST_F(SlowAdapter, ButtonScanShowsItsProgressInTheStatusLineAndHandlesNoInputMeanwhile)
{
    create();
    show();
    bus->setLatency(500us);
    PaintWatch watch;
    // A key press waiting in the queue when the scan starts.
    QCoreApplication::postEvent(window->TS_System->LV_Sys, new QKeyEvent(QEvent::KeyPress, Qt::Key_Down, {}));
    QPushButton *button = window->TS_System->PB_Lookfordevices;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());

    expectRisingToHundred(watch.seen, QStringLiteral("SB1"));
    EXPECT_FALSE(watch.seen.contains(QStringLiteral("key"))) << "not handled in the middle of the scan";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(progressWindowExists());
    EXPECT_EQ(rows(), kDefaultRows);
    EXPECT_EQ(window->SB1->panelText(0), QStringLiteral("Anschluss gefunden!"));
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.seen.last(), QStringLiteral("key")) << "handled after it";
}

TEST_F(SlowAdapter, EepromReadShowsItsProgressAndGivesTheSameContents)
{
    create();
    show();
    window->PC1->setCurrentWidget(window->TS_EEPROM);
    QPushButton *read = window->TS_EEPROM->PB_ReadEEProm;
    QTest::mouseClick(read, Qt::LeftButton, {}, read->rect().center());
    const QString fast = window->TS_EEPROM->ME_EEProm->toPlainText();
    ASSERT_TRUE(fast.contains(QStringLiteral("66 114 101 118 97 116 101 108"))) << "\"Brevatel\" at 0x10";

    bus->setLatency(500us);
    PaintWatch watch(QStringLiteral("Lese EEPROM … "));
    const auto before = clock->now();
    QTest::mouseClick(read, Qt::LeftButton, {}, read->rect().center());
    EXPECT_GT(clock->now() - before, 6s) << "about 13,000 line calls of 0.5 ms";
    expectRisingToHundred(watch.seen, QStringLiteral("SB1"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->TS_EEPROM->ME_EEProm->toPlainText(), fast);
    EXPECT_EQ(window->SB1->panelText(0), QStringLiteral("OK"));
}

TEST_F(SlowAdapter, WithoutLatencyNothingExtraIsShown)
{
    PaintWatch watch;
    create();
    EXPECT_FALSE(progressWindowExists());
    show();
    QPushButton *button = window->TS_System->PB_Lookfordevices;
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    PaintWatch eeprom(QStringLiteral("Lese EEPROM … "));
    QPushButton *read = window->TS_EEPROM->PB_ReadEEProm;
    QTest::mouseClick(read, Qt::LeftButton, {}, read->rect().center());
    QCoreApplication::processEvents();
    EXPECT_EQ(watch.seen, QStringList());
    EXPECT_EQ(eeprom.seen, QStringList());
    EXPECT_EQ(window->SB1->panelText(0), QStringLiteral("OK"));
    EXPECT_EQ(rows(), kDefaultRows);
}

} // namespace
