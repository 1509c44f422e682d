/*
 * Drives a dock that lists a recorder's transfers in a filtered tree beside their waveform. The
 * toggle action is the one switch: its toggled signal runs switchedOn(), which makes the recorder
 * the bus's line observer and starts a timer, and unchecking takes both back. On each tick
 * refresh() has the model take over new rows, updates the level labels and, while no row is
 * selected, draws the newest transfer. Selecting and saving gather pointers to the recorder's
 * transfers afresh through chosen(), and nothing here keeps them between calls.
 */
#include "monitor/busmonitor.h"
#include "setup/filesink.h"

#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "capture/recordexport.h"
#include "capture/transferlog.h"
#include "files/filewriter.h"
#include "files/privateprofile.h"
#include "monitor/waveformview.h"
#include "support/dialogs.h"
#include "support/clock.h"
#include "support/dispatch.h"
#include "support/errors.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QToolButton>
#include <QTreeView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using std::chrono::nanoseconds;

namespace {
const QString kSection = QStringLiteral("Busmonitor");
const QString kVisibleKey = QStringLiteral("Visible");
const QString kHeightKey = QStringLiteral("Height");
// The order is shared with LB_Lines and with the levels array in updateLines(); index 4 is where
// the title bar sets the bus levels apart.
const char *const kLineNames[6] = {"DTR", "RTS", "CTS", "DCD", "SDA", "SCL"};
// Rows are taken over this often while the monitor is shown.
constexpr int kRefreshMs = 200;
// Idle time drawn before and after the selected transfers: a twentieth of
// their span, so the first start and the last stop have room for their
// labels, and at least this.
constexpr nanoseconds kWaveMargin{20000};

// The changes of one line from the last before `from` to the last before `to`.
std::vector<LevelChange> slice(const std::deque<LevelChange> &changes, nanoseconds from, nanoseconds to)
{
    // upper_bound finds the first change later than `from`; one step back gives the change that
    // set the level holding at `from`. With changes at 10, 50 and 90, from 60 to 80 yields just
    // the one at 50. Both searches need the changes in time order.
    auto begin = std::upper_bound(changes.begin(), changes.end(), from,
                                  [](nanoseconds t, const LevelChange &c) { return t < c.time; });
    if (begin != changes.begin())
        --begin;
    // A change exactly at `to` is still included. If the first change is later than `to`, the
    // result is empty.
    const auto end = std::upper_bound(begin, changes.end(), to,
                                      [](nanoseconds t, const LevelChange &c) { return t < c.time; });
    return std::vector<LevelChange>(begin, end);
}

} // namespace

QAction *newBusMonitorToggle(QObject *parent)
{
    auto *toggle = new QAction(QStringLiteral("Busmonitor"), parent);
    toggle->setObjectName(QStringLiteral("MI_Busmonitor"));
    toggle->setCheckable(true);
    toggle->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    return toggle;
}

BusMonitorSettings BusMonitorSettings::read(const TIniFile &ini)
{
    BusMonitorSettings settings;
    // A height from the file is held between 60 and 4000 pixels: 10 becomes 60 and 9000 becomes
    // 4000.
    settings.height = std::clamp(ini.ReadInteger(kSection, kHeightKey, kDefaultHeight), 60, 4000);
    settings.visible = ini.ReadBool(kSection, kVisibleKey, false);
    return settings;
}

void BusMonitorSettings::write(IniFileUpdate &update) const
{
    update.WriteOptionalSection(kSection, {
                                              OptionalKey::flag(kVisibleKey, visible, false),
                                              OptionalKey::integer(kHeightKey, height, kDefaultHeight),
                                          });
}

