#pragma once
// What a person sees of long bus work (see support/progress.h): in the shown
// window the status line's first panel and a busy cursor; during start-up,
// before the window shows, a small window of its own. Both only repaint
// themselves: no input event is processed while the work runs.

#include "support/progress.h"

#include <QPointer>
#include <QString>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;
class TStatusPanels;

// "Suche Bausteine … 37 %".
QString progressText(const QString &caption, int percent);

// The busy cursor while the view is begun.
class BusyCursorView : public ProgressView {
public:
    ~BusyCursorView() override;
    void begin() override;
    void end() override;

private:
    bool m_busy = false;
};

// Panel 0 of the window's status bar shows the progress; the text it held
// comes back at the end.
class StatusLineProgress : public BusyCursorView {
public:
    StatusLineProgress(TStatusPanels *statusBar, QString caption);
    void begin() override;
    void show(int percent) override;
    void end() override;

private:
    QPointer<TStatusPanels> m_bar;
    QString m_caption;
    QString m_before;
};

// A small window with the caption and a progress bar, in the middle of the
// screen, gone at the end. Its object name is kStartupProgressName.
class StartupProgressWindow : public BusyCursorView {
public:
    explicit StartupProgressWindow(QString caption);
    ~StartupProgressWindow() override;
    void begin() override;
    void show(int percent) override;
    void end() override;

private:
    QString m_caption;
    std::unique_ptr<QWidget> m_window;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
};
inline constexpr const char *kStartupProgressName = "FO_Progress";

// The view for work in this window: its status line once the window is
// shown, else the start-up window.
std::unique_ptr<ProgressView> progressViewFor(const QWidget *window, TStatusPanels *statusBar,
                                              const QString &caption);
// The same as a factory, for whatever runs long bus work in this window.
ProgressViews progressViewsFor(const QWidget *window, TStatusPanels *statusBar);
