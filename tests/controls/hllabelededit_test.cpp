// THLLabeledEdit: keys are filtered as in THLEdit, but the text is read as
// it stands, one ErrorNo holds the last status number, no error colour; the
// caption label follows the edit.

#include "fieldtesting.h"

#include <QLabel>

namespace {

class LabeledEditTest : public ::testing::Test {
protected:
    THLLabeledEdit *edit() { return w.field; }

    GermanLocale locale;
    FieldWindow<THLLabeledEdit> w;
};

TEST_F(LabeledEditTest, PastedTextStaysAsPasted)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    ASSERT_TRUE(w.enter());
    w.pasteOverAll(QStringLiteral("12ab3"));
    EXPECT_EQ(edit()->text(), QStringLiteral("12ab3"));
    EXPECT_EQ(edit()->Integervalue(), 0);
    EXPECT_EQ(edit()->ErrorNo(), 10);
    EXPECT_EQ(base(edit()), QColor(255, 255, 0)) << "no error colour";
}

TEST_F(LabeledEditTest, ReadingByFieldType)
{
    const struct {
        TFieldtype type;
        const char *text;
        int32_t integer;
        double real;
        int32_t errorNo;
    } cases[] = {
        {TFieldtype::All, "42", 42, 42, 0},
        {TFieldtype::All, "abc", 0, 0, 10},
        {TFieldtype::All, " 7", 7, 7, 0},
        {TFieldtype::All, "$1F", 31, 0, 0},
        {TFieldtype::All, "1,5", 0, 1.5, 10},
        {TFieldtype::All, "", 0, 0, 0},
        {TFieldtype::Integerno, "00", 0, 0, 10},
        {TFieldtype::Integerno, "0", 0, 0, 0},
        {TFieldtype::Integerno, "-12", -12, -12, 0},
        {TFieldtype::Integerno, "2147483648", 0, 0, 10},
        {TFieldtype::Realno, "1,5", 2, 1.5, 0},
        {TFieldtype::Realno, "3,5", 4, 3.5, 0},
        {TFieldtype::Realno, "-2,5", -2, -2.5, 0},
        {TFieldtype::Realno, "1.5", 0, 0, 10},
        {TFieldtype::Realno, "0,5", 0, 0.5, 10},
        {TFieldtype::Realno, "1,5E3", 1500, 1500, 0},
        {TFieldtype::Realno, "2147483647", 0, 2147483647.0, 10},
        {TFieldtype::Hexadecimalno, "-1F", 31, 31, 0},
        {TFieldtype::Hexadecimalno, "7FFFFFFE", 2147483646, 2147483646.0, 0},
        {TFieldtype::Binaryno, "-101", -1, -1, 0},
        {TFieldtype::Binaryno, "12", -1, -1, 0},
    };
    for (const auto &c : cases) {
        edit()->setFieldtype(c.type);
        edit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(edit()->text(), QString::fromLatin1(c.text));
        EXPECT_EQ(edit()->Integervalue(), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(double(edit()->Realvalue()), c.real) << c.text;
        EXPECT_EQ(edit()->ErrorNo(), c.errorNo) << c.text;
    }
}

TEST_F(LabeledEditTest, DirectoryLeavesTheValuesAlone)
{
    edit()->setIntegervalue(0);
    edit()->setText(QStringLiteral("5"));
    edit()->setFieldtype(TFieldtype::Directory);
    edit()->setText(QStringLiteral("C:\\x"));
    EXPECT_EQ(edit()->Integervalue(), 5);
    EXPECT_EQ(edit()->ErrorNo(), 0);
}

TEST_F(LabeledEditTest, ErrorNoHoldsTheLastNumberSet)
{
    const struct {
        int32_t written;
        int32_t stored;
    } cases[] = {{7, 0}, {2, 2}, {3, 3}, {-1, 0}, {0, 0}, {4, 0}, {1, 1}};
    for (const auto &c : cases) {
        edit()->setErrorNo(c.written);
        EXPECT_EQ(edit()->ErrorNo(), c.stored) << c.written;
    }
    edit()->setHLTextColor(textColour(edit()));
    EXPECT_EQ(edit()->ErrorNo(), 3);
    edit()->setText(QStringLiteral("42"));
    EXPECT_EQ(edit()->ErrorNo(), 0) << "the next text change overwrites it";
}

TEST_F(LabeledEditTest, MinusSignTogglesButNeverEmptiesTheText)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    edit()->setText(QString());
    ASSERT_TRUE(w.enter());
    QTest::keyClick(edit(), Qt::Key_Minus);
    EXPECT_EQ(edit()->text(), QStringLiteral("-"));
    EXPECT_EQ(edit()->cursorPosition(), 1);
    QTest::keyClick(edit(), Qt::Key_Minus);
    EXPECT_EQ(edit()->text(), QStringLiteral("-"));
    QTest::keyClicks(edit(), QStringLiteral("12"));
    QTest::keyClick(edit(), Qt::Key_Minus);
    EXPECT_EQ(edit()->text(), QStringLiteral("12"));
    EXPECT_EQ(edit()->Integervalue(), 12);
}

