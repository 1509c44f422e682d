#pragma once
// Every user action runs through runHandler: an error raised inside the
// handler ends it and is shown in a message box with the error's text, and
// the program goes on with the next user action. No handler builds its own
// message box for such errors.

#include <functional>
#include <utility>

// Runs the handler; returns false when an error ended it (after showing it).
bool runHandler(const std::function<void()> &handler);

// A slot for connect() that runs f through runHandler, whatever the signal's
// arguments: connect(button, &QPushButton::clicked, this, guarded([this] { PB_XClick(); })).
template <class F>
auto guarded(F f)
{
    return [f = std::move(f)](auto &&...) { runHandler(f); };
}
