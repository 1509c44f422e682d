#include "app/pageregistry.h"

#include "app/systempage.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/eeprompage.h"
#include "pages/iopage.h"
#include "pages/temperaturepage.h"

#include <QString>

template <typename Page>
QWidget *makePage(QWidget *parent)
{
    return new Page(parent);
}
template QWidget *makePage<IOPage>(QWidget *);
template QWidget *makePage<ADDAPage>(QWidget *);
template QWidget *makePage<EEPROMPage>(QWidget *);
template QWidget *makePage<DisplayPage>(QWidget *);
template QWidget *makePage<TemperaturePage>(QWidget *);
template QWidget *makePage<TSystemPage>(QWidget *);

QWidget *makeAddedIOPage(const IOPage &ioPage, int k, QWidget *parent)
{
    return ioPage.newIOPage(k, parent);
}

bool isDevicePage(const QString &caption)
{
    for (const PageKind &kind : kPages) {
        if (caption == QLatin1String(kind.caption))
            return kind.onBus;
    }
    return true;
}
