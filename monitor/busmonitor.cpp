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
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

using std::chrono::nanoseconds;

namespace {
const QString kSection = QStringLiteral("Busmonitor");
const QString kVisibleKey = QStringLiteral("Visible");
const QString kHeightKey = QStringLiteral("Height");
const char *const kLineNames[6] = {"DTR", "RTS", "CTS", "DCD", "SDA", "SCL"};
// Rows are taken over this often while the monitor is shown.
constexpr int kRefreshMs = 200;
// Idle time drawn before and after the selected transfers.
constexpr nanoseconds kWaveMargin{20000};

// The changes of one line from the last before `from` to the last before `to`.
std::vector<LevelChange> slice(const std::deque<LevelChange> &changes, nanoseconds from, nanoseconds to)
{
    auto begin = std::upper_bound(changes.begin(), changes.end(), from,
                                  [](nanoseconds t, const LevelChange &c) { return t < c.time; });
    if (begin != changes.begin())
        --begin;
    const auto end = std::upper_bound(begin, changes.end(), to,
                                      [](nanoseconds t, const LevelChange &c) { return t < c.time; });
    return std::vector<LevelChange>(begin, end);
}

} // namespace

TBusMonitor::TBusMonitor(I2CBus &bus, ChipNames names, QWidget *parent)
    : QDockWidget(QStringLiteral("Busmonitor"), parent), m_bus(bus), m_recorder(std::make_shared<BusRecorder>())
{
    setObjectName(QStringLiteral("DW_Busmonitor"));
    setAllowedAreas(Qt::BottomDockWidgetArea);
    setFeatures(QDockWidget::DockWidgetClosable);

    MI_Busmonitor = new QAction(QStringLiteral("Busmonitor"), this);
    MI_Busmonitor->setObjectName(QStringLiteral("MI_Busmonitor"));
    MI_Busmonitor->setCheckable(true);
    MI_Busmonitor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(MI_Busmonitor, &QAction::toggled, this, [this](bool on) { switchedOn(on); });

    auto *contents = new QWidget(this);
    auto *layout = new QVBoxLayout(contents);
    layout->setContentsMargins(4, 2, 4, 4);
    layout->setSpacing(4);

    auto *bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("Adresse:"), contents));
    ED_MonitorAddress = new QLineEdit(contents);
    ED_MonitorAddress->setObjectName(QStringLiteral("ED_MonitorAddress"));
    ED_MonitorAddress->setPlaceholderText(QStringLiteral("alle"));
    ED_MonitorAddress->setMaxLength(2);
    ED_MonitorAddress->setFixedWidth(40);
    bar->addWidget(ED_MonitorAddress);
    CB_MonitorFailures = new QCheckBox(QStringLiteral("nur Fehler"), contents);
    CB_MonitorFailures->setObjectName(QStringLiteral("CB_MonitorFailures"));
    bar->addWidget(CB_MonitorFailures);
    PB_MonitorClear = new QPushButton(QStringLiteral("Leeren"), contents);
    PB_MonitorClear->setObjectName(QStringLiteral("PB_MonitorClear"));
    bar->addWidget(PB_MonitorClear);
    PB_MonitorSaveVcd = new QPushButton(QStringLiteral("Als VCD speichern…"), contents);
    PB_MonitorSaveVcd->setObjectName(QStringLiteral("PB_MonitorSaveVcd"));
    bar->addWidget(PB_MonitorSaveVcd);
    PB_MonitorSaveText = new QPushButton(QStringLiteral("Als Text speichern…"), contents);
    PB_MonitorSaveText->setObjectName(QStringLiteral("PB_MonitorSaveText"));
    bar->addWidget(PB_MonitorSaveText);
    bar->addSpacing(12);
    LB_MonitorFrequency = new QLabel(contents);
    LB_MonitorFrequency->setObjectName(QStringLiteral("LB_MonitorFrequency"));
    bar->addWidget(LB_MonitorFrequency);
    bar->addStretch(1);
    for (int i = 0; i < 6; ++i) {
        LB_Lines[i] = new QLabel(contents);
        LB_Lines[i]->setObjectName(QStringLiteral("LB_Line") + QLatin1String(kLineNames[i]));
        LB_Lines[i]->setAlignment(Qt::AlignCenter);
        LB_Lines[i]->setMinimumWidth(46);
        LB_Lines[i]->setAutoFillBackground(true);
        LB_Lines[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        if (i == 4)
            bar->addSpacing(8); // the bus levels apart from the port's lines
        bar->addWidget(LB_Lines[i]);
    }
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, contents);
    m_model = new TransferModel(*m_recorder, SteadyClock::read(), std::move(names), this);
    m_filter = new TransferFilter(this);
    m_filter->setSourceModel(m_model);
    LV_Transfers = new QTableView(split);
    LV_Transfers->setObjectName(QStringLiteral("LV_Transfers"));
    LV_Transfers->setModel(m_filter);
    LV_Transfers->setSelectionBehavior(QAbstractItemView::SelectRows);
    LV_Transfers->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LV_Transfers->verticalHeader()->hide();
    LV_Transfers->verticalHeader()->setDefaultSectionSize(LV_Transfers->fontMetrics().height() + 4);
    LV_Transfers->horizontalHeader()->setStretchLastSection(true);
    LV_Transfers->setWordWrap(false);
    const int columnWidths[] = {80, 165, 95, 140, 140};
    for (int c = 0; c < 5; ++c)
        LV_Transfers->setColumnWidth(c, columnWidths[c]);

    WF_Busmonitor = new WaveformView(split);
    split->addWidget(LV_Transfers);
    split->addWidget(WF_Busmonitor);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setSizes({760, 420});
    layout->addWidget(split, 1);
    setWidget(contents);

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
    connect(LV_Transfers->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { selectionChanged(); });

    updateLines();
    hide();
}

