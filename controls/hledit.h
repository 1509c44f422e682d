#pragma once
// THLEdit: a single-line edit bound to a field type. It cleans its text on
// every change (a numeric field never stays empty: clearing it shows "0"),
// keeps a display and a logical status number apart, and paints its
// background in ErrorColor while a decimal, hexadecimal or binary text does
// not read as a nonzero number.

#include "controls/typedlineedit.h"

class THLEdit : public TTypedLineEdit {
    Q_OBJECT
    Q_PROPERTY(QColor ErrorColor READ ErrorColor WRITE setErrorColor)
    Q_PROPERTY(int DisplayErrorNo READ DisplayErrorNo)
    Q_PROPERTY(int LogicalErrorNo READ LogicalErrorNo)

public:
    explicit THLEdit(QWidget *parent = nullptr);
    ~THLEdit() override;

    QColor ErrorColor() const { return m_errorColor; }
    void setErrorColor(const QColor &color) { m_errorColor = color; }

    // 0 to 3: the display check of the last highlight colour set.
    int32_t DisplayErrorNo() const { return m_displayErrorNo; }
    // 0, 10 (no number) or 11 (Realno whose rounded value is 0).
    int32_t LogicalErrorNo() const { return m_logicalErrorNo; }

protected:
    void changeHandling() override;
    void reportDisplayNumber(int32_t number) override { m_displayErrorNo = number; }
    void focusEntry() override;
    void focusExit() override;

private:
    void validate();
    void restoreBackground();

    QColor m_errorColor{255, 0, 0};
    int32_t m_displayErrorNo = 0;
    int32_t m_logicalErrorNo = 0;
    // The background shows ErrorColor because of the logical number 10.
    bool m_errorPainted = false;
};
