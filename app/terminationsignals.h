#pragma once
// SIGTERM and SIGINT (Ctrl-C) end the window as closing it does: the port
// closed, QUORAN.ini written, the trace and the log complete. A signal may
// come at any time, the start-up scan in the window's constructor included,
// before the event loop runs: the handler only notes the request, which the
// scan asks between its probes (terminationRequested()), and wakes the event
// loop through a pipe to itself, whose other end a QSocketNotifier watches.

#include <QObject>
#include <functional>

class QSocketNotifier;

// Whether SIGTERM or SIGINT came since the handlers were installed.
bool terminationRequested();

class TerminationSignals : public QObject {
public:
    // Installs the handlers for the object's lifetime. onRequest runs in the
    // event loop, once for each signal; a signal that came before the loop
    // runs is handed on as soon as it does.
    explicit TerminationSignals(std::function<void()> onRequest, QObject *parent = nullptr);
    ~TerminationSignals() override;

private:
    std::function<void()> m_onRequest;
    QSocketNotifier *m_notifier = nullptr;
};