TEST_F(LabeledEditTest, TheCaptionFollowsTheEdit)
{
    QLabel *label = edit()->EditLabel();
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->parentWidget(), &w.window);
    EXPECT_EQ(label->buddy(), edit());
    label->setText(QStringLiteral("Alarmtemperatur"));
    edit()->move(100, 40);
    EXPECT_TRUE(label->isVisible());

    const struct {
        THLLabeledEdit::TLabelPosition position;
        int spacing;
    } cases[] = {
        {THLLabeledEdit::TLabelPosition::lpAbove, 3},
        {THLLabeledEdit::TLabelPosition::lpLeft, 3},
        {THLLabeledEdit::TLabelPosition::lpLeft, 10},
        {THLLabeledEdit::TLabelPosition::lpBelow, 3},
        {THLLabeledEdit::TLabelPosition::lpRight, 3},
    };
    for (const auto &c : cases) {
        edit()->setLabelPosition(c.position);
        edit()->setLabelSpacing(c.spacing);
        const QRect e = edit()->geometry();
        const QRect l = label->geometry();
        switch (c.position) {
        case THLLabeledEdit::TLabelPosition::lpAbove:
            EXPECT_EQ(l.left(), e.left());
            EXPECT_EQ(l.bottom() + 1 + c.spacing, e.top());
            break;
        case THLLabeledEdit::TLabelPosition::lpBelow:
            EXPECT_EQ(l.left(), e.left());
            EXPECT_EQ(e.bottom() + 1 + c.spacing, l.top());
            break;
        case THLLabeledEdit::TLabelPosition::lpLeft:
            EXPECT_EQ(l.right() + 1 + c.spacing, e.left());
            EXPECT_EQ(l.top(), e.top() + (e.height() - l.height()) / 2);
            break;
        case THLLabeledEdit::TLabelPosition::lpRight:
            EXPECT_EQ(e.right() + 1 + c.spacing, l.left());
            break;
        }
    }

    edit()->setLabelPosition(THLLabeledEdit::TLabelPosition::lpAbove);
    edit()->move(150, 90);
    EXPECT_EQ(label->pos(), QPoint(150, 90 - label->height() - 3));
    edit()->hide();
    EXPECT_FALSE(label->isVisible());
    edit()->show();
    EXPECT_TRUE(label->isVisible());
    edit()->setEnabled(false);
    EXPECT_FALSE(label->isEnabled());
}

TEST_F(LabeledEditTest, TheCaptionGoesWithTheEdit)
{
    QPointer<QLabel> label;
    {
        auto *e = new THLLabeledEdit(&w.window);
        label = e->EditLabel();
        QWidget other;
        e->setParent(&other);
        EXPECT_EQ(label->parentWidget(), &other);
        delete e;
    }
    EXPECT_TRUE(label.isNull());
}

} // namespace