// The order of the calls matters: connectControls() needs the widgets of both create functions,
// and updateLines() needs the labels and the recorder. Recording does not start here but in
// switchedOn().
TBusMonitor::TBusMonitor(I2CBus &bus, ChipNames names, QWidget *parent, QAction *toggle)
    : QDockWidget(QStringLiteral("Busmonitor"), parent), m_bus(bus), m_recorder(std::make_shared<BusRecorder>())
{
    setObjectName(QStringLiteral("DW_Busmonitor"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable);

    MI_Busmonitor = toggle ? toggle : newBusMonitorToggle(this);
    // A QAction emits toggled only when its state changes, so a toggle that was checked before
    // this connection starts nothing. followToggle() catches up on that.
    connect(MI_Busmonitor, &QAction::toggled, this, [this](bool on) { switchedOn(on); });

    createTitleBar();
    createContents(std::move(names));
    connectControls();
    updateLines();
    // An explicit hide() keeps the dock hidden when its parent window is shown; without it Qt
    // would show the dock together with the window.
    hide();
}

// The title bar holds the controls: one row less above the list.
void TBusMonitor::createTitleBar()
{
    auto *titleBar = new QWidget(this);
    titleBar->setObjectName(QStringLiteral("MonitorTitleBar"));
    auto *bar = new QHBoxLayout(titleBar);
    bar->setContentsMargins(4, 2, 2, 2);
    bar->setSpacing(4);
    auto *title = new QLabel(windowTitle(), titleBar);
    QFont titleFont = title->font();
    titleFont.setBold(true);
    title->setFont(titleFont);
    bar->addWidget(title);
    bar->addSpacing(8);
    bar->addWidget(new QLabel(QStringLiteral("Adresse:"), titleBar));
    ED_MonitorAddress = new QLineEdit(titleBar);
    ED_MonitorAddress->setObjectName(QStringLiteral("ED_MonitorAddress"));
    ED_MonitorAddress->setPlaceholderText(QStringLiteral("alle"));
    ED_MonitorAddress->setMaxLength(2);
    ED_MonitorAddress->setFixedWidth(40);
    bar->addWidget(ED_MonitorAddress);
    CB_MonitorFailures = new QCheckBox(QStringLiteral("nur Fehler"), titleBar);
    CB_MonitorFailures->setObjectName(QStringLiteral("CB_MonitorFailures"));
    bar->addWidget(CB_MonitorFailures);
    PB_MonitorClear = new QPushButton(QStringLiteral("Leeren"), titleBar);
    PB_MonitorClear->setObjectName(QStringLiteral("PB_MonitorClear"));
    bar->addWidget(PB_MonitorClear);
    PB_MonitorSaveVcd = new QPushButton(QStringLiteral("Als VCD speichern…"), titleBar);
    PB_MonitorSaveVcd->setObjectName(QStringLiteral("PB_MonitorSaveVcd"));
    bar->addWidget(PB_MonitorSaveVcd);
    PB_MonitorSaveText = new QPushButton(QStringLiteral("Als Text speichern…"), titleBar);
    PB_MonitorSaveText->setObjectName(QStringLiteral("PB_MonitorSaveText"));
    bar->addWidget(PB_MonitorSaveText);
    bar->addSpacing(8);
    LB_MonitorFrequency = new QLabel(titleBar);
    LB_MonitorFrequency->setObjectName(QStringLiteral("LB_MonitorFrequency"));
    bar->addWidget(LB_MonitorFrequency);
    bar->addStretch(1);
    for (int i = 0; i < 6; ++i) {
        LB_Lines[i] = new QLabel(titleBar);
        LB_Lines[i]->setObjectName(QStringLiteral("LB_Line") + QLatin1String(kLineNames[i]));
        LB_Lines[i]->setAlignment(Qt::AlignCenter);
        LB_Lines[i]->setMinimumWidth(42);
        // updateLines() colours a label through the Window role of its palette, and a label only
        // paints that background with auto-fill on.
        LB_Lines[i]->setAutoFillBackground(true);
        LB_Lines[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 4)
            bar->addSpacing(6); // the bus levels apart from the port's lines
        bar->addWidget(LB_Lines[i]);
    }
    bar->addSpacing(4);
    PB_MonitorClose = new QToolButton(titleBar);
    PB_MonitorClose->setObjectName(QStringLiteral("PB_MonitorClose"));
    PB_MonitorClose->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, this));
    PB_MonitorClose->setAutoRaise(true);
    PB_MonitorClose->setToolTip(QStringLiteral("Schließen"));
    // Closing goes through closeEvent(), which unchecks the toggle, so this button stops the
    // recording as well.
    connect(PB_MonitorClose, &QToolButton::clicked, this, &QDockWidget::close);
    bar->addWidget(PB_MonitorClose);
    // A title bar widget replaces the dock's own title bar with its close button, which is why the
    // bar above brings a title and a close button itself.
    setTitleBarWidget(titleBar);
}

