#include "app/imagelist.h"

#include <QPainter>
#include <QRadialGradient>

QIcon TImageList::icon(int index) const
{
    if (index < 0 || index >= count())
        return QIcon();
    return QIcon(m_images[index]);
}

QPixmap TImageList::pixmap(int index) const
{
    return m_images.value(index);
}

void TImageList::add(const QPixmap &image)
{
    m_images << image;
}

TImageList TImageList::pageLamps()
{
    TImageList list;
    list.add(drawLamp(QColor(0, 170, 0)));
    list.add(drawLamp(QColor(210, 0, 0)));
    return list;
}

QPixmap TImageList::drawLamp(const QColor &colour, int size)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.5, 1.5, size - 3.0, size - 3.0);
    // A highlight up left makes the lamp read as a lit glass dome.
    QRadialGradient glow(body.center() - QPointF(size / 6.0, size / 6.0), size / 2.0);
    glow.setColorAt(0.0, colour.lighter(170));
    glow.setColorAt(0.6, colour);
    glow.setColorAt(1.0, colour.darker(140));
    painter.setBrush(glow);
    painter.setPen(QPen(colour.darker(200), 1.0));
    painter.drawEllipse(body);
    return pixmap;
}
