#include "support/dispatch.h"

#include "support/dialogs.h"
#include "support/errors.h"

#include <QString>
#include <exception>
#include <new>

bool runHandler(const std::function<void()> &handler)
{
    try {
        handler();
        return true;
    } catch (const BrevatelError &e) {
        if (e.detail().isEmpty())
            dialogs().message(e.message());
        else
            dialogs().messageWithDetail(e.message(), e.detail());
    } catch (const std::bad_alloc &) {
        dialogs().message(QStringLiteral("Zu wenig Arbeitsspeicher"));
    } catch (const std::exception &e) {
        dialogs().message(QString::fromUtf8(e.what()));
    }
    return false;
}
