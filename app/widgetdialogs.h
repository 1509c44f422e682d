#pragma once
// The real dialogs: a message box with an OK button, the input box and the
// save-file dialog, each modal over the main window.

#include "support/dialogs.h"

#include <functional>

class QWidget;

class WidgetDialogs : public Dialogs {
public:
    // parent is asked at each dialog, so the dialogs follow the window that
    // exists at that moment (none before it is created, none after it goes).
    explicit WidgetDialogs(std::function<QWidget *()> parent);

    void message(const QString &text) override;
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override;
    QString saveFileName() override;

private:
    std::function<QWidget *()> m_parent;
};
