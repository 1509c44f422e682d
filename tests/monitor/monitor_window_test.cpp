// The bus monitor in the real window on the default simulated adapter, as a
// user meets it: the start-up scan's probes, a page's button, a missing chip
// in red, the filters and "Leeren", switching it with Ctrl+M and keeping that
// in QUORAN.ini, nothing recorded while hidden, rows during long work, and
// the saved trace and text.

#include "app/fo_i2c.h"
#include "app/pagecontrol.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "port/ports.h"
#include "capture/recordexport.h"
#include "capture/transferlog.h"
#include "monitor/busmonitor.h"
#include "monitor/waveformview.h"
#include "pages/iopage.h"
#include "pages/temperaturepage.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "support/progress.h"
#include "tests/app/busfakes.h"
#include "tests/chips/manualpollclock.h"
#include "tests/common/filebytes.h"
#include "tests/common/scripteddialogs.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QStatusBar>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QByteArray kDefinitionFile = "\"PCF8574 IO-Erweiterung\",\"64\",\"78\"\r\n"
                                   "\"PCF8576 LCD-Treiber\",\"0x70\",\"0x70\"\r\n"
                                   "\"PCF8591 AD/DA-Wandler\",\"144\",\"157\"\r\n"
                                   "\"LM75 Temperatursensor\",\"158\",\"159\"\r\n"
                                   "\"24C02 EEPROM\",\"160\",\"175\"\r\n"
                                   "\"unbekannter Baustein\",\"-1\",\"-1\"\r\n";
const QByteArray kShownMonitor = "[Busmonitor]\r\nVisible=1\r\nHeight=300\r\n";
const QString kTemperatureRead = QStringLiteral("9E LM75 Temperatursensor | Schreiben, Lesen | 9E 00 Sr 9F 16 80 | "
                                                "A  A     A  A  N | OK");