// The transfers list beside the waveform.
void TBusMonitor::createContents(ChipNames names)
{
    auto *contents = new QWidget(this);
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(2, 0, 2, 2);
    auto *split = new QSplitter(Qt::Horizontal, contents);
    // The clock reading taken here is the zero point of the time column. Times therefore count
    // from the building of the monitor, not from switching it on or from clearing the list.
    m_model = new TransferModel(*m_recorder, SteadyClock::read(), std::move(names), this);
    m_filter = new TransferFilter(this);
    m_filter->setSourceModel(m_model);
    LV_Transfers = new QTreeView(split);
    LV_Transfers->setObjectName(QStringLiteral("LV_Transfers"));
    LV_Transfers->setModel(m_filter);
    LV_Transfers->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Transfers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Lets the view measure one row instead of all of them, which holds only as long as no row is
    // taller than the others.
    LV_Transfers->setUniformRowHeights(true);
    LV_Transfers->setAllColumnsShowFocus(true);
    LV_Transfers->setIndentation(12);
    LV_Transfers->header()->setStretchLastSection(true);
    LV_Transfers->header()->setSectionsMovable(false);
    LV_Transfers->setWordWrap(false);
    LV_Transfers->setTextElideMode(Qt::ElideRight);
    // Each column as wide as its usual texts, so that all of them fit
    // beside the waveform at the window's default size.
    const QFontMetrics text(LV_Transfers->font());
    // transferBytesFont() sets only families and a style hint; resolve() fills in the rest, such
    // as the size, from the list's font, so the measured widths fit what the list draws.
    const QFontMetrics fixed(transferBytesFont().resolve(LV_Transfers->font()));
    const int pad = 2 * LV_Transfers->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, LV_Transfers) + 8;
    // One width for each column of TransferModel, in its column order; a new column needs an entry
    // here, because the loop below reads ColumnCount of them.
    const int columnWidths[] = {
        // A scan's probes sit two steps in.
        2 * LV_Transfers->indentation() + text.horizontalAdvance(QStringLiteral("00,000000 s")) + pad,
        text.horizontalAdvance(QStringLiteral("9E LM75 Temperatursensor")) + pad,
        text.horizontalAdvance(QStringLiteral("Schreiben, Lesen")) + pad,
        fixed.horizontalAdvance(QStringLiteral("9E 00 Sr 9F 16 80")) + pad,
        fixed.horizontalAdvance(QStringLiteral("A  A     A  A  N")) + pad,
        text.horizontalAdvance(QStringLiteral("Suche: 5 Bausteine antworten")) + pad,
    };
    // The list's frame on both sides and a vertical scroll bar count too; otherwise the columns
    // would not fit once the bar appears.
    int listWidth = 2 * LV_Transfers->frameWidth()
                    + LV_Transfers->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, LV_Transfers);
    for (int c = 0; c < TransferModel::ColumnCount; ++c) {
        LV_Transfers->setColumnWidth(c, columnWidths[c]);
        listWidth += columnWidths[c];
    }

    WF_Busmonitor = new WaveformView(split);
    // The order of these two calls fixes the indices used below: 0 is the list, 1 the waveform.
    split->addWidget(LV_Transfers);
    split->addWidget(WF_Busmonitor);
    // A wider window widens the waveform; the list keeps its columns.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    split->setSizes({listWidth, 1000});
    layout->addWidget(split, 1);
    setWidget(contents);
}

void TBusMonitor::connectControls()
{
    // The timer is only set up here; switchedOn() starts and stops it.
    TI_MonitorRefresh = new QTimer(this);
    TI_MonitorRefresh->setObjectName(QStringLiteral("TI_MonitorRefresh"));
    TI_MonitorRefresh->setInterval(kRefreshMs);
    connect(TI_MonitorRefresh, &QTimer::timeout, this, [this] { refresh(); });

    connect(PB_MonitorClear, &QPushButton::clicked, this, guarded([this] { clearClick(); }));
    connect(PB_MonitorSaveVcd, &QPushButton::clicked, this, guarded([this] {
                const QString path =
                    dialogs().saveFileName({{QStringLiteral("VCD-Dateien (*.vcd)")}, QStringLiteral("vcd")});
                if (!path.isEmpty())
                    saveTrace(path);
            }));
    connect(PB_MonitorSaveText, &QPushButton::clicked, this, guarded([this] {
                const QString path = dialogs().saveFileName(
                    {{QStringLiteral("Textdateien (*.txt *.log)")}, QStringLiteral("txt")});
                if (!path.isEmpty())
                    saveText(path);
            }));
    connect(ED_MonitorAddress, &QLineEdit::textChanged, this, [this] { filterChanged(); });
    connect(CB_MonitorFailures, &QCheckBox::toggled, this, [this] { filterChanged(); });
    // setModel() gives the view a new selection model, so this connection has to come after
    // createContents(), and setting another model later would lose it.
    connect(LV_Transfers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });
}

