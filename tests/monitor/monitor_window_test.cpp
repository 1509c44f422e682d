// The bus monitor in the real window on the default simulated adapter, as a
// user meets it: the start-up scan as one row that opens to its probes, the
// unanswered ones grey, a page's button, a missing chip in red, the filters
// and "Leeren", switching it with Ctrl+M and keeping that in QUORAN.ini,
// nothing recorded while hidden, its room at the window's default size,
// rows during long work, and the saved trace and text.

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
#include <QFontInfo>
#include <QHeaderView>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QApplication>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QStatusBar>
#include <QStandardPaths>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

namespace {

// Each line holds a name and the first and last address byte, in decimal or with 0x: 64 to 78 is
// 0x40 to 0x4E, and 158 to 159 is 0x9E to 0x9F. The expected rows take their chip names from here.
// Addresses that no range covers, such as 00, get the name of the entry with -1.
const QByteArray kDefinitionFile = "\"PCF8574 IO-Erweiterung\",\"64\",\"78\"\r\n"
                                   "\"PCF8576 LCD-Treiber\",\"0x70\",\"0x70\"\r\n"
                                   "\"PCF8591 AD/DA-Wandler\",\"144\",\"157\"\r\n"
                                   "\"LM75 Temperatursensor\",\"158\",\"159\"\r\n"
                                   "\"24C02 EEPROM\",\"160\",\"175\"\r\n"
                                   "\"unbekannter Baustein\",\"-1\",\"-1\"\r\n";
// With this section in QUORAN.ini the monitor is visible from the start and records the start-up
// scan as well.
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
        if (monitor)
            monitor->refresh();
    }

    // Ctrl+M, as the user switches it on or off.
    void toggle()
    {
        QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
        monitor = window->DW_Busmonitor;
    }

    // What the refresh timer does at its tick.
    void tick()
    {
        if (monitor)
            monitor->refresh();
    }

    QTreeView *list() const { return monitor->LV_Transfers; }
    // The texts of a row, columns from the address on, joined by " | ".
    QString rowText(const QModelIndex &row) const
    {
        QStringList cells;
        for (int c = TransferModel::Address; c < TransferModel::ColumnCount; ++c)
            cells << row.siblingAtColumn(c).data().toString();
        return cells.join(QStringLiteral(" | "));
    }
    // The rows shown; a scan's probes, indented by two spaces, after its
    // row when it is open.
    QStringList rows() const
    {
        QStringList texts;
        const QAbstractItemModel *m = list()->model();
        for (int r = 0; r < m->rowCount(); ++r) {
            const QModelIndex row = m->index(r, 0);
            texts << rowText(row);
            if (!list()->isExpanded(row))
                continue;
            for (int p = 0; p < m->rowCount(row); ++p)
                texts << QStringLiteral("  ") + rowText(m->index(p, 0, row));
        }
        return texts;
    }
    // The scan's row, the first, and its probes.
    QModelIndex scanRow() const { return list()->model()->index(0, 0); }
    QStringList probes() const
    {
        QStringList texts;
        const QAbstractItemModel *m = list()->model();
        for (int p = 0; p < m->rowCount(scanRow()); ++p)
            texts << rowText(m->index(p, 0, scanRow()));
        return texts;
    }
    static bool isRed(const QModelIndex &row)
    {
        const QColor c = row.data(Qt::BackgroundRole).value<QBrush>().color();
        return c.isValid() && c.red() > 200 && c.green() < 220 && c.blue() < 220;
    }
    bool rowIsRed(int row) const { return isRed(list()->model()->index(row, 0)); }
    // Grey text on no background of its own.
    static bool isGrey(const QModelIndex &row)
    {
        const QColor c = row.data(Qt::ForegroundRole).value<QBrush>().color();
        return !row.data(Qt::BackgroundRole).isValid() && c.isValid() && c.red() == c.green() && c.green() == c.blue()
            && c.red() > 100 && c.red() < 200;
    }
    void click(QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center()); }
    void readTemperature()
    {
        window->PC1->setCurrentWidget(window->TS_Temperature);
        click(window->TS_Temperature->PB_ReadTemp);
        tick();
    }
    void selectRow(const QModelIndex &row)
    {
        list()->scrollTo(row);
        const QRect cell = list()->visualRect(row.siblingAtColumn(1));
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void selectRow(int row) { selectRow(list()->model()->index(row, 0)); }
    // The scan's row opened as a person opens it: chosen, then the right
    // arrow key.
    void openScan()
    {
        selectRow(scanRow());
        QTest::keyClick(list(), Qt::Key_Right);
    }
    // The transfer of a row of the list.
    const RecordedTransfer *transferOf(int row) const
    {
        const auto *filter = static_cast<const QSortFilterProxyModel *>(list()->model());
        return monitor->transfers()->transfer(filter->mapToSource(filter->index(row, 0)));
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SimulatedBus> bus = createDefaultBus(clock);
    ManualPollClockScope pollClock{programBus.bus(), clock};
    ScriptedDialogsScope dialogs;
    std::unique_ptr<TFO_I2C> window;
    TBusMonitor *monitor = nullptr; // none until it is first switched on
};

TEST_F(MonitorInTheWindow, TheStartUpScanIsOneRowThatOpensToItsProbesUnansweredOnesGrey)
{
    start();
    ASSERT_TRUE(monitor->isVisible());
    const QString summary = QStringLiteral("00–FF |  | 40 70 90 9E A0 |  | Suche: 5 Bausteine antworten");
    EXPECT_EQ(rows(), QStringList{summary});
    EXPECT_FALSE(rowIsRed(0));

    openScan();
    ASSERT_TRUE(list()->isExpanded(scanRow()));
    const QStringList shown = probes();
    // The cable test's start and stop, then one row per probe.
    ASSERT_EQ(shown.size(), 257);
    EXPECT_EQ(rows().size(), 258);
    // The cable test leaves SDA low, so the first probe begins with a
    // repeated start; nobody answers it, which is no failure.
    EXPECT_EQ(shown[1], "00 unbekannter Baustein | Schreiben | Sr 00 |    N | keine Antwort");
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
    const QAbstractItemModel *m = list()->model();
    for (const auto &f : found) {
        EXPECT_EQ(shown[1 + f.address], QString::fromUtf8(f.row));
        const QModelIndex probe = m->index(1 + f.address, 0, scanRow());
        EXPECT_FALSE(isRed(probe) || isGrey(probe)) << f.address;
    }
    int grey = 0;
    for (int p = 0; p < m->rowCount(scanRow()); ++p) {
        const QModelIndex probe = m->index(p, 0, scanRow());
        EXPECT_FALSE(isRed(probe)) << p;
        grey += isGrey(probe) ? 1 : 0;
    }
    // All but the cable test and the nine addresses that answered.
    EXPECT_EQ(grey, 256 - 9);
    EXPECT_EQ(shown[1 + 0x42], "42 PCF8574 IO-Erweiterung | Schreiben | 42 | N | keine Antwort");

    // Left closes it again.
    QTest::keyClick(list(), Qt::Key_Left);
    EXPECT_EQ(rows(), QStringList{summary});
}

TEST_F(MonitorInTheWindow, APagesButtonAddsItsTransferWithTheBytesTheChipReceived)
{
    start();
    bus->clearTranscript();
    readTemperature();
    EXPECT_EQ(rows().size(), 2);
    EXPECT_EQ(rows().last(), kTemperatureRead);
    // The same bytes the simulated sensor saw on its wires.
    const RecordedTransfer *t = transferOf(1);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(transferLogLine(t->events), bus->events().join(QStringLiteral(" / ")));

    // With no row chosen the waveform follows the newest transfer; chosen,
    // it shows that row's, a scan's row all of its probes.
    EXPECT_EQ(monitor->WF_Busmonitor->input().events.size(), t->events.size());
    selectRow(0);
    size_t scanEvents = 0;
    for (const RecordedTransfer &r : monitor->recorder().transfers())
        scanEvents += r.scan != 0 ? r.events.size() : 0;
    EXPECT_EQ(monitor->WF_Busmonitor->input().events.size(), scanEvents);
    openScan();
    selectRow(list()->model()->index(0, 0, scanRow()));
    EXPECT_EQ(monitor->WF_Busmonitor->input().events.size(), 2u) << "the cable test's start and stop";
    selectRow(list()->model()->index(1, 0));
    WaveformInput shown = monitor->WF_Busmonitor->input();
    ASSERT_EQ(shown.events.size(), t->events.size());
    // As painted: no label over another, every text inside its box.
    QList<WaveLabel> row;
    for (const WaveLabel &l : waveformGeometry(shown).labels) {
        if (l.kind == WaveLabel::Kind::Bit)
            continue;
        if (!row.isEmpty()) {
            EXPECT_LE(row.last().box.right(), l.box.left()) << row.last().text.toStdString() << " " << l.text.toStdString();
        }
        EXPECT_LE(shown.textWidth(l.text), l.box.width()) << l.text.toStdString();
        row << l;
    }
    // Wide enough, every label is written: the decoded transfer. The clock's
    // phases are timed by the machine, which a busy machine stretches
    // unevenly, so the width gives the shortest one room for a label.
    std::chrono::nanoseconds shortest = shown.to - shown.from;
    for (size_t i = 1; i < shown.scl.size(); ++i)
        if (const auto phase = shown.scl[i].time - shown.scl[i - 1].time; phase.count() > 0)
            shortest = std::min(shortest, phase);
    shown.width = std::clamp(40.0 * double((shown.to - shown.from).count()) / double(shortest.count()), 8000.0, 4e6);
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
    selectRow(1);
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
    // Set after the start, so the rows of the scan are already recorded and have to be pushed out
    // by the readings.
    monitor->recorder().setCapacity(30000); // about 130 temperature readings
    TemperaturePage *page = window->TS_Temperature;
    size_t memory[2] = {};
    // Each round's 300 readings are more than the ring holds. It is full after the first round,
    // and the second one shows whether memory still grows.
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
    // Transfers keep their numbers when older ones are dropped: 257 from the start and 600
    // readings make the last one 857, although fewer than 140 rows remain.
    EXPECT_EQ(rowsShown->index(rowsShown->rowCount() - 1, 0).data(TransferModel::kNumberRole).toULongLong(),
              257u + 600u);
    // Allows two per cent of growth.
    EXPECT_LE(memory[1], memory[0] + memory[0] / 50);
}

TEST_F(MonitorInTheWindow, AMissingChipGivesARedRowAndTheFiltersFindIt)
{
    start();
    // The sensor pulled off the bus.
    bus->setChipPresent(0x9E, false);
    readTemperature();
    ASSERT_EQ(rows().size(), 2);
    const int last = 1;
    EXPECT_EQ(rows().last(), "9E LM75 Temperatursensor | Schreiben | 9E | N | Adresse 9E nicht bestätigt");
    EXPECT_TRUE(rowIsRed(last));
    // Painted red, as the user sees it.
    list()->scrollToBottom();
    QApplication::processEvents();
    const QRect cell = list()->visualRect(list()->model()->index(last, TransferModel::Time));
    const QColor painted = list()->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.center().y());
    EXPECT_GT(painted.red(), 200);
    EXPECT_LT(painted.green(), 230);

    // Typed into the address filter: the scan's probes of 42 and 43, its
    // row opened to show them.
    const QString summary = QStringLiteral("00–FF |  | 40 70 90 9E A0 |  | Suche: 5 Bausteine antworten");
    QTest::keyClicks(monitor->ED_MonitorAddress, QStringLiteral("42"));
    EXPECT_EQ(rows(), (QStringList{summary, "  42 PCF8574 IO-Erweiterung | Schreiben | 42 | N | keine Antwort",
                                   "  43 PCF8574 IO-Erweiterung | Lesen | 43 | N | keine Antwort"}));
    monitor->ED_MonitorAddress->clear();
    EXPECT_EQ(rows().size(), 2) << "unfiltered, the scan is one row again";
    QTest::keyClicks(monitor->ED_MonitorAddress, QStringLiteral("9e"));
    EXPECT_EQ(rows().size(), 4) << "the probes of its write and read address, and the reading";
    // Failures only: the reading; the scan's probes are none.
    QTest::mouseClick(monitor->CB_MonitorFailures, Qt::LeftButton);
    EXPECT_EQ(rows(), QStringList{rows().value(0)});
    EXPECT_TRUE(rows().value(0).endsWith(QStringLiteral("Adresse 9E nicht bestätigt")));
    monitor->ED_MonitorAddress->clear();
    EXPECT_EQ(rows(), QStringList{rows().value(0)}) << "no probe nobody answered";
    QTest::mouseClick(monitor->CB_MonitorFailures, Qt::LeftButton);
    EXPECT_EQ(rows().size(), 2);

    bus->setChipPresent(0x9E, true);
    click(monitor->PB_MonitorClear);
    EXPECT_EQ(rows(), QStringList());
    readTemperature();
    EXPECT_EQ(rows(), QStringList{kTemperatureRead});
}