TBusMonitor::~TBusMonitor()
{
    detachFromBus();
}

void TBusMonitor::switchedOn(bool on)
{
    if (on) {
        m_recorder->setWiring(m_bus.adapter().wiring);
        m_recorder->setRecording(true);
        // Watching from now on, also over a reopening of the port.
        m_bus.setLineObserver(m_recorder);
        TI_MonitorRefresh->start();
        refresh();
    } else {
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
    if (m_bus.lineObserver() == m_recorder)
        m_bus.setLineObserver(nullptr);
}

void TBusMonitor::closeEvent(QCloseEvent *event)
{
    event->accept();
    MI_Busmonitor->setChecked(false);
}

void TBusMonitor::showEvent(QShowEvent *event)
{
    QDockWidget::showEvent(event);
    if (!m_heightApplied) {
        m_heightApplied = true;
        if (auto *window = qobject_cast<QMainWindow *>(parentWidget()))
            window->resizeDocks({this}, {m_height}, Qt::Vertical);
    }
}

void TBusMonitor::loadSettings(const TIniFile &ini)
{
    m_height = std::clamp(ini.ReadInteger(kSection, kHeightKey, kDefaultHeight), 60, 4000);
    m_heightApplied = false;
    const bool visible = ini.ReadBool(kSection, kVisibleKey, false);
    MI_Busmonitor->setChecked(visible);
}

void TBusMonitor::saveSettings(IniFileUpdate &update) const
{
    update.WriteOptionalSection(kSection, {
                                              OptionalKey::flag(kVisibleKey, MI_Busmonitor->isChecked(), false),
                                              OptionalKey::integer(kHeightKey, isVisible() ? height() : m_height,
                                                                   kDefaultHeight),
                                          });
}

void TBusMonitor::refresh()
{
    m_recorder->settle();
    QScrollBar *rows = LV_Transfers->verticalScrollBar();
    const bool atEnd = rows->value() == rows->maximum();
    const int before = m_filter->rowCount();
    m_model->refresh();
    updateLines();
    if (m_filter->rowCount() == before)
        return;
    // A list read at its end keeps following the bus.
    if (atEnd)
        LV_Transfers->scrollToBottom();
    // With nothing chosen the waveform shows the newest transfer.
    if (LV_Transfers->selectionModel()->selectedRows().isEmpty()) {
        const int last = m_filter->rowCount() - 1;
        if (const RecordedTransfer *t = last >= 0 ? m_model->transfer(m_filter->mapToSource(m_filter->index(last, 0)).row()) : nullptr)
            showWaveform({t});
        else
            showWaveform({});
    }
}

void TBusMonitor::refreshNow()
{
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
        const QString level = !m_recorder->recording() || !levels[i] ? QStringLiteral("–")
                              : *levels[i]                          ? QStringLiteral("1")
                                                                    : QStringLiteral("0");
        const QString text = QLatin1String(kLineNames[i]) + QLatin1Char(' ') + level;
        if (LB_Lines[i]->text() == text)
            continue;
        LB_Lines[i]->setText(text);
        QPalette palette = LB_Lines[i]->palette();
        palette.setColor(QPalette::Window, level == QLatin1String("1") ? QColor(0x90, 0xE0, 0x90)
                                           : level == QLatin1String("0") ? QColor(0xC8, 0xC8, 0xC8)
                                                                         : palette.color(QPalette::Button));
        LB_Lines[i]->setPalette(palette);
    }
}

