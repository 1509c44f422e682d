#include "combobox_save.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMetaMethod>

TComboBox_SAVE::TComboBox_SAVE(QWidget *parent)
    : QComboBox(parent)
    , TTypedField(Form::ComboBox)
{
    // The control adds typed texts to its list itself (on Enter and on
    // drop-down); Qt's own insertion stays off.
    setInsertPolicy(QComboBox::NoInsert);
    setDuplicatesEnabled(true);
    connect(this, &QComboBox::activated, this, [this] { entryChosen(); });
    connect(this, &QComboBox::editTextChanged, this, [this] { hookLineEdit(); });
}

TComboBox_SAVE::~TComboBox_SAVE() = default;

int TComboBox_SAVE::FindText() const
{
    const QString text = fieldText();
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == text)
            return i;
    return -1;
}

bool TComboBox_SAVE::droppedDown() const
{
    return view() && view()->isVisible();
}

void TComboBox_SAVE::showPopup()
{
    dropDown();
    QComboBox::showPopup();
    // While the list is dropped down the keys go to its view.
    if (QAbstractItemView *list = view(); list && list != m_hookedView) {
        if (m_hookedView)
            m_hookedView->removeEventFilter(this);
        list->installEventFilter(this);
        m_hookedView = list;
    }
}

void TComboBox_SAVE::dropDown()
{
    emit OnDropDown();
    if (!fieldText().isEmpty() && FindText() < 0)
        addText();
}

void TComboBox_SAVE::addText()
{
    const QString text = fieldText();
    if (!m_sorted) {
        addItem(text);
        return;
    }
    int at = 0;
    while (at < count() && QString::compare(itemText(at), text, Qt::CaseInsensitive) <= 0)
        ++at;
    insertItem(at, text);
}

void TComboBox_SAVE::focusEntry()
{
    emit OnEnter();
    enterField();
}

void TComboBox_SAVE::focusExit()
{
    emit OnExit();
    exitField();
}

void TComboBox_SAVE::changeHandling()
{
    m_isEdited = true;
    readText();
    m_errorNo = ValidateValue();
    emit OnChange();
}

void TComboBox_SAVE::entryChosen()
{
    if (m_blockChoice)
        return;
    if (isSignalConnected(QMetaMethod::fromSignal(&TComboBox_SAVE::OnSelect)))
        emit OnSelect();
    else
        changeHandling();
    changeHandling();
}

bool TComboBox_SAVE::keyDown(QKeyEvent *event)
{
    int key = event->key();
    if (droppedDown() && key == Qt::Key_Delete) {
        if (const int found = FindText(); found >= 0) {
            const QString kept = fieldText();
            const bool wasCurrent = found == currentIndex();
            removeItem(found);
            // The text stays as it was; Qt would show a neighbour instead.
            if (wasCurrent)
                setCurrentIndex(-1);
            if (isEditable() && currentText() != kept)
                setEditText(kept);
        }
    }
    emit OnKeyDown(key, event->modifiers());
    return key != 0;
}

void TComboBox_SAVE::keyPressEvent(QKeyEvent *event)
{
    hookLineEdit();
    const std::optional<QChar> typed = typedCharacter(*event);
    const bool keyLeft = keyDown(event);
    if (!typed) {
        if (keyLeft)
            QComboBox::keyPressEvent(event);
        else
            event->accept();
        return;
    }
    QChar key = filterKey(*typed, 0, nullptr);
    emit OnKeyPress(key);
    m_isEdited = true;
    if (key == QChar(13)) {
        AddBackslash();
        if (FindText() < 0)
            addText();
    }
    if (key.isNull()) {
        event->accept();
        return;
    }
    // Qt's editable combo box would select an entry equal to the text on
    // Enter and report it as the user's choice; here Enter only adds.
    m_blockChoice = key == QChar(13);
    if (key == *typed) {
        QComboBox::keyPressEvent(event);
    } else {
        const std::unique_ptr<QKeyEvent> replaced = keyEventTyping(key);
        QComboBox::keyPressEvent(replaced.get());
        event->setAccepted(replaced->isAccepted());
    }
    m_blockChoice = false;
}

