#pragma once
// Clicks on the rows of a list view, as a person picks a row or ticks its
// check box.

#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTreeWidget>

// A click on the row's text in the second column (the name).
inline void clickRowName(QTreeWidget *view, QTreeWidgetItem *row)
{
    const QRect r = view->visualItemRect(row);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                      QPoint(view->columnViewportPosition(1) + 10, r.center().y()));
}

// A click on the row's check box in the first column.
inline void clickRowCheckBox(QTreeWidget *view, QTreeWidgetItem *row)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = view->visualItemRect(row);
    option.rect.setWidth(view->columnWidth(0));
    option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration;
    option.decorationSize = view->iconSize();
    const QRect box = view->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, view);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, box.center());
}
