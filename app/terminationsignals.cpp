#include "app/terminationsignals.h"

#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <csignal>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

std::atomic<bool> g_requested{false};
#ifdef Q_OS_UNIX
int g_pipe[2] = {-1, -1};
#endif

// Only what is safe in a signal handler: an atomic store and write().
void noteRequest(int)
{
    g_requested = true;
#ifdef Q_OS_UNIX
    const int saved = errno;
    if (g_pipe[1] >= 0) {
        const char byte = 1;
        [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    }
    errno = saved;
#endif
}

} // namespace

bool terminationRequested()
{
    return g_requested.load();
}

TerminationSignals::TerminationSignals(std::function<void()> onRequest, QObject *parent)
    : QObject(parent), m_onRequest(std::move(onRequest))
{
    g_requested = false;
#ifdef Q_OS_UNIX
    if (::pipe(g_pipe) == 0) {
        for (int fd : g_pipe) {
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        }
        m_notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char bytes[16];
            while (::read(g_pipe[0], bytes, sizeof bytes) > 0) {
            }
            if (m_onRequest)
                m_onRequest();
        });
    }
    // Restarted, not broken off: a line call in progress when the signal
    // comes completes, and the work ends at the next probe.
    struct sigaction action {};
    action.sa_handler = noteRequest;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
#else
    std::signal(SIGINT, noteRequest);
    std::signal(SIGTERM, noteRequest);
    // No pipe to wake the loop with: it looks now and then.
    auto *watch = new QTimer(this);
    connect(watch, &QTimer::timeout, this, [this, handed = false]() mutable {
        if (g_requested && !handed && m_onRequest) {
            handed = true;
            m_onRequest();
        }
    });
    watch->start(100);
#endif
}

TerminationSignals::~TerminationSignals()
{
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
#ifdef Q_OS_UNIX
    delete m_notifier;
    m_notifier = nullptr;
    for (int &fd : g_pipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
#endif
}
