#include "typedlineedit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>

#include <algorithm>

TTypedLineEdit::TTypedLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , TTypedField(Form::Edit)
{
    // textChanged comes for every change, also for the control's own
    // cleaning: that second pass finds a clean text and changes nothing.
    connect(this, &QLineEdit::textChanged, this, [this] { changeHandling(); });
}

TTypedLineEdit::~TTypedLineEdit() = default;

void TTypedLineEdit::keyPressEvent(QKeyEvent *event)
{
    const std::optional<QChar> typed = typedCharacter(*event);
    if (!typed) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    std::optional<MinusToggle> toggle;
    QChar key = filterKey(*typed, cursorPosition(), &toggle);
    emit OnKeyPress(key);
    if (toggle && !toggle->text.isEmpty()) {
        setFieldText(toggle->text);
        setCursorPosition(toggle->caret);
    }
    if (key.isNull()) {
        event->accept();
    } else if (key == *typed) {
        QLineEdit::keyPressEvent(event);
    } else {
        const std::unique_ptr<QKeyEvent> replaced = keyEventTyping(key);
        QLineEdit::keyPressEvent(replaced.get());
        event->setAccepted(replaced->isAccepted());
    }
}

void TTypedLineEdit::inputMethodEvent(QInputMethodEvent *event)
{
    // A dead key and its letter or a compose sequence arrive as text the
    // input method commits: typed characters all the same, so each takes
    // the way of a typed key instead of going straight into the text.
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    rest.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&rest);
    for (const std::unique_ptr<QKeyEvent> &key : keyEventsTyping(committed))
        keyPressEvent(key.get());
    event->accept();
}

void TTypedLineEdit::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (!isEntered() && event->reason() != Qt::PopupFocusReason) {
        focusEntry();
    }
}

void TTypedLineEdit::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (isEntered() && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
        focusExit();
    }
}

void TTypedLineEdit::focusEntry()
{
    emit OnEnter();
    enterField();
}

void TTypedLineEdit::focusExit()
{
    emit OnExit();
    exitField();
}

QString TTypedLineEdit::fieldText() const
{
    return text();
}

void TTypedLineEdit::setFieldText(const QString &newText)
{
    if (newText == text())
        return;
    // Characters the cleaning removes were typed or pasted in front of the
    // caret: keep the caret as far from the end as it was.
    const qsizetype fromEnd = text().size() - cursorPosition();
    setText(newText);
    setCursorPosition(int(std::max<qsizetype>(0, text().size() - fromEnd)));
}

QColor TTypedLineEdit::backgroundColor() const
{
    return paletteColor(this, QPalette::Base);
}

void TTypedLineEdit::setBackgroundColor(const QColor &color)
{
    setPaletteColor(this, {QPalette::Base}, color);
}

QColor TTypedLineEdit::textColor() const
{
    return paletteColor(this, QPalette::Text);
}

void TTypedLineEdit::setTextColor(const QColor &color)
{
    setPaletteColor(this, {QPalette::Text}, color);
}
