#pragma once
// Where the window has no display to go to (over SSH, say), the program
// ends with one line that says so and how to start it on one, instead of
// Qt's abort with its advice to reinstall.

#include <QProcessEnvironment>
#include <QString>

// The line for a start without a display: DISPLAY unset (display empty) or
// naming a display that cannot be reached.
QString noDisplayMessage(const QString &program, const QString &display);

// The line when the window system Qt is going to use needs a display and
// the environment names none; empty when there is one, or the platform is
// one that needs none (offscreen, vnc, a framebuffer, Windows, macOS).
QString missingDisplayMessage(const QString &program, const QProcessEnvironment &environment);

// Watches the application object's construction: Qt's messages meanwhile
// are held back, and given on afterwards; if no window system plugin can be
// started, the held messages are dropped, the one line is printed, and the
// program ends with exit code 1 at once, as Qt would end it with its abort.
class DisplayConnectionGuard {
public:
    explicit DisplayConnectionGuard(const QString &program);
    ~DisplayConnectionGuard();
    DisplayConnectionGuard(const DisplayConnectionGuard &) = delete;
    DisplayConnectionGuard &operator=(const DisplayConnectionGuard &) = delete;
};
