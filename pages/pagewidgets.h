#pragma once
// Small widgets the device pages share: a radio group with an item index, a
// check list box, a page status bar of one fixed panel; and the typed
// controls as the pages set them up.

#include "controls/combobox_save.h"
#include "controls/hledit.h"
#include "controls/hllabelededit.h"

#include <QGroupBox>
#include <QListWidget>
#include <QStatusBar>
#include <QStringList>

class QButtonGroup;
class QLabel;
class QRadioButton;

// A group box of radio buttons, one per item, chosen by index as on the
// platform's radio group: exactly one item is chosen once an index is set.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(int ItemIndex READ ItemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
public:
    TRadioGroup(const QString &name, const QString &caption, const QStringList &items,
                int itemIndex, QWidget *parent = nullptr);

    QStringList Items() const { return m_items; }
    // The chosen item counted from 0, or -1 when none is chosen.
    int ItemIndex() const;
    void setItemIndex(int index);
    QRadioButton *button(int index) const;

signals:
    // After every change of the chosen item, by the user or by code.
    void itemIndexChanged(int index);

private:
    QStringList m_items;
    QButtonGroup *m_buttons;
};

// A list of items, each with a check box; none checked at start.
class TCheckListBox : public QListWidget {
    Q_OBJECT
public:
    TCheckListBox(const QString &name, const QStringList &items, QWidget *parent = nullptr);

    bool Checked(int index) const;
    void setChecked(int index, bool checked);
    // The size that shows every item whole without scroll bars.
    int fullWidth() const;
    int fullHeight() const;
};

// A page's own status bar: one panel of a fixed width with its text.
class TPageStatusBar : public QStatusBar {
    Q_OBJECT
public:
    TPageStatusBar(const QString &name, const QString &text, int width, QWidget *parent = nullptr);

    QLabel *panel() const { return m_panel; }
    QString panelText() const;
    void setPanelText(const QString &text);

private:
    QLabel *m_panel;
};

// An address selector: a drop-down list (pick only) of the address bytes the
// bus scan found, field type All, Digits 0, highlighted black on yellow.
TComboBox_SAVE *newAddressSelector(const QString &name, int width, QWidget *parent);

// A typed edit with its field type set before its text.
THLEdit *newHLEdit(const QString &name, TFieldtype type, const QString &text, QWidget *parent);

// A typed edit with its caption above it or to its left, field type set
// before its text.
THLLabeledEdit *newLabeledEdit(const QString &name, TFieldtype type, const QString &caption,
                               THLLabeledEdit::TLabelPosition position, const QString &text,
                               QWidget *parent);

// The caption of a labeled edit floats beside the edit in the edit's parent,
// outside any layout. This box takes the edit in and keeps the caption's room
// free in its margin, so the pair can sit in a layout like one control.
QWidget *labeledEditBox(THLLabeledEdit *edit);
