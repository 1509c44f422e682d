#pragma once
// Dialogs for tests: records every message and answers questions from a
// script. Installed for the lifetime of a ScriptedDialogsScope.

#include "support/dialogs.h"

#include <QStringList>
#include <deque>

class ScriptedDialogs : public Dialogs {
public:
    void message(const QString &text) override { messages << text; }
    void messageWithDetail(const QString &text, const QString &detail) override
    {
        messages << text;
        details << detail;
    }
    QString inputBox(const QString &caption, const QString &prompt,
                     const QString &defaultText) override
    {
        inputPrompts << caption + QLatin1Char('|') + prompt + QLatin1Char('|') + defaultText;
        if (inputAnswers.empty())
            return defaultText; // cancelled
        QString answer = inputAnswers.front();
        inputAnswers.pop_front();
        return answer;
    }
    QString saveFileName(const SaveFileKind &kind) override
    {
        ++saveDialogs;
        saveKinds << kind.filters.join(QLatin1Char(';')) + QLatin1Char('|') + kind.defaultSuffix;
        if (saveAnswers.empty())
            return {};
        QString answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    void about(const QString &title, const QString &text) override { abouts << title + QLatin1Char('|') + text; }

    QStringList messages;          // every message box, in order
    QStringList details;           // the detail texts of those that had one
    QStringList inputPrompts;      // "caption|prompt|default" of each input box
    QStringList abouts;            // "title|text" of each about box
    int saveDialogs = 0;           // how often the save dialog was opened
    QStringList saveKinds;         // "filter;filter|suffix" of each save dialog
    std::deque<QString> inputAnswers; // texts "typed" into the next input boxes
    std::deque<QString> saveAnswers;  // paths "chosen" in the next save dialogs
};

class ScriptedDialogsScope {
public:
    ScriptedDialogsScope()
    {
        auto fake = std::make_unique<ScriptedDialogs>();
        m_fake = fake.get();
        setDialogs(std::move(fake));
    }
    ~ScriptedDialogsScope() { setDialogs(nullptr); }
    ScriptedDialogs &operator*() const { return *m_fake; }
    ScriptedDialogs *operator->() const { return m_fake; }

private:
    ScriptedDialogs *m_fake;
};
