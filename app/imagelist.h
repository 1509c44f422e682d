#pragma once
// Small images kept by index, like the tab icons of the page control. An
// index that holds no image gives the null icon, so a tab set to it shows
// no image at all.

#include <QColor>
#include <QIcon>
#include <QList>
#include <QPixmap>

class TImageList {
public:
    int count() const { return int(m_images.size()); }
    QIcon icon(int index) const;
    QPixmap pixmap(int index) const;
    void add(const QPixmap &image);

    // The lamps of the page tabs: 0 green (page usable), 1 red (page
    // disabled), 16 x 16 each.
    static TImageList pageLamps();
    // A round lamp of the given colour on a transparent square.
    static QPixmap drawLamp(const QColor &colour, int size = 16);

private:
    QList<QPixmap> m_images;
};

inline constexpr int kGreenLamp = 0;
inline constexpr int kRedLamp = 1;
