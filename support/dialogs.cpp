#include "support/dialogs.h"

#include <cstdio>

namespace {
class ConsoleDialogs : public Dialogs {
public:
    void message(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    void messageWithDetail(const QString &text, const QString &detail) override
    {
        std::fprintf(stderr, "%s: %s\n", qPrintable(text), qPrintable(detail));
    }
    QString inputBox(const QString &, const QString &, const QString &defaultText) override
    {
        return defaultText;
    }
    QString saveFileName(const SaveFileKind &) override { return {}; }
    void about(const QString &, const QString &text) override { message(text); }
};

std::unique_ptr<Dialogs> &current()
{
    static std::unique_ptr<Dialogs> instance = std::make_unique<ConsoleDialogs>();
    return instance;
}
} // namespace

Dialogs &dialogs()
{
    return *current();
}

void setDialogs(std::unique_ptr<Dialogs> dialogs)
{
    current() = dialogs ? std::move(dialogs) : std::make_unique<ConsoleDialogs>();
}

std::unique_ptr<Dialogs> exchangeDialogs(std::unique_ptr<Dialogs> dialogs)
{
    std::unique_ptr<Dialogs> previous = std::move(current());
    setDialogs(std::move(dialogs));
    return previous;
}
