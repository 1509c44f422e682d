#include "app/pagecontrol.h"

#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent) {}

void TPageControl::setImages(const TImageList &images)
{
    m_images = images;
    for (int i = 0; i < count(); ++i)
        setTabIcon(i, m_images.icon(tabImage(i)));
}

int TPageControl::tabImage(int index) const
{
    const QVariant image = tabBar()->tabData(index);
    return image.isValid() ? image.toInt() : -1;
}

void TPageControl::setTabImage(int index, int image)
{
    if (index < 0 || index >= count())
        return;
    tabBar()->setTabData(index, image);
    setTabIcon(index, m_images.icon(image));
}

QRect TPageControl::pageArea() const
{
    QStyleOptionTabWidgetFrame option;
    initStyleOption(&option);
    return style()->subElementRect(QStyle::SE_TabWidgetTabContents, &option, this);
}
