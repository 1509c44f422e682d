// The application style's standard icons, read at their first use: the
// same images as the style's own.

#include "app/deferredicons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DeferredIcons, EachIsTheStylesOwnOnceUsed)
{
    const QString key = QApplication::style()->name();
    DeferredIconStyle deferred(key);
    const std::unique_ptr<QStyle> own(QStyleFactory::create(key));
    for (const QStyle::StandardPixmap which :
         {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_TitleBarCloseButton, QStyle::SP_MessageBoxWarning}) {
        SCOPED_TRACE(int(which));
        const QIcon icon = deferred.standardIcon(which);
        const QIcon expected = own->standardIcon(which);
        EXPECT_EQ(icon.isNull(), expected.isNull());
        EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
        for (const int size : {8, 16, 32})
            EXPECT_EQ(icon.pixmap(size).toImage(), expected.pixmap(size).toImage()) << size;
    }
}

TEST(DeferredIcons, AStyleGoneLeavesAnEmptyIcon)
{
    QIcon icon;
    {
        DeferredIconStyle deferred(QApplication::style()->name());
        icon = deferred.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    }
    EXPECT_TRUE(icon.isNull());
    EXPECT_TRUE(icon.pixmap(16).isNull());
}

} // namespace
