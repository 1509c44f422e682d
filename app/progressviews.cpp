#include "app/progressviews.h"

#include "app/statuspanels.h"

#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

QString progressText(const QString &caption, int percent)
{
    return QStringLiteral("%1 … %2 %").arg(caption).arg(percent);
}

BusyCursorView::~BusyCursorView()
{
    if (m_busy)
        QGuiApplication::restoreOverrideCursor();
}

void BusyCursorView::begin()
{
    if (m_busy)
        return;
    m_busy = true;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void BusyCursorView::end()
{
    if (!m_busy)
        return;
    m_busy = false;
    QGuiApplication::restoreOverrideCursor();
}

StatusLineProgress::StatusLineProgress(TStatusPanels *statusBar, QString caption)
    : m_bar(statusBar), m_caption(std::move(caption))
{
}

void StatusLineProgress::begin()
{
    BusyCursorView::begin();
    if (m_bar)
        m_before = m_bar->panelText(0);
}

void StatusLineProgress::show(int percent)
{
    if (!m_bar)
        return;
    m_bar->setPanelText(0, progressText(m_caption, percent));
    // Painted now, without a trip through the event loop, which would
    // also deliver the clicks and key presses waiting there.
    m_bar->repaint();
}

void StatusLineProgress::end()
{
    if (m_bar) {
        m_bar->setPanelText(0, m_before);
        m_bar->repaint();
    }
    BusyCursorView::end();
}

StartupProgressWindow::StartupProgressWindow(QString caption) : m_caption(std::move(caption)) {}

StartupProgressWindow::~StartupProgressWindow() = default;

void StartupProgressWindow::begin()
{
    BusyCursorView::begin();
    auto *frame = new QFrame(nullptr, Qt::SplashScreen | Qt::WindowStaysOnTopHint);
    m_window.reset(frame);
    frame->setObjectName(QLatin1String(kStartupProgressName));
    frame->setWindowTitle(QStringLiteral("Brevatel"));
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setAttribute(Qt::WA_ShowWithoutActivating);
    auto *layout = new QVBoxLayout(frame);
    auto *title = new QLabel(QStringLiteral("Brevatel"), frame);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_text = new QLabel(m_caption, frame);
    m_text->setObjectName(QStringLiteral("LB_Progress"));
    m_bar = new QProgressBar(frame);
    m_bar->setObjectName(QStringLiteral("PB_Progress"));
    m_bar->setRange(0, 100);
    m_bar->setTextVisible(false);
    layout->addWidget(title);
    layout->addWidget(m_text);
    layout->addWidget(m_bar);
    frame->setFixedSize(qMax(300, frame->sizeHint().width()), frame->sizeHint().height());
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        frame->move(screen->availableGeometry().center() - frame->rect().center());
    frame->show(); // painted by the first show(percent), right after
}

void StartupProgressWindow::show(int percent)
{
    if (!m_window)
        return;
    m_text->setText(progressText(m_caption, percent));
    m_bar->setValue(percent);
    m_window->repaint();
}

void StartupProgressWindow::end()
{
    m_window.reset();
    m_text = nullptr;
    m_bar = nullptr;
    BusyCursorView::end();
}

std::unique_ptr<ProgressView> progressViewFor(const QWidget *window, TStatusPanels *statusBar,
                                              const QString &caption)
{
    if (window && window->isVisible())
        return std::make_unique<StatusLineProgress>(statusBar, caption);
    return std::make_unique<StartupProgressWindow>(caption);
}

ProgressViews progressViewsFor(const QWidget *window, TStatusPanels *statusBar)
{
    return [window = QPointer<const QWidget>(window), statusBar = QPointer<TStatusPanels>(statusBar)](
               const QString &caption) { return progressViewFor(window, statusBar, caption); };
}
