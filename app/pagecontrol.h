#pragma once
// The page control: a tab widget whose tab icons come from an image list by
// number, as the platform's page control draws them.

#include "app/imagelist.h"

#include <QTabWidget>

class TPageControl : public QTabWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget *parent = nullptr);

    void setImages(const TImageList &images);
    const TImageList &images() const { return m_images; }

    // The image number of a tab; a number the list does not hold shows no
    // image.
    int tabImage(int index) const;
    void setTabImage(int index, int image);

    // The area a page gets inside the control at its present size.
    QRect pageArea() const;

private:
    TImageList m_images;
};
