#pragma once
// The bus monitor: a dock at the bottom of the main window with every
// transfer as a row (a scan as one row that opens to its probes), the
// present levels of the lines, and the waveform of the selected transfers,
// which it saves as a trace or as the transfer log's text. Its controls sit
// in its title bar, so that the list has the room the pages leave. A thin view: the recording is BusRecorder's, the rows
// TransferModel's, the waveform's geometry waveformGeometry()'s.
//
// It records only while it is switched on; then it is its bus's line
// observer, otherwise it is not on the line path at all.

#include "capture/busrecorder.h"
#include "monitor/transfermodel.h"
#include "support/progress.h"

#include <QDockWidget>
#include <chrono>
#include <functional>
#include <memory>

class I2CBus;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeView;
class QTimer;
class IniFileUpdate;
class TIniFile;
class WaveformView;

// Section "Busmonitor" of QUORAN.ini: Visible (0/1) and Height (pixels), a
// section of its own (IniFileUpdate::WriteOptionalSection): written once the
// monitor was left shown or had another height, or when the file already
// has it.
struct BusMonitorSettings {
    static constexpr int kDefaultHeight = 260;
    bool visible = false;
    int height = kDefaultHeight;

    static BusMonitorSettings read(const TIniFile &ini);
    void write(IniFileUpdate &update) const;
};

// The monitor's "Busmonitor" action (Ctrl+M, checkable), for a window that
// puts it in its menu before the monitor exists.
QAction *newBusMonitorToggle(QObject *parent);

class TBusMonitor : public QDockWidget {
    Q_OBJECT
public:
    // names gives the chip kind of an address byte for the rows.
    // Watches bus while it is switched on; bus outlives the monitor.
    // toggle: the action that switches it (newBusMonitorToggle()), made by
    // a window that builds the monitor only when it is first wanted; none:
    // the monitor makes its own.
    TBusMonitor(I2CBus &bus, ChipNames names, QWidget *parent = nullptr, QAction *toggle = nullptr);
    ~TBusMonitor() override;

    // "Busmonitor", Ctrl+M: shows or hides the monitor, and records while
    // it is checked.
    QAction *toggleAction() const { return MI_Busmonitor; }
    // Shown and recording, or hidden, as the toggle says: for a monitor
    // made after its toggle was checked.
    void followToggle();

    // What QUORAN.ini keeps of it: shown or not, and its height.
    BusMonitorSettings settings() const;
    // The height it takes when it is next shown.
    void setShownHeight(int height);

    // Rows for what the recorder took since the last refresh; the lines'
    // levels. A timer calls it while the monitor is shown.
    void refresh();
    // The same, painted at once without the event loop: for long bus work.
    void refreshNow();

    BusRecorder &recorder() { return *m_recorder; }
    TransferModel *transfers() const { return m_model; }

    // The controls, by their object names.
    QAction *MI_Busmonitor;
    QTreeView *LV_Transfers;
    QLineEdit *ED_MonitorAddress;
    QCheckBox *CB_MonitorFailures;
    QPushButton *PB_MonitorClear;
    QPushButton *PB_MonitorSaveVcd;
    QPushButton *PB_MonitorSaveText;
    QLabel *LB_MonitorFrequency;
    QToolButton *PB_MonitorClose;
    WaveformView *WF_Busmonitor;
    QTimer *TI_MonitorRefresh;

    // The present levels, in the order DTR, RTS, CTS, DCD, SDA, SCL; object
    // names LB_LineDTR and so on.
    QLabel *LB_Lines[6];

    // Saving, the selection (or everything, with no row selected) to path;
    // raises FileError when the file cannot be written.
    void saveTrace(const QString &path);
    void saveText(const QString &path);

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    I2CBus &m_bus;
    // The parts the constructor makes, in this order.
    void createTitleBar();
    void createContents(ChipNames names);
    void connectControls();
    void switchedOn(bool on);
    void detachFromBus();
    void clearClick();
    void selectionChanged();
    // The waveform of these transfers, oldest first; none: empty.
    void showWaveform(const std::vector<const RecordedTransfer *> &transfers);
    void filterChanged();
    void updateLines();
    // The transfers of the selected rows, oldest first; all when none is
    // selected.
    std::vector<const RecordedTransfer *> chosen() const;

    std::shared_ptr<BusRecorder> m_recorder;
    TransferModel *m_model;
    TransferFilter *m_filter;
    int m_height = BusMonitorSettings::kDefaultHeight;
    bool m_heightApplied = false;
    uint64_t m_refreshedEnd = 0; // the recorder's next transfer number at the last refresh
};

// The views of long bus work that also refresh the monitor each time they
// show progress, so its rows appear while the work runs. monitor gives the
// monitor when the work begins, or none while there is none.
ProgressViews withMonitor(ProgressViews views, std::function<TBusMonitor *()> monitor);
