#pragma once
// The real dialogs: a message box with an OK button, the input box, the
// save-file dialog and the "about" box, each modal over the main window.

#include "support/dialogs.h"

#include <QString>
#include <functional>

class QWidget;

class WidgetDialogs : public Dialogs {
public:
    // parent is asked at each dialog, so the dialogs follow the window that
    // exists at that moment (none before it is created, none after it goes).
    explicit WidgetDialogs(std::function<QWidget *()> parent,
                           QString program = QStringLiteral("brevatel"));

    // Once a termination was asked for, every event loop ends at once and a
    // message box would vanish unread: the message goes to standard error,
    // after the program's name, and toldOnStandardError() says so.
    void message(const QString &text) override;
    // The detail behind the box's "Details" button.
    void messageWithDetail(const QString &text, const QString &detail) override;
    bool toldOnStandardError() const { return m_toldOnStandardError; }
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override;
    QString saveFileName(const SaveFileKind &kind) override;
    void about(const QString &title, const QString &text) override;

private:
    std::function<QWidget *()> m_parent;
    QString m_program;
    bool m_toldOnStandardError = false;
};
