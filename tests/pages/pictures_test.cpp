// With BREVATEL_PAGE_PICTURES naming a folder, each device page is painted
// at the size it gets in the 1032 x 746 window and saved there as a PNG.

#include "tests/pages/idlebus.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/eeprompage.h"
#include "pages/iopage.h"
#include "pages/temperaturepage.h"

#include <QDir>
#include <QPixmap>
#include <gtest/gtest.h>
#include <memory>

TEST(PagePictures, SavedWhenAskedFor)
{
    const QString folder = qEnvironmentVariable("BREVATEL_PAGE_PICTURES");
    if (folder.isEmpty())
        GTEST_SKIP() << "BREVATEL_PAGE_PICTURES names no folder";
    // The client area of the window below its menu and tabs, above SB1.
    const QSize pageArea(1024, 660);
    std::vector<std::unique_ptr<QWidget>> pages;
    pages.push_back(std::make_unique<IOPage>(idleBus()));
    static_cast<IOPage *>(pages.back().get())->Fill_IO_View();
    pages.push_back(std::make_unique<ADDAPage>(idleBus()));
    pages.push_back(std::make_unique<EEPROMPage>(idleBus()));
    pages.push_back(std::make_unique<DisplayPage>(idleBus()));
    pages.push_back(std::make_unique<TemperaturePage>(idleBus()));
    for (const auto &page : pages) {
        page->resize(pageArea);
        page->show();
        const QString path = QDir(folder).filePath(page->objectName() + QStringLiteral(".png"));
        EXPECT_TRUE(page->grab().save(path)) << path.toStdString();
        EXPECT_GE(page->minimumSizeHint().width(), 0);
        std::printf("%s minimum %dx%d hint %dx%d\n", qPrintable(page->objectName()),
                    page->minimumSizeHint().width(), page->minimumSizeHint().height(),
                    page->sizeHint().width(), page->sizeHint().height());
    }
}
