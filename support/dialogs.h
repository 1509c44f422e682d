#pragma once
// The program's dialogs behind one small interface: the window installs the
// real ones, tests a scripted fake. Code that must ask or tell the user calls
// dialogs() and knows nothing of widgets.

#include <QString>
#include <memory>

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button; returns when the user has closed it.
    virtual void message(const QString &text) = 0;
    // An input box: the text entered, or defaultText when cancelled.
    virtual QString inputBox(const QString &caption, const QString &prompt,
                             const QString &defaultText) = 0;
    // A save-file dialog: the path chosen, or the empty text when cancelled.
    virtual QString saveFileName() = 0;
};

// The dialogs in use. Until something is installed, messages go to standard
// error and questions are answered as if cancelled.
Dialogs &dialogs();
void setDialogs(std::unique_ptr<Dialogs> dialogs);