TEST_F(MonitorInTheWindow, HiddenAtFirstRecordingNothingCtrlMShowsItAndTheIniKeepsIt)
{
    start(QByteArray());
    EXPECT_EQ(monitor, nullptr) << "the first window does without it";
    EXPECT_FALSE(window->MI_Busmonitor->isChecked());
    EXPECT_FALSE(observed()) << "not on the line path";
    // Hidden it takes no room: the pages reach down to the status bar.
    EXPECT_EQ(window->centralWidget()->geometry().bottom() + 1, window->statusBar()->geometry().top());
    readTemperature();

    toggle();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->toggleAction(), window->MI_Busmonitor);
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
    EXPECT_EQ(rows().size(), 1) << "the start-up scan recorded";
    EXPECT_EQ(probes().size(), 257);

    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(observed());
    // Its title bar's close button does the same.
    QTest::keyClick(window.get(), Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(monitor->isVisible());
    click(monitor->PB_MonitorClose);
    EXPECT_FALSE(monitor->isVisible());
    EXPECT_FALSE(monitor->toggleAction()->isChecked());
    EXPECT_FALSE(observed());
    window->close();
    EXPECT_TRUE(fileBytes(dir.filePath(QStringLiteral("QUORAN.ini"))).contains("[Busmonitor]\r\nVisible=0\r\n"));
}

