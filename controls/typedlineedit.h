#pragma once
// What THLEdit and THLLabeledEdit share beyond the field rules: the field's
// properties, published here once for both, and a QLineEdit whose typed
// characters pass the key filter with the minus-sign toggle, whose every
// text change (typed, pasted, set by the owner or by the control itself)
// runs the control's change handling, and which is drawn in the highlight
// colours between focus entry and exit.
//
// The owner's notifications are signals, raised in this order:
// - focus entry and exit: OnEnter / OnExit first, then the control's
//   reaction. Focus that only moves to a pop-up or another window and back
//   is neither an exit nor an entry.
// - typed character: the key filter first, then OnKeyPress with the key as
//   it goes on (a null character when the filter dropped it; the owner may
//   replace it), then the toggled minus sign, then the toolkit inserts the
//   key the owner left.
// - text change: the change handling first, ending with OnChange. Owners
//   listen to OnChange, not textChanged, which comes before the cleaning.
//
// maxLength limits what the user types, pastes or drops; the control's own
// replacements of its text (the minus-sign toggle, the cleaning, writing
// Integervalue) put in the whole text: '999' with a maximum length of 3
// toggles to '-999', not '-99', and -1 written to a hexadecimal field shows
// 'FFFFFFFF', never an 'FF' that reads back as 255. Qt's own limit, which
// cuts every text set, stays off; the limit works through the control's
// validator, which is its own (an owner sets none).

#include "controls/editdeclaration.h"

#include <QLineEdit>

class TTypedLineEdit : public QLineEdit, public TTypedField {
    Q_OBJECT
    Q_PROPERTY(int maxLength READ maxLength WRITE setMaxLength)
    Q_PROPERTY(Editdeclaration::TFieldtype Fieldtype READ Fieldtype WRITE setFieldtype)
    Q_PROPERTY(QColor highlightedcolor READ highlightedcolor WRITE setHighlightedcolor)
    Q_PROPERTY(QColor HLTextColor READ HLTextColor WRITE setHLTextColor)
    Q_PROPERTY(int Integervalue READ Integervalue WRITE setIntegervalue)
    Q_PROPERTY(double Realvalue READ Realvalue WRITE setRealvalue)
    Q_PROPERTY(int Digits READ Digits WRITE setDigits)
    Q_PROPERTY(int Default_Integervalue READ Default_Integervalue WRITE setDefault_Integervalue)
    Q_PROPERTY(bool Add_Backslash READ Add_Backslash WRITE setAdd_Backslash)

public:
    explicit TTypedLineEdit(QWidget *parent = nullptr);
    ~TTypedLineEdit() override;

    // The most characters the user's own edits leave; 0 to 32767.
    int maxLength() const { return m_maxLength; }
    void setMaxLength(int length);

signals:
    void OnChange();
    void OnEnter();
    void OnExit();
    void OnKeyPress(QChar &key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

    // Focus entry and exit: the owner's notification, then the control's
    // reaction.
    virtual void focusEntry();
    virtual void focusExit();

    QString fieldText() const override;
    void setFieldText(const QString &text) override;
    QColor backgroundColor() const override;
    void setBackgroundColor(const QColor &color) override;
    QColor textColor() const override;
    void setTextColor(const QColor &color) override;

private:
    friend class TypedLengthLimit;
    // What the user's edit leaves of `input`: the characters it inserted cut
    // to the room the limit leaves beside the characters it kept.
    void limitEdit(QString &input, int &pos) const;

    int m_maxLength = kMaxTextLength;
    QString m_lastText;      // the text before the change under way
    bool m_replacing = false; // the control itself is putting in its text
};
