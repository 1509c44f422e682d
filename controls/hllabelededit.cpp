#include "hllabelededit.h"

#include <QEvent>
#include <QLabel>

THLLabeledEdit::THLLabeledEdit(QWidget *parent)
    : TTypedLineEdit(parent)
    , m_label(new QLabel(parent))
{
    m_label->setBuddy(this);
    m_label->setVisible(false);
    followParent();
}

THLLabeledEdit::~THLLabeledEdit()
{
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    delete m_label; // null when the parent has deleted it first
}

void THLLabeledEdit::setErrorNo(int32_t number)
{
    m_errorNo = number >= 0 && number <= 3 ? number : 0;
}

void THLLabeledEdit::changeHandling()
{
    readText();
    m_errorNo = ValidateValue();
    emit OnChange();
}

void THLLabeledEdit::setLabelPosition(TLabelPosition position)
{
    m_labelPosition = position;
    placeLabel();
}

void THLLabeledEdit::setLabelSpacing(int pixels)
{
    m_labelSpacing = pixels;
    placeLabel();
}

void THLLabeledEdit::followParent()
{
    QWidget *parent = parentWidget();
    if (m_watchedParent != parent) {
        if (m_watchedParent)
            m_watchedParent->removeEventFilter(this);
        m_watchedParent = parent;
        // A changed caption asks the parent for a new layout: the label's
        // size and with it its place follow from that request.
        if (parent)
            parent->installEventFilter(this);
    }
    if (m_label && m_label->parentWidget() != parent) {
        m_label->setParent(parent);
        m_label->setVisible(parent && isVisibleTo(parent));
    }
    placeLabel();
}

void THLLabeledEdit::placeLabel()
{
    if (!m_label)
        return;
    m_label->adjustSize();
    const QRect edit = geometry();
    const QSize label = m_label->size();
    QPoint at;
    switch (m_labelPosition) {
    case TLabelPosition::lpAbove:
        at = {edit.left(), edit.top() - label.height() - m_labelSpacing};
        break;
    case TLabelPosition::lpBelow:
        at = {edit.left(), edit.bottom() + 1 + m_labelSpacing};
        break;
    case TLabelPosition::lpLeft:
        at = {edit.left() - label.width() - m_labelSpacing,
              edit.top() + (edit.height() - label.height()) / 2};
        break;
    case TLabelPosition::lpRight:
        at = {edit.right() + 1 + m_labelSpacing,
              edit.top() + (edit.height() - label.height()) / 2};
        break;
    }
    m_label->move(at);
}

bool THLLabeledEdit::event(QEvent *event)
{
    const bool handled = TTypedLineEdit::event(event);
    if (event->type() == QEvent::ParentChange)
        followParent();
    return handled;
}

bool THLLabeledEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedParent && event->type() == QEvent::LayoutRequest)
        placeLabel();
    return TTypedLineEdit::eventFilter(watched, event);
}

void THLLabeledEdit::moveEvent(QMoveEvent *event)
{
    TTypedLineEdit::moveEvent(event);
    placeLabel();
}

void THLLabeledEdit::resizeEvent(QResizeEvent *event)
{
    TTypedLineEdit::resizeEvent(event);
    placeLabel();
}

void THLLabeledEdit::showEvent(QShowEvent *event)
{
    TTypedLineEdit::showEvent(event);
    if (m_label && m_label->parentWidget()) {
        placeLabel();
        m_label->show();
    }
}

void THLLabeledEdit::hideEvent(QHideEvent *event)
{
    TTypedLineEdit::hideEvent(event);
    // Only an explicit hide hides the caption; a hidden window hides both.
    if (m_label && !event->spontaneous() && isHidden())
        m_label->hide();
}

void THLLabeledEdit::changeEvent(QEvent *event)
{
    TTypedLineEdit::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_label)
        m_label->setEnabled(isEnabled());
}