// Made when first switched on, after the window was scaled, the monitor is
// the one a start with it shown gives: its texts measured in the unscaled
// font, then everything scaled as the window was.
TEST_F(MonitorInTheWindow, MadeAfterTheScalingItIsScaledAsAtStart)
{
    const auto measures = [this] {
        QStringList m;
        for (int c = 0; c < TransferModel::ColumnCount; ++c)
            m << QString::number(list()->header()->sectionSize(c));
        const QWidget *bar = monitor->titleBarWidget();
        m << QString::number(monitor->ED_MonitorAddress->width()) << QString::number(monitor->LB_Lines[0]->minimumWidth())
          << QString::number(bar->layout()->contentsMargins().left())
          << QString::number(bar->findChild<QLabel *>()->font().pixelSize())
          << QString::number(QFontInfo(list()->font()).pixelSize());
        return m.join(QLatin1Char(' '));
    };
    // Made at start, then hidden, so that the pages have the same room.
    start();
    toggle();
    QCoreApplication::processEvents();
    const int applied = window->scaleToScreen(1920, 96);
    ASSERT_GT(applied, 100);
    toggle();
    ASSERT_TRUE(monitor->isVisible());
    const QString madeAtStart = measures();

    // The same start, with the monitor not left shown.
    window.reset();
    start("[Busmonitor]\r\nVisible=0\r\n");
    ASSERT_EQ(monitor, nullptr);
    ASSERT_EQ(window->scaleToScreen(1920, 96), applied);
    toggle();
    ASSERT_TRUE(monitor && monitor->isVisible());
    EXPECT_EQ(measures(), madeAtStart);
}

