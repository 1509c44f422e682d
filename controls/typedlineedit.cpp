#include "typedlineedit.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QScopedValueRollback>
#include <QValidator>

#include <algorithm>

// Qt runs a line edit's validator on every change of its text, the user's
// typing, pasting and dropping among them, before the change shows; that is
// the one place that sees them all.
class TypedLengthLimit : public QValidator {
public:
    explicit TypedLengthLimit(TTypedLineEdit *edit) : QValidator(edit), m_edit(edit) {}
    State validate(QString &input, int &pos) const override
    {
        m_edit->limitEdit(input, pos);
        return Acceptable;
    }

private:
    TTypedLineEdit *m_edit;
};

TTypedLineEdit::TTypedLineEdit(QWidget *parent)
    : QLineEdit(parent)
    , TTypedField(Form::Edit)
{
    QLineEdit::setMaxLength(kMaxTextLength);
    setValidator(new TypedLengthLimit(this));
    // textChanged comes for every change, also for the control's own
    // cleaning: that second pass finds a clean text and changes nothing.
    connect(this, &QLineEdit::textChanged, this, [this] {
        m_lastText = text();
        changeHandling();
    });
}

void TTypedLineEdit::setMaxLength(int length)
{
    // A text longer than the new limit stays; only edits are limited.
    m_maxLength = std::clamp(length, 0, int(kMaxTextLength));
}

void TTypedLineEdit::limitEdit(QString &input, int &pos) const
{
    const QString &old = m_lastText;
    if (m_replacing || input.size() <= m_maxLength || input.size() <= old.size())
        return;
    // The edit kept the old text's start and end and put new characters in
    // between.
    const qsizetype most = std::min(old.size(), input.size());
    qsizetype prefix = 0;
    while (prefix < most && old[prefix] == input[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < most - prefix && old[old.size() - 1 - suffix] == input[input.size() - 1 - suffix])
        ++suffix;
    const qsizetype inserted = input.size() - prefix - suffix;
    const qsizetype room = std::max<qsizetype>(0, m_maxLength - (prefix + suffix));
    const qsizetype taken = std::min(inserted, room);
    input = input.left(prefix) + input.mid(prefix, taken) + input.right(suffix);
    pos = int(prefix + taken);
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
    const QScopedValueRollback<bool> replacing(m_replacing, true);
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