TBusMonitor::~TBusMonitor()
{
    // The bus outlives the monitor, so the recorder must not stay behind as its observer.
    detachFromBus();
}

void TBusMonitor::switchedOn(bool on)
{
    if (on) {
        // The wiring is read anew each time the monitor is switched on, and both wiring and
        // recording are set before the recorder becomes the observer, so the first change it is
        // told of finds it ready.
        m_recorder->setWiring(m_bus.adapter().wiring);
        m_recorder->setRecording(true);
        // Watching from now on, also over a reopening of the port.
        m_bus.setLineObserver(m_recorder);
        TI_MonitorRefresh->start();
        // Shows the rows and levels at once instead of after the first 200 ms. It comes after
        // setRecording(true), because updateLines() shows no levels while the recorder is not
        // recording.
        refresh();
    } else {
        // The height has to be taken while the dock is still on screen, before setVisible() below
        // hides it. settings() returns this value as long as the dock stays hidden.
        if (isVisible())
            m_height = height();
        TI_MonitorRefresh->stop();
        // Off the line path: the bus costs what it costs without a monitor.
        detachFromBus();
        m_recorder->setRecording(false);
    }
    setVisible(on);
}

void TBusMonitor::detachFromBus()
{
    // Only the monitor's own recorder is taken off; another observer that has been set in the
    // meantime stays in place.
    if (m_bus.lineObserver() == m_recorder)
        m_bus.setLineObserver(nullptr);
}

void TBusMonitor::closeEvent(QCloseEvent *event)
{
    event->accept();
    // Unchecking runs switchedOn(false), so closing and toggling end the same way. The dock is
    // still visible at this point, which lets switchedOn() keep its height.
    MI_Busmonitor->setChecked(false);
}

void TBusMonitor::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    // The stored height is applied once, on the first showing or the first after setShownHeight().
    // Later showings leave the dock's size to the main window, so a height the user dragged is not
    // reset.
    if (!m_heightApplied) {
        m_heightApplied = true;
        if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
            window->resizeDocks({this}, {m_height}, Qt::Vertical);
    }
}

void TBusMonitor::followToggle()
{
    // Does what the toggled signal would have done, but only where toggle and dock disagree; a
    // dock already shown for a checked toggle is not started again.
    if (MI_Busmonitor->isChecked() != isVisible())
        switchedOn(MI_Busmonitor->isChecked());
}

void TBusMonitor::setShownHeight(int height)
{
    // Clearing the flag makes the next showEvent() resize the dock. If the dock is visible now,
    // its size stays, and switching it off replaces this value with the actual height.
    m_height = height;
    m_heightApplied = false;
}

BusMonitorSettings TBusMonitor::settings() const
{
    return {MI_Busmonitor->isChecked(), isVisible() ? height() : m_height};
}

void TBusMonitor::refresh()
{
    m_recorder->settle();
    QScrollBar *rows = LV_Transfers->verticalScrollBar();
    // Has to be read before the model adds rows, since they move the maximum. An empty list has
    // both values equal and so counts as being at its end.
    const bool atEnd = rows->value() == rows->maximum();
    const int before = m_filter->rowCount();
    m_model->refresh();
    updateLines();
    // New transfers may be a scan's probes, in a row already there.
    const uint64_t end = m_recorder->nextTransferNumber();
    // Either test alone would miss something. A new probe in an existing scan leaves the row count
    // as it was but raises the number, say from 12 to 13; clearing the recorder can lower the row
    // count without a new transfer.
    if (m_filter->rowCount() == before && end == m_refreshedEnd)
        return;
    m_refreshedEnd = end;
    // A list read at its end keeps following the bus.
    if (atEnd)
        LV_Transfers->scrollToBottom();
    // With nothing chosen the waveform shows the newest transfer shown.
    if (LV_Transfers->selectionModel()->selectedRows().isEmpty()) {
        // The view's rows are the filter's, so the index is mapped back before the model is asked.
        // A scan's row gives all its probes, and back() picks the newest of them.
        const int last = m_filter->rowCount() - 1;
        const std::vector<const RecordedTransfer *> newest =
            last >= 0 ? m_model->transfers(m_filter->mapToSource(m_filter->index(last, 0)))
                      : std::vector<const RecordedTransfer *>{};
        if (newest.empty())
            showWaveform({});
        else
            showWaveform({newest.back()});
    }
}

