#pragma once
// The application style, whose standard icons are read only when first
// drawn or measured. The menu bar and a tool bar ask for their overflow
// button's icon as they are made (six images read and decoded, a
// millisecond of the start-up), though the button shows only when the
// controls do not fit; so does a dock's title bar. The icons look and
// behave as the style's own.

#include <QProxyStyle>

class DeferredIconStyle : public QProxyStyle {
public:
    // Over a new instance of the style of that name (QStyleFactory's key).
    explicit DeferredIconStyle(const QString &key);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
};
