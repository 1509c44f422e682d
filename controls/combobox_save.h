#pragma once
// TComboBox_SAVE: a combo box bound to a field type that keeps its own list:
// a text that is no entry yet is added when the list drops down or when
// Enter is typed, and Delete removes the entry equal to the text while the
// list is dropped down. It reports one status number ErrorNo and records in
// IsEdited that the user typed or chose something.
//
// Styles: not editable (Qt's default, the drop-down list the window's
// address selectors use: the user picks an entry and cannot type) or
// editable (setEditable(true), the drop-down style). The text is the current
// entry's text in the first, the edit's text in the second; setting it from
// code in the first selects the equal entry, or none. addItem, clear,
// setCurrentIndex and the other QComboBox operations work as usual, and no
// selection, entry or text set from code runs the change handling.
//
// The owner's notifications are signals:
// - focus entry and exit: OnEnter / OnExit, then the control's reaction
//   (highlight colours; normal colours and AddBackslash).
// - key down: OnKeyDown after the Delete rule; setting the key to 0 keeps a
//   key that types nothing from the toolkit.
// - typed character: the key filter, then OnKeyPress (a null character when
//   the filter dropped it; the owner may replace it), then the Enter rule,
//   then the toolkit.
// - the user edits the text or chooses an entry: the change handling, which
//   ends with OnChange. A choice runs OnSelect when one is connected (the
//   change handling otherwise) and then the change handling.
// - the list drops down: OnDropDown, then a missing text is added.
//
// A derived control extends the reactions through the protected virtual
// functions focusEntry, focusExit, changeHandling and dropDown.

#include "controls/editdeclaration.h"

#include <QComboBox>
#include <QPointer>

class QLineEdit;

class TComboBox_SAVE : public QComboBox, public TTypedField {
    Q_OBJECT
    Q_PROPERTY(int ErrorNo READ ErrorNo WRITE setErrorNo)
    Q_PROPERTY(int Integervalue READ Integervalue WRITE setIntegervalue)
    Q_PROPERTY(double Realvalue READ Realvalue WRITE setRealvalue)
    Q_PROPERTY(int Default_Integervalue READ Default_Integervalue WRITE setDefault_Integervalue)
    Q_PROPERTY(bool Add_Backslash READ Add_Backslash WRITE setAdd_Backslash)
    Q_PROPERTY(Editdeclaration::TFieldtype Fieldtype READ Fieldtype WRITE setFieldtype)
    Q_PROPERTY(QColor highlightedcolor READ highlightedcolor WRITE setHighlightedcolor)
    Q_PROPERTY(QColor HLTextColor READ HLTextColor WRITE setHLTextColor)
    Q_PROPERTY(bool IsEdited READ IsEdited WRITE setIsEdited)
    Q_PROPERTY(int Digits READ Digits WRITE setDigits)
    Q_PROPERTY(bool Sorted READ Sorted WRITE setSorted)

public:
    explicit TComboBox_SAVE(QWidget *parent = nullptr);
    ~TComboBox_SAVE() override;

    // The display number of the last highlight colour set, or the logical
    // number (0 or 10) of the last change handling. Writing it does nothing.
    int32_t ErrorNo() const { return m_errorNo; }
    void setErrorNo(int32_t) {}

    bool IsEdited() const { return m_isEdited; }
    void setIsEdited(bool edited) { m_isEdited = edited; }

    // The texts this control adds go to their place in the order of the
    // entries compared without case; others are added where the owner puts
    // them.
    bool Sorted() const { return m_sorted; }
    void setSorted(bool sorted) { m_sorted = sorted; }

    // The index of the first entry exactly equal to the text (same length,
    // same characters, case counts), or -1.
    int FindText() const;

    bool droppedDown() const;

    void showPopup() override;

signals:
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnKeyDown(int &key, Qt::KeyboardModifiers modifiers);
    void OnKeyPress(QChar &key);
    void OnSelect();
    void OnDropDown();

protected:
    virtual void focusEntry();
    virtual void focusExit();
    void changeHandling() override;
    virtual void dropDown();

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QString fieldText() const override;
    void setFieldText(const QString &text) override;
    QColor backgroundColor() const override;
    void setBackgroundColor(const QColor &color) override;
    QColor textColor() const override;
    void setTextColor(const QColor &color) override;
    void reportDisplayNumber(int32_t number) override { m_errorNo = number; }
    void cleanEntries(bool keep) override;

private:
    // Returns false when the owner's OnKeyDown took the key.
    bool keyDown(QKeyEvent *event);
    void entryChosen();
    void addText();
    void hookLineEdit();
    // The focus has gone to this control's own drop-down list.
    bool focusInOwnList() const;

    int32_t m_errorNo = 0;
    bool m_isEdited = false;
    bool m_sorted = false;
    // Set while Qt's own handling may report an entry as chosen that the
    // user did not choose.
    bool m_blockChoice = false;
    QPointer<QLineEdit> m_hookedEdit;
    QPointer<QObject> m_hookedView;
};