void TBusMonitor::refreshNow()
{
    // A hidden monitor skips the work; switching it on refreshes it anyway.
    if (!isVisible())
        return;
    refresh();
    repaint();
}

void TBusMonitor::updateLines()
{
    const PresentLines &p = m_recorder->present();
    const std::optional<bool> levels[6] = {p.dtr, p.rts, p.cts, p.dcd, p.sda, p.scl};
    for (int i = 0; i < 6; ++i) {
        // A dash stands for a level not known, and for all six lines while nothing is recorded.
        const QString level = !m_recorder->recording() || !levels[i] ? QStringLiteral("–")
                              : *levels[i]                          ? QStringLiteral("1")
                                                                    : QStringLiteral("0");
        const QString text = QLatin1String(kLineNames[i]) + QLatin1Char(' ') + level;
        // The colour follows from the text alone, so an unchanged text means there is nothing to
        // repaint. This spares most of the work at five refreshes a second.
        if (LB_Lines[i]->text() == text)
            continue;
        LB_Lines[i]->setText(text);
        QPalette palette = LB_Lines[i]->palette();
        // For a dash the neutral colour comes from the Button role, because the Window role may
        // still hold the green or grey of the last level.
        palette.setColor(QPalette::Window, level == QLatin1String("1") ? QColor(0x90, 0xE0, 0x90)
                                           : level == QLatin1String("0") ? QColor(0xC8, 0xC8, 0xC8)
                                                                         : palette.color(QPalette::Button));
        LB_Lines[i]->setPalette(palette);
    }
}

void TBusMonitor::clearClick()
{
    // With the selection gone first, refresh() takes its path for nothing chosen and no longer
    // reaches for transfers that were cleared.
    LV_Transfers->clearSelection();
    m_recorder->clear();
    refresh();
    // refresh() can return before it gets to the waveform, for instance when the filter already
    // hid every row and the count stays 0, so waveform and frequency are emptied here in any case.
    WF_Busmonitor->clear();
    LB_MonitorFrequency->clear();
}

void TBusMonitor::filterChanged()
{
    bool ok = false;
    // The text is read as hexadecimal: "9e" gives 0x9E. An empty field or one that is no number
    // sets ok to false, which lifts the address filter instead of matching nothing.
    const uint value = ED_MonitorAddress->text().trimmed().toUInt(&ok, 16);
    m_filter->setAddress(ok && value <= 0xFF ? std::optional<uint8_t>(uint8_t(value)) : std::nullopt);
    m_filter->setFailuresOnly(CB_MonitorFailures->isChecked());
    // What a filter finds in a scan is shown opened; unfiltered, a scan is
    // one row again.
    if (m_filter->filtering())
        LV_Transfers->expandAll();
    else
        LV_Transfers->collapseAll();
}

std::vector<const RecordedTransfer *> TBusMonitor::chosen() const
{
    std::vector<const RecordedTransfer *> transfers;
    const QModelIndexList rows = LV_Transfers->selectionModel()->selectedRows();
    // With nothing selected this is everything the recorder holds, including transfers the filter
    // hides.
    if (rows.isEmpty()) {
        for (const RecordedTransfer &t : m_recorder->transfers())
            transfers.push_back(&t);
        return transfers;
    }
    for (const QModelIndex &row : rows) {
        const std::vector<const RecordedTransfer *> of = m_model->transfers(m_filter->mapToSource(row));
        transfers.insert(transfers.end(), of.begin(), of.end());
    }
    // A scan's row and some of its probes may be chosen together.
    std::sort(transfers.begin(), transfers.end(),
              [](const RecordedTransfer *a, const RecordedTransfer *b) { return a->number < b->number; });
    // unique() only drops equal neighbours, so it depends on the sort before it. A scan with
    // probes 5, 6 and 7 chosen together with its probe 6 gives 5, 6, 7, 6, sorted 5, 6, 6, 7, and
    // finally 5, 6, 7.
    transfers.erase(std::unique(transfers.begin(), transfers.end()), transfers.end());
    return transfers;
}