void TBusMonitor::clearClick()
{
    LV_Transfers->clearSelection();
    m_recorder->clear();
    refresh();
    WF_Busmonitor->clear();
    LB_MonitorFrequency->clear();
}

void TBusMonitor::filterChanged()
{
    bool ok = false;
    const uint value = ED_MonitorAddress->text().trimmed().toUInt(&ok, 16);
    m_filter->setAddress(ok && value <= 0xFF ? std::optional<uint8_t>(uint8_t(value)) : std::nullopt);
    m_filter->setFailuresOnly(CB_MonitorFailures->isChecked());
}

std::vector<const RecordedTransfer *> TBusMonitor::chosen() const
{
    std::vector<const RecordedTransfer *> transfers;
    const QModelIndexList rows = LV_Transfers->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        for (const RecordedTransfer &t : m_recorder->transfers())
            transfers.push_back(&t);
        return transfers;
    }
    for (const QModelIndex &row : rows) {
        if (const RecordedTransfer *t = m_model->transfer(m_filter->mapToSource(row).row()))
            transfers.push_back(t);
    }
    std::sort(transfers.begin(), transfers.end(),
              [](const RecordedTransfer *a, const RecordedTransfer *b) { return a->number < b->number; });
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
    const nanoseconds from = m_recorder->operation(transfers.front()->firstOperation).time;
    const nanoseconds to = transfers.back()->end();
    std::vector<BusEvent> events;
    for (const RecordedTransfer *t : transfers)
        events.insert(events.end(), t->events.begin(), t->events.end());
    const nanoseconds shownFrom = from - kWaveMargin;
    const nanoseconds shownTo = to + kWaveMargin;
    WF_Busmonitor->setRecording(slice(m_recorder->levels(LineLevels::kSda), shownFrom, shownTo),
                                slice(m_recorder->levels(LineLevels::kScl), shownFrom, shownTo), std::move(events),
                                shownFrom, shownTo);
    LB_MonitorFrequency->setText(WF_Busmonitor->frequencyText());
}

void TBusMonitor::saveTrace(const QString &path)
{
    uint64_t first = m_recorder->firstOperation();
    uint64_t end = m_recorder->endOperation();
    if (!LV_Transfers->selectionModel()->selectedRows().isEmpty()) {
        const std::vector<const RecordedTransfer *> transfers = chosen();
        if (!transfers.empty()) {
            first = transfers.front()->firstOperation;
            end = transfers.back()->lastOperation + 1;
        }
    }
    QString error;
    std::unique_ptr<FileSink> sink = FileSink::open(path, &error);
    if (sink)
        error = writeRecordedTrace(*m_recorder, first, end, std::move(sink));
    if (!error.isEmpty())
        throw FileError(error);
}

void TBusMonitor::saveText(const QString &path)
{
    QByteArray text;
    for (const RecordedTransfer *t : chosen())
        text += transferLogLine(t->events).toUtf8() + '\n';
    FileWriter::saveFile(path, text);
}

namespace {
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
    QPointer<TBusMonitor> m_monitor;
};
} // namespace

ProgressViews withMonitor(ProgressViews views, TBusMonitor *monitor)
{
    return [views = std::move(views), monitor = QPointer<TBusMonitor>(monitor)](const QString &caption)
               -> std::unique_ptr<ProgressView> {
        std::unique_ptr<ProgressView> view = views ? views(caption) : nullptr;
        if (!view)
            return view;
        return std::make_unique<MonitoredProgress>(std::move(view), monitor);
    };
}
