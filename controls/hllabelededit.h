#pragma once
// THLLabeledEdit: a single-line edit bound to a field type, with an attached
// caption label. It filters typed keys as THLEdit does but reads its text
// without cleaning it (pasted text stays as pasted), reports one combined
// status number ErrorNo and never paints an error colour.
//
// The label lives beside the edit in the edit's parent and follows the
// edit's place, size, visibility and enabled state, above, below, left or
// right of it at LabelSpacing pixels.

#include "controls/typedlineedit.h"

#include <QLabel>
#include <QPointer>

class THLLabeledEdit : public TTypedLineEdit {
    Q_OBJECT
    Q_PROPERTY(int ErrorNo READ ErrorNo WRITE setErrorNo)
    Q_PROPERTY(TLabelPosition LabelPosition READ LabelPosition WRITE setLabelPosition)
    Q_PROPERTY(int LabelSpacing READ LabelSpacing WRITE setLabelSpacing)

public:
    enum class TLabelPosition { lpAbove, lpBelow, lpLeft, lpRight };
    Q_ENUM(TLabelPosition)

    explicit THLLabeledEdit(QWidget *parent = nullptr);
    ~THLLabeledEdit() override;

    // 0 to 3 from the display check, or 0 / 10 from the last text change,
    // whichever came last.
    int32_t ErrorNo() const { return m_errorNo; }
    // Stores 0 to 3; any other value stores 0.
    void setErrorNo(int32_t number);

    // The caption; its text is set through it.
    QLabel *EditLabel() const { return m_label; }

    TLabelPosition LabelPosition() const { return m_labelPosition; }
    void setLabelPosition(TLabelPosition position);
    int LabelSpacing() const { return m_labelSpacing; }
    void setLabelSpacing(int pixels);

protected:
    void changeHandling() override;
    void reportDisplayNumber(int32_t number) override { m_errorNo = number; }

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void followParent();
    void placeLabel();

    int32_t m_errorNo = 0;
    QPointer<QLabel> m_label;
    QPointer<QWidget> m_watchedParent;
    TLabelPosition m_labelPosition = TLabelPosition::lpAbove;
    int m_labelSpacing = 3;
};