class MonitorInTheWindow : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void SetUp() override
    {
        bus->setRecording(true);
        programBus.bus().setPorts(std::make_unique<SinglePortMap>(bus));
        writeProgramFile(dir, QStringLiteral("I2CDef.txt"), kDefinitionFile);
        writeProgramFile(dir, QStringLiteral("IOs.txt"), "\"1\",\"Taster\"\r\n");
    }
    // Whether the monitor sits on the bus port's line path.
    bool observed() { return programBus.bus().lineObserver() != nullptr; }
    void TearDown() override
    {
        window.reset();
        setProgressClock(nullptr);
        resetProgramState();
    }

    void start(const QByteArray &ini = kShownMonitor)
    {
        if (!ini.isNull())
            writeProgramFile(dir, QStringLiteral("QUORAN.ini"), ini);
        restart();
    }
    void restart()
    {
        window.reset();
        IO_List.reset();
        IC_List.reset();
        window = std::make_unique<TFO_I2C>(programBus.bus(), dir.path() + QLatin1Char('/'));
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        monitor = window->DW_Busmonitor;
        monitor->refresh();
    }

    // What the refresh timer does at its tick.
    void tick() { monitor->refresh(); }

    QTableView *list() const { return monitor->LV_Transfers; }
    // The rows shown, columns from the address on, joined by " | ".
    QStringList rows() const
    {
        QStringList texts;
        const QAbstractItemModel *m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            QStringList cells;
            for (int c = TransferModel::Address; c < TransferModel::ColumnCount; ++c)
                cells << m->index(r, c).data().toString();
            texts << cells.join(QStringLiteral(" | "));
        }
        return texts;
    }
    bool rowIsRed(int row) const
    {
        const QColor c = list()->model()->index(row, 0).data(Qt::BackgroundRole).value<QBrush>().color();
        return c.isValid() && c.red() > 200 && c.green() < 220 && c.blue() < 220;
    }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
    void readTemperature()
    {
        window->PC1->setCurrentWidget(window->TS_Temperature);
        click(window->TS_Temperature->PB_ReadTemp);
        tick();
    }
    void selectRow(int row)
    {
        list()->scrollTo(list()->model()->index(row, 0));
        const QRect cell = list()->visualRect(list()->model()->index(row, 1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    ManualPollClockScope pollClock{programBus.bus(), clock};
    ScriptedDialogsScope dialogs;
    std::unique_ptr<TFO_I2C> window;
    TBusMonitor *monitor = nullptr;
};

TEST_F(MonitorInTheWindow, AfterStartUpTheScansProbesAreListedWithTheFoundChipsAcknowledged)
{
    start();
    ASSERT_TRUE(monitor->isVisible());
    const QStringList shown = rows();
    // The cable test's start and stop, then one row per probe.
    ASSERT_EQ(shown.size(), 257);
    // The cable test leaves SDA low, so the first probe begins with a
    // repeated start.
    EXPECT_EQ(shown[1], "00 unbekannter Baustein | Schreiben | Sr 00 |    N | Adresse 00 nicht bestätigt");
    const struct {
        int address;
        const char *row;
    } found[] = {
        {0x40, "40 PCF8574 IO-Erweiterung | Schreiben | 40 | A | OK"},
        {0x70, "70 PCF8576 LCD-Treiber | Schreiben | 70 | A | OK"},
        {0x90, "90 PCF8591 AD/DA-Wandler | Schreiben | 90 | A | OK"},
        {0x9E, "9E LM75 Temperatursensor | Schreiben | 9E | A | OK"},
        {0xA1, "A1 24C02 EEPROM | Lesen | A1 FF | A  N | OK"},
    };
    for (const auto &f : found) {
        EXPECT_EQ(shown[1 + f.address], QString::fromUtf8(f.row));
        EXPECT_FALSE(rowIsRed(1 + f.address)) << f.address;
    }
    EXPECT_TRUE(rowIsRed(1 + 0x42));
    EXPECT_FALSE(rowIsRed(0)) << "the cable test";
}

TEST_F(MonitorInTheWindow, APagesButtonAddsItsTransferWithTheBytesTheChipReceived)
{
    start();
    bus->clearTranscript();
    readTemperature();
    EXPECT_EQ(rows().size(), 258);
    EXPECT_EQ(rows().last(), kTemperatureRead);
    // The same bytes the simulated sensor saw on its wires.
    const RecordedTransfer *t = monitor->transfers()->transfer(257);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(transferLogLine(t->events), bus->events().join(QStringLiteral(" / ")));

    // With no row chosen the waveform follows the newest transfer; chosen,
    // it shows that row's: the decoded labels over the bits.
    EXPECT_EQ(monitor->WF_Busmonitor->input().events.size(), t->events.size());
    selectRow(0);
    EXPECT_EQ(monitor->WF_Busmonitor->input().events.size(), 2u) << "the cable test's start and stop";
    selectRow(257);
    const WaveformInput shown = monitor->WF_Busmonitor->input();
    ASSERT_EQ(shown.events.size(), t->events.size());
    QStringList labels;
    for (const WaveLabel &l : waveformGeometry(shown).labels)
        if (l.kind != WaveLabel::Kind::Bit)
            labels << l.text;
    EXPECT_EQ(labels.join(QLatin1Char(' ')), "S 9E W A 00 A Sr 9F R A 16 A 80 N P");
    EXPECT_TRUE(monitor->LB_MonitorFrequency->text().startsWith(QStringLiteral("SCL "))) << monitor->LB_MonitorFrequency->text().toStdString();
}

TEST_F(MonitorInTheWindow, TheWheelZoomsAroundThePointerAndDraggingPans)
{
    start();
    readTemperature();
    selectRow(257);
    WaveformView *wave = monitor->WF_Busmonitor;
    const WaveformInput whole = wave->input();
    const double width = whole.width;
    const QPointF at(wave->width() - width - 4 + width / 4, 60); // a quarter into the traces
    const auto timeAt = [&](const WaveformInput &in) {
        return double(in.from.count()) + 0.25 * double((in.to - in.from).count());
    };

    QWheelEvent in(at, wave->mapToGlobal(at), {}, {0, 240}, Qt::NoButton, {}, Qt::NoScrollPhase, false);
    QApplication::sendEvent(wave, &in);
    const WaveformInput zoomed = wave->input();
    EXPECT_NEAR(double((zoomed.to - zoomed.from).count()), 0.64 * double((whole.to - whole.from).count()), 2);
    EXPECT_NEAR(timeAt(zoomed), timeAt(whole), 2) << "the time under the pointer stays under it";

    // Dragged 100 pixels to the right: the window moves 100 pixels' worth
    // of time back.
    QTest::mousePress(wave, Qt::LeftButton, {}, at.toPoint());
    QTest::mouseMove(wave, at.toPoint() + QPoint(100, 0));
    QTest::mouseRelease(wave, Qt::LeftButton, {}, at.toPoint() + QPoint(100, 0));
    const WaveformInput panned = wave->input();
    const double perPixel = double((zoomed.to - zoomed.from).count()) / width;
    EXPECT_NEAR(double((zoomed.from - panned.from).count()), 100 * perPixel, 2);
    EXPECT_EQ(panned.to - panned.from, zoomed.to - zoomed.from);
}

TEST_F(MonitorInTheWindow, ContinuousReadingBeyondTheRingDropsTheOldestRowsAndMemoryStaysFlat)
{
    start();
    monitor->recorder().setCapacity(30000); // about 130 temperature readings
    TemperaturePage *page = window->TS_Temperature;
    size_t memory[2] = {};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 300; ++i)
            page->TI_TemperatureReadTimer(); // the timer's tick
        tick();
        memory[round] = monitor->recorder().memoryBytes();
    }
    const QAbstractItemModel *rowsShown = list()->model();
    ASSERT_GT(rowsShown->rowCount(), 100);
    EXPECT_LT(rowsShown->rowCount(), 140);
    EXPECT_EQ(rows().first(), kTemperatureRead) << "the scan's rows are gone";
    EXPECT_EQ(rowsShown->index(rowsShown->rowCount() - 1, 0).data(TransferModel::kNumberRole).toULongLong(),
              257u + 600u);
    EXPECT_LE(memory[1], memory[0] + memory[0] / 50);
}

