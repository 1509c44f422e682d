#pragma once
// The program's dialogs behind one small interface: the window installs the
// real ones, tests a scripted fake. Code that must ask or tell the user calls
// dialogs() and knows nothing of widgets.

#include <QString>
#include <QStringList>
#include <memory>

// What a save dialog offers: the kinds of file to choose from ("VCD-Dateien
// (*.vcd)"; every file is offered after them) and the suffix a name typed
// without one is given ("vcd"). Left empty: every file, the name as typed.
struct SaveFileKind {
    QStringList filters;
    QString defaultSuffix;
};

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // A message box with an OK button; returns when the user has closed it.
    virtual void message(const QString &text) = 0;
    // The same with detail text under it (what the system said).
    virtual void messageWithDetail(const QString &text, const QString &detail)
    {
        (void)detail;
        message(text);
    }
    // An input box: the text entered, or defaultText when cancelled.
    virtual QString inputBox(const QString &caption, const QString &prompt,
                             const QString &defaultText) = 0;
    // A save-file dialog: the path chosen, or the empty text when cancelled.
    virtual QString saveFileName(const SaveFileKind &kind) = 0;
    // The program's "about" box: a title and a text of several lines.
    virtual void about(const QString &title, const QString &text) = 0;
};

// The dialogs in use. Until something is installed, messages go to standard
// error and questions are answered as if cancelled.
Dialogs &dialogs();
void setDialogs(std::unique_ptr<Dialogs> dialogs);
// Installs dialogs and hands back the ones they replace.
std::unique_ptr<Dialogs> exchangeDialogs(std::unique_ptr<Dialogs> dialogs);
