// The application style's standard icons, read at their first use: the
// same images as the style's own.

#include "app/deferredicons.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <gtest/gtest.h>
#include <memory>

namespace {

TEST(DeferredIcons, EachIsTheStylesOwnOnceUsed)
{
    const QString key = QApplication::style()->name();
    DeferredIconStyle deferred(key);
    const std::unique_ptr<QStyle> own(QStyleFactory::create(key));
    // A tool bar's overflow button asks with a plain option; right to left
    // its arrow points the other way.
    QStyleOption rightToLeft;
    rightToLeft.direction = Qt::RightToLeft;
    const QStyleOption *const options[] = {nullptr, &rightToLeft};
    for (const QStyleOption *option : options) {
        for (const QStyle::StandardPixmap which : {QStyle::SP_ToolBarHorizontalExtensionButton,
                                                   QStyle::SP_TitleBarCloseButton, QStyle::SP_MessageBoxWarning}) {
            SCOPED_TRACE(testing::Message() << int(which) << (option ? " right to left" : ""));
            const QIcon icon = deferred.standardIcon(which, option);
            const QIcon expected = own->standardIcon(which, option);
            EXPECT_EQ(icon.isNull(), expected.isNull());
            EXPECT_EQ(icon.availableSizes(), expected.availableSizes());
            for (const int size : {8, 16, 32})
                EXPECT_EQ(icon.pixmap(size).toImage(), expected.pixmap(size).toImage()) << size;
        }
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