TEST_F(MonitorInTheWindow, AMissingChipGivesARedRowAndTheFiltersFindIt)
{
    start();
    // The sensor pulled off the bus.
    bus->setChipPresent(0x9E, false);
    readTemperature();
    ASSERT_EQ(rows().size(), 258);
    const int last = 257;
    EXPECT_EQ(rows().last(), "9E LM75 Temperatursensor | Schreiben | 9E | N | Adresse 9E nicht bestätigt");
    EXPECT_TRUE(rowIsRed(last));
    // Painted red, as the user sees it.
    list()->scrollToBottom();
    QApplication::processEvents();
    const QRect cell = list()->visualRect(list()->model()->index(last, TransferModel::Time));
    const QColor painted = list()->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.center().y());
    EXPECT_GT(painted.red(), 200);
    EXPECT_LT(painted.green(), 230);

    // Typed into the address filter: the scan's probes of 42 and 43.
    QTest::keyClicks(monitor->ED_MonitorAddress, QStringLiteral("42"));
    EXPECT_EQ(rows(), (QStringList{"42 PCF8574 IO-Erweiterung | Schreiben | 42 | N | Adresse 42 nicht bestätigt",
                                   "43 PCF8574 IO-Erweiterung | Lesen | 43 | N | Adresse 43 nicht bestätigt"}));
    monitor->ED_MonitorAddress->clear();
    QTest::keyClicks(monitor->ED_MonitorAddress, QStringLiteral("9e"));
    EXPECT_EQ(rows().size(), 3) << "the probes of its write and read address, and the reading";
    QTest::mouseClick(monitor->CB_MonitorFailures, Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{rows().value(0)});
    EXPECT_TRUE(rows().value(0).endsWith(QStringLiteral("Adresse 9E nicht bestätigt")));
    monitor->ED_MonitorAddress->clear();
    // Every probe but the five chips' write and four read addresses (the LCD
    // driver has none), and the reading.
    EXPECT_EQ(rows().size(), 256 - 9 + 1);
    QTest::mouseClick(monitor->CB_MonitorFailures, Qt::LeftButton);
    EXPECT_EQ(rows().size(), 258);

    bus->setChipPresent(0x9E, true);
    click(monitor->PB_MonitorClear);
    EXPECT_EQ(rows(), QStringList());
    readTemperature();
    EXPECT_EQ(rows(), QStringList{kTemperatureRead});
}