void TComboBox_SAVE::inputMethodEvent(QInputMethodEvent *event)
{
    // Text an input method commits (a dead key and its letter, a compose
    // sequence) is typed: each character takes the way of a typed key.
    const QString committed = event->commitString();
    if (committed.isEmpty()) {
        QComboBox::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent rest(event->preeditString(), event->attributes());
    rest.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QComboBox::inputMethodEvent(&rest);
    for (const std::unique_ptr<QKeyEvent> &key : keyEventsTyping(committed))
        keyPressEvent(key.get());
    event->accept();
}

void TComboBox_SAVE::focusInEvent(QFocusEvent *event)
{
    hookLineEdit();
    QComboBox::focusInEvent(event);
    if (!isEntered() && event->reason() != Qt::PopupFocusReason)
        focusEntry();
}

void TComboBox_SAVE::focusOutEvent(QFocusEvent *event)
{
    // Leaving an editable combo box, Qt selects an entry equal to the text
    // and reports it as the user's choice; leaving is no choice.
    m_blockChoice = true;
    QComboBox::focusOutEvent(event);
    m_blockChoice = false;
    const Qt::FocusReason reason = event->reason();
    if (isEntered() && reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason
        && !focusInOwnList())
        focusExit();
}

bool TComboBox_SAVE::focusInOwnList() const
{
    // Dropping down hands the focus to the list in its pop-up: the first
    // time with an "other" reason, since Qt focuses the list only after the
    // pop-up is shown, later with the pop-up reason. Either way the field is
    // not left; dropping down has its own notification.
    const QWidget *to = QApplication::focusWidget();
    const QAbstractItemView *list = view();
    return to && list && (to == list || to->window() == list->window());
}

void TComboBox_SAVE::showEvent(QShowEvent *event)
{
    hookLineEdit();
    QComboBox::showEvent(event);
}

bool TComboBox_SAVE::event(QEvent *event)
{
    if (event->type() == QEvent::ChildPolished)
        hookLineEdit();
    return QComboBox::event(event);
}

bool TComboBox_SAVE::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_hookedView && event->type() == QEvent::KeyPress
        && !keyDown(static_cast<QKeyEvent *>(event)))
        return true;
    return QComboBox::eventFilter(watched, event);
}

void TComboBox_SAVE::hookLineEdit()
{
    QLineEdit *edit = lineEdit();
    if (!edit || edit == m_hookedEdit)
        return;
    m_hookedEdit = edit;
    // Inline completion would change the text the user types.
    setCompleter(nullptr);
    // textEdited comes only for the user's own edits (typing, paste, cut),
    // never for a text set from code or by a selection.
    connect(edit, &QLineEdit::textEdited, this, [this] { changeHandling(); });
}

QString TComboBox_SAVE::fieldText() const
{
    return currentText();
}

void TComboBox_SAVE::setFieldText(const QString &text)
{
    if (text == currentText())
        return;
    if (isEditable()) {
        setEditText(text);
        return;
    }
    int found = -1;
    for (int i = 0; i < count() && found < 0; ++i)
        if (itemText(i) == text)
            found = i;
    setCurrentIndex(found);
}

QColor TComboBox_SAVE::backgroundColor() const
{
    return paletteColor(this, QPalette::Base);
}

void TComboBox_SAVE::setBackgroundColor(const QColor &color)
{
    // Base colours the edit and the list, Button the face of the
    // not-editable style.
    setPaletteColor(this, {QPalette::Base, QPalette::Button}, color);
}

QColor TComboBox_SAVE::textColor() const
{
    return paletteColor(this, QPalette::Text);
}

void TComboBox_SAVE::setTextColor(const QColor &color)
{
    setPaletteColor(this, {QPalette::Text, QPalette::ButtonText}, color);
}

void TComboBox_SAVE::cleanEntries(bool keep)
{
    for (int i = 0; i < count(); ++i) {
        const QString cleaned = filtered(itemText(i), keep);
        if (cleaned != itemText(i))
            setItemText(i, cleaned);
    }
}