void TBusMonitor::selectionChanged()
{
    if (LV_Transfers->selectionModel()->selectedRows().isEmpty())
        return; // the waveform keeps what it shows
    showWaveform(chosen());
}

void TBusMonitor::showWaveform(const std::vector<const RecordedTransfer *> &transfers)
{
    if (transfers.empty()) {
        WF_Busmonitor->clear();
        LB_MonitorFrequency->clear();
        return;
    }
    // Relies on the transfers being oldest first: the first one gives the start of the span and
    // the last one its end.
    const nanoseconds from = m_recorder->operation(transfers.front()->firstOperation).time;
    const nanoseconds to = transfers.back()->end();
    std::vector<BusEvent> events;
    for (const RecordedTransfer *t : transfers)
        events.insert(events.end(), t->events.begin(), t->events.end());
    // A span of 2 ms gets 100 µs on each side; one of 100 µs would get only 5 µs and is raised to
    // the 20 µs of kWaveMargin.
    const nanoseconds margin = std::max(kWaveMargin, (to - from) / 20);
    const nanoseconds shownFrom = from - margin;
    const nanoseconds shownTo = to + margin;
    // Each slice starts with the last change up to shownFrom, so the view knows the level at its
    // left edge even if the line does not change within the span.
    WF_Busmonitor->setRecording(slice(m_recorder->levels(LineLevels::kSda), shownFrom, shownTo),
                                slice(m_recorder->levels(LineLevels::kScl), shownFrom, shownTo), std::move(events),
                                shownFrom, shownTo);
    // The view supplies the frequency text, so it has to be given the recording first.
    LB_MonitorFrequency->setText(WF_Busmonitor->frequencyText());
}

void TBusMonitor::saveTrace(const QString &path)
{
    // The range runs from first up to but not including end, and starts out as the whole
    // recording.
    uint64_t first = m_recorder->firstOperation();
    uint64_t end = m_recorder->endOperation();
    if (!LV_Transfers->selectionModel()->selectedRows().isEmpty()) {
        const std::vector<const RecordedTransfer *> transfers = chosen();
        if (!transfers.empty()) {
            first = transfers.front()->firstOperation;
            // lastOperation belongs to the transfer, hence the 1: operations 120 to 180 become the
            // range 120 to 181. The range has no gaps, so with two rows selected whatever happened
            // between them is saved as well.
            end = transfers.back()->lastOperation + 1;
        }
    }
    FileSink sink(path);
    // Nothing is written if opening fails; either failure is raised as the file's own error.
    if (!sink.open() || !writeRecordedTrace(*m_recorder, first, end, sink))
        throw sink.file().error();
}

void TBusMonitor::saveText(const QString &path)
{
    QByteArray text;
    // One UTF-8 line for each transfer. Unlike saveTrace(), this leaves out what lies between
    // selected rows.
    for (const RecordedTransfer *t : chosen())
        text += transferLogLine(t->events).toUtf8() + '\n';
    FileWriter::saveFile(path, text);
}

namespace {
// Wraps another progress view and passes each call on to it; the monitor is refreshed only from
// show(), after the inner view has been updated.
class MonitoredProgress : public ProgressView {
public:
    MonitoredProgress(std::unique_ptr<ProgressView> inner, TBusMonitor *monitor)
        : m_inner(std::move(inner)), m_monitor(monitor)
    {
    }
    void begin() override { m_inner->begin(); }
    void show(int percent) override
    {
        m_inner->show(percent);
        if (m_monitor)
            m_monitor->refreshNow();
    }
    void end() override { m_inner->end(); }

private:
    std::unique_ptr<ProgressView> m_inner;
    // Becomes null when the monitor is destroyed, so work that is still running then goes on with
    // the inner view alone.
    QPointer<TBusMonitor> m_monitor;
};
} // namespace

ProgressViews withMonitor(ProgressViews views, std::function<TBusMonitor *()> monitor)
{
    return [views = std::move(views), monitor = std::move(monitor)](const QString &caption)
               -> std::unique_ptr<ProgressView> {
        // Runs for each piece of work, not when the views are wrapped, so a monitor built in
        // between is found. Without an inner view the caller gets none, and the monitor is not
        // refreshed either.
        std::unique_ptr<ProgressView> view = views ? views(caption) : nullptr;
        if (!view)
            return view;
        return std::make_unique<MonitoredProgress>(std::move(view), monitor ? monitor() : nullptr);
    };
}