// Where a box is smaller than its layout needs, its controls lie on top of
// each other; placed controls must lie inside their page.
QStringList squeezedControls(QWidget *page)
{
    QStringList squeezed;
    QList<QWidget *> boxes = page->findChildren<QWidget *>();
    boxes.prepend(page);
    for (QWidget *w : boxes) {
        // Hidden widgets are passed over, as their sizes need not have been laid out yet.
        if (!w->isVisible())
            continue;
        if (const QLayout *l = w->layout()) {
            // totalMinimumSize() is the least the layout needs including its margins. A box of 100
            // by 80 with a need of 120 by 80 is reported as "name 100x80 < 120x80".
            const QSize need = l->totalMinimumSize();
            if (w->width() < need.width() || w->height() < need.height())
                squeezed << QStringLiteral("%1 %2x%3 < %4x%5")
                                .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                               : w->objectName())
                                .arg(w->width()).arg(w->height()).arg(need.width()).arg(need.height());
        }
    }
    // A page without a layout has no needed size to compare with, so the rectangle around its
    // children has to lie inside it.
    if (!page->layout() && !page->rect().contains(page->childrenRect()))
        squeezed << QStringLiteral("%1: controls beyond the page").arg(page->objectName());
    return squeezed;
}

TEST_F(MonitorInTheWindow, AtTheDefaultSizeTheMonitorSqueezesNoPage)
{
    // Hidden, then shown at a usual and at an overlong height.
    for (const QByteArray &height : {QByteArray(), QByteArray("300"), QByteArray("900")}) {
        start(height.isEmpty() ? QByteArray() : "[Busmonitor]\r\nVisible=1\r\nHeight=" + height + "\r\n");
        ASSERT_EQ(monitor && monitor->isVisible(), !height.isEmpty());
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

TEST_F(MonitorInTheWindow, OpenedAtTheDefaultSizeItShowsTenRowsAndEveryColumn)
{
    // Its first opening, by Ctrl+M, and a later start with it left open.
    for (const bool leftOpen : {false, true}) {
        start(leftOpen ? kShownMonitor : QByteArray());
        if (!leftOpen) {
            // Hidden, it recorded nothing: a scan gives it rows.
            toggle();
            window->PC1->setCurrentWidget(window->TS_System);
            click(window->TS_System->PB_Lookfordevices);
            tick();
        }
        ASSERT_TRUE(monitor->isVisible());
        EXPECT_EQ(window->size(), QSize(1032, 746));
        openScan();
        QCoreApplication::processEvents();
        const QRect viewport = list()->viewport()->rect();
        // The item view keeps this much free on either side of a text.
        const int margin = list()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list()) + 1;
        int whole = 0;
        for (QModelIndex row = scanRow(); row.isValid(); row = list()->indexBelow(row)) {
            if (!viewport.contains(list()->visualRect(row)))
                continue;
            ++whole;
            // Every cell of the row on screen, its text whole.
            for (int c = 0; c < TransferModel::ColumnCount; ++c) {
                const QModelIndex cell = row.siblingAtColumn(c);
                const QRect box = list()->visualRect(cell);
                const QFont font = cell.data(Qt::FontRole).value<QFont>().resolve(list()->font());
                EXPECT_LE(box.right(), viewport.right()) << c;
                EXPECT_LE(QFontMetrics(font).horizontalAdvance(cell.data().toString()) + 2 * margin, box.width())
                    << cell.data().toString().toStdString();
            }
        }
        EXPECT_GE(whole, 10) << "left open: " << leftOpen;
        EXPECT_FALSE(list()->horizontalScrollBar()->isVisible());
        EXPECT_GE(monitor->WF_Busmonitor->width(), monitor->WF_Busmonitor->minimumSizeHint().width());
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
            // The probes of the scan's row.
            if (event->type() == QEvent::Paint)
                counts << (model->rowCount() > 0 ? model->rowCount(model->index(0, 0)) : 0);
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
    selectRow(1);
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
    EXPECT_EQ(dialogs->details, QStringList{QStringLiteral("Verzeichnis nicht vorhanden")});
}

} // namespace
