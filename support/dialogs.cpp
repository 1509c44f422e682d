#include "support/dialogs.h"

#include <cstdio>

namespace {
class ConsoleDialogs : public Dialogs {
public:
    void message(const QString &text) override
    {
        std::fprintf(stderr, "%s\n", qPrintable(text));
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
