#include "pages/pagewidgets.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

TRadioGroup::TRadioGroup(const QString &name, const QString &caption, const QStringList &items,
                         int itemIndex, QWidget *parent)
    : QGroupBox(caption, parent), m_items(items), m_buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(2);
    for (int i = 0; i < items.size(); ++i) {
        auto *button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    setItemIndex(itemIndex);
    connect(m_buttons, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        if (checked)
            emit itemIndexChanged(id);
    });
}

int TRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

void TRadioGroup::setItemIndex(int index)
{
    if (QAbstractButton *chosen = m_buttons->button(index)) {
        chosen->setChecked(true);
        return;
    }
    // No item: the exclusive group would keep its choice otherwise.
    m_buttons->setExclusive(false);
    for (QAbstractButton *button : m_buttons->buttons())
        button->setChecked(false);
    m_buttons->setExclusive(true);
}

QRadioButton *TRadioGroup::button(int index) const
{
    return qobject_cast<QRadioButton *>(m_buttons->button(index));
}

TCheckListBox::TCheckListBox(const QString &name, const QStringList &items, QWidget *parent)
    : QListWidget(parent)
{
    setObjectName(name);
    for (const QString &text : items) {
        auto *item = new QListWidgetItem(text, this);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

bool TCheckListBox::Checked(int index) const
{
    const QListWidgetItem *entry = item(index);
    return entry && entry->checkState() == Qt::Checked;
}

void TCheckListBox::setChecked(int index, bool checked)
{
    if (QListWidgetItem *entry = item(index))
        entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

int TCheckListBox::fullWidth() const
{
    return sizeHintForColumn(0) + 2 * frameWidth() + 4;
}

int TCheckListBox::fullHeight() const
{
    int rows = 0;
    for (int i = 0; i < count(); ++i)
        rows += sizeHintForRow(i);
    return rows + 2 * frameWidth();
}

TPageStatusBar::TPageStatusBar(const QString &name, const QString &text, int width, QWidget *parent)
    : QStatusBar(parent), m_panel(new QLabel(text, this))
{
    setObjectName(name);
    setSizeGripEnabled(false);
    m_panel->setObjectName(name + QStringLiteral("_Panel0"));
    m_panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_panel->setMinimumWidth(width);
    m_panel->setMaximumWidth(width);
    addWidget(m_panel);
}

QString TPageStatusBar::panelText() const
{
    return m_panel->text();
}

void TPageStatusBar::setPanelText(const QString &text)
{
    m_panel->setText(text);
}

TComboBox_SAVE *newAddressSelector(const QString &name, int width, QWidget *parent)
{
    auto *selector = new TComboBox_SAVE(parent);
    selector->setObjectName(name);
    selector->setEditable(false);
    selector->setFieldtype(TFieldtype::All);
    selector->setDigits(0);
    selector->setHighlightedcolor(QColor(255, 255, 0));
    selector->setHLTextColor(QColor(0, 0, 0));
    selector->setFixedWidth(width);
    return selector;
}

THLEdit *newHLEdit(const QString &name, TFieldtype type, const QString &text, QWidget *parent)
{
    auto *edit = new THLEdit(parent);
    edit->setObjectName(name);
    edit->setFieldtype(type);
    edit->setText(text);
    return edit;
}

THLLabeledEdit *newLabeledEdit(const QString &name, TFieldtype type, const QString &caption,
                               THLLabeledEdit::TLabelPosition position, const QString &text,
                               QWidget *parent)
{
    auto *edit = new THLLabeledEdit(parent);
    edit->setObjectName(name);
    edit->EditLabel()->setText(caption);
    edit->setLabelPosition(position);
    edit->setFieldtype(type);
    edit->setText(text);
    return edit;
}

namespace {

// Keeps the caption's room in its margin as the caption changes size (a new
// text or a scaled font).
class LabeledEditBox : public QWidget {
public:
    explicit LabeledEditBox(THLLabeledEdit *edit)
        : QWidget(edit->parentWidget()), m_edit(edit), m_layout(new QHBoxLayout(this))
    {
        edit->setParent(this);
        m_layout->addWidget(edit);
        edit->EditLabel()->installEventFilter(this);
        fitCaption();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_edit->EditLabel() && event->type() == QEvent::Resize)
            fitCaption();
        return QWidget::eventFilter(watched, event);
    }

private:
    void fitCaption()
    {
        const QLabel *label = m_edit->EditLabel();
        const QSize caption = label->size().expandedTo(label->sizeHint());
        const int room = m_edit->LabelSpacing();
        QMargins margins;
        switch (m_edit->LabelPosition()) {
        case THLLabeledEdit::TLabelPosition::lpAbove:
            margins.setTop(caption.height() + room);
            break;
        case THLLabeledEdit::TLabelPosition::lpBelow:
            margins.setBottom(caption.height() + room);
            break;
        case THLLabeledEdit::TLabelPosition::lpLeft:
            margins.setLeft(caption.width() + room);
            break;
        case THLLabeledEdit::TLabelPosition::lpRight:
            margins.setRight(caption.width() + room);
            break;
        }
        const bool vertical = margins.left() == 0 && margins.right() == 0;
        if (margins != m_layout->contentsMargins())
            m_layout->setContentsMargins(margins);
        setMinimumWidth(vertical ? caption.width() : 0);
    }

    THLLabeledEdit *m_edit;
    QHBoxLayout *m_layout;
};

} // namespace

QWidget *labeledEditBox(THLLabeledEdit *edit)
{
    return new LabeledEditBox(edit);
}