TEST_F(MonitorInTheWindow, HiddenAtFirstRecordingNothingCtrlMShowsItAndTheIniKeepsIt)
{
    start(QByteArray());
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(monitor->toggleAction()->isChecked());
    EXPECT_FALSE(observed()) << "not on the line path";
    // Hidden it takes no room: the pages reach down to the status bar.
    EXPECT_EQ(window->centralWidget()->geometry().bottom() + 1, window->statusBar()->geometry().top());
    readTemperature();
    EXPECT_EQ(monitor->recorder().endOperation(), 0u);

    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_TRUE(monitor->toggleAction()->isChecked());
    EXPECT_TRUE(observed());
    EXPECT_LT(window->centralWidget()->geometry().bottom() + 1, monitor->geometry().top() + 1);
    readTemperature();
    EXPECT_EQ(rows(), QStringList{kTemperatureRead});
    // The line panel: both outputs released and the bus idle after the stop;
    // CTS and DCD as last sensed: the released bus, read after the stop
    // before the read's data count.
    QStringList lines;
    for (QLabel *line : monitor->LB_Lines)
        lines << line->text();
    EXPECT_EQ(lines.join(QLatin1Char(' ')), "DTR 1 RTS 1 CTS 1 DCD 1 SDA 1 SCL 1");

    window->close();
    const QByteArray ini = fileBytes(dir.filePath(QStringLiteral("QUORAN.ini")));
    EXPECT_TRUE(ini.contains("[Busmonitor]\r\nVisible=1\r\nHeight=")) << ini.toStdString();
    restart();
    EXPECT_TRUE(monitor->isVisible());
    EXPECT_EQ(rows().size(), 257) << "the start-up scan recorded";

    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(observed());
    window->close();
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("QUORAN.ini"))).contains("[Busmonitor]\r\nVisible=0\r\n"));
}

// Where a box is smaller than its layout needs, its controls lie on top of
// each other; placed controls must lie inside their page.
QStringList squeezedControls(QWidget *page)
{
    QStringList squeezed;
    QList<QWidget *> boxes = page->findChildren<QWidget *>();
    boxes.prepend(page);
    for (QWidget *w : boxes) {
        if (!w->isVisible())
            continue;
        if (const QLayout *l = w->layout()) {
            const QSize need = l->totalMinimumSize();
            if (w->width() < need.width() || w->height() < need.height())
                squeezed << QStringLiteral("%1 %2x%3 < %4x%5")
                                .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                               : w->objectName())
                                .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
    }
    if (!page->layout() && !page->rect().contains(page->childrenRect()))
        squeezed << QStringLiteral("%1: controls beyond the page").arg(page->objectName());
    return squeezed;
}

TEST_F(MonitorInTheWindow, AtTheDefaultSizeTheMonitorSqueezesNoPage)
{
    // Hidden, then shown at a usual and at an overlong height.
    for (const QByteArray &height : {QByteArray(), QByteArray("300"), QByteArray("900")}) {
        start(height.isEmpty() ? QByteArray() : "[Busmonitor]\r\nVisible=1\r\nHeight=" + height + "\r\n");
        ASSERT_EQ(monitor->isVisible(), !height.isEmpty());
        EXPECT_EQ(window->width(), 1032);
        for (int i = 0; i < window->PC1->count(); ++i) {
            window->PC1->setCurrentIndex(i);
            QCoreApplication::processEvents();
            EXPECT_EQ(squeezedControls(window->PC1->currentWidget()), QStringList())
                << window->PC1->tabText(i).toStdString() << " with the monitor at " << height.toStdString();
        }
        if (height.isEmpty())
            continue;
        // Below the pages, the monitor still has its room.
        EXPECT_LE(window->centralWidget()->geometry().bottom(), monitor->geometry().top());
        EXPECT_GE(monitor->height(), monitor->minimumSizeHint().height());
    }
}

