#include "app/pageregistry.h"

#include "app/systempage.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/eeprompage.h"
#include "pages/iopage.h"
#include "pages/temperaturepage.h"

#include <QString>

template <typename Page>
QWidget *makePage(I2CBus &bus, QWidget *parent)
{
    return new Page(bus, parent);
}
template QWidget *makePage<IOPage>(I2CBus &, QWidget *);
template QWidget *makePage<ADDAPage>(I2CBus &, QWidget *);
template QWidget *makePage<EEPROMPage>(I2CBus &, QWidget *);
template QWidget *makePage<DisplayPage>(I2CBus &, QWidget *);
template QWidget *makePage<TemperaturePage>(I2CBus &, QWidget *);
template QWidget *makePage<TSystemPage>(I2CBus &, QWidget *);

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
