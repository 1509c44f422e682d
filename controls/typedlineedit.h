#pragma once
// What THLEdit and THLLabeledEdit share beyond the field rules: a QLineEdit
// whose typed characters pass the key filter with the minus-sign toggle,
// whose every text change (typed, pasted, set by the owner or by the control
// itself) runs the control's change handling, and which is drawn in the
// highlight colours between focus entry and exit.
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

#include "controls/editdeclaration.h"

#include <QLineEdit>

class TTypedLineEdit : public QLineEdit, public TTypedField {
    Q_OBJECT

public:
    explicit TTypedLineEdit(QWidget *parent = nullptr);
    ~TTypedLineEdit() override;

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
};