TEST_F(MonitorInTheWindow, RowsAppearWhileLongWorkRuns)
{
    start();
    setProgressClock(clock);
    bus->setLatency(500us);
    // The row counts of the list at each of its paints.
    struct PaintCounter : QObject {
        QAbstractItemModel *model;
        QList<int> counts;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                counts << model->rowCount();
            return false;
        }
    } counter;
    counter.model = list()->model();
    list()->viewport()->installEventFilter(&counter);
    click(monitor->PB_MonitorClear);
    counter.counts.clear();
    window->PC1->setCurrentWidget(window->TS_System);
    click(window->TS_System->PB_Lookfordevices);
    list()->viewport()->removeEventFilter(&counter);
    ASSERT_GT(counter.counts.size(), 10) << "painted during the scan";
    EXPECT_GT(counter.counts[counter.counts.size() / 2], 20);
    EXPECT_LT(counter.counts[counter.counts.size() / 2], 240);
}

TEST_F(MonitorInTheWindow, TheSavedTraceDecodesToTheSameBytesAndTheTextIsTheLog)
{
    start();
    readTemperature();
    selectRow(257);
    const QString vcd = dir.filePath(QStringLiteral("temp.vcd"));
    const QString text = dir.filePath(QStringLiteral("temp.txt"));
    dialogs->saveAnswers = {vcd, text};
    click(monitor->PB_MonitorSaveVcd);
    click(monitor->PB_MonitorSaveText);
    EXPECT_EQ(dialogs->saveKinds, (QStringList{"VCD-Dateien (*.vcd)|vcd", "Textdateien (*.txt *.log)|txt"}));
    EXPECT_EQ(dialogs->messages, QStringList());
    EXPECT_EQ(fileBytes(text), "START / 0x9E W ACK / 0x00 ACK / RESTART / 0x9F R ACK / READ 0x16 ACK / READ 0x80 NACK / STOP\n");
    EXPECT_TRUE(fileBytes(vcd).startsWith("$version Brevatel bus trace $end\n"));

    const QString sigrok = QStandardPaths::findExecutable(QStringLiteral("sigrok-cli"));
    if (sigrok.isEmpty())
        GTEST_SKIP() << "sigrok-cli is not installed";
    QProcess decode;
    decode.start(sigrok, {"-I", "vcd", "-i", vcd, "-P", "i2c:scl=scl:sda=sda", "-A",
                          "i2c=address-read:address-write:data-read:data-write"});
    ASSERT_TRUE(decode.waitForFinished(60000));
    QByteArray decoded;
    for (const QByteArray &line : decode.readAllStandardOutput().split('\n'))
        if (line.contains("Address") || line.contains("Data"))
            decoded += line + '\n';
    EXPECT_EQ(decoded, "i2c-1: Address write: 4F\n"
                                              "i2c-1: Data write: 00\n"
                                              "i2c-1: Address read: 4F\n"
                                              "i2c-1: Data read: 16\n"
                                              "i2c-1: Data read: 80\n");
}

TEST_F(MonitorInTheWindow, ASaveThatCannotBeWrittenSaysSo)
{
    start();
    const QString path = dir.filePath(QStringLiteral("kein/Ordner/alles.vcd"));
    dialogs->saveAnswers = {path};
    click(monitor->PB_MonitorSaveVcd);
    EXPECT_EQ(dialogs->messages, QStringList{QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path)});
}

} // namespace
