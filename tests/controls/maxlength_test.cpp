// The maximum length of the typed edits limits the user's own edits only:
// the minus-sign toggle, the cleaning and writing Integervalue replace the
// text whole.

#include "fieldtesting.h"

namespace {

template <class Field>
class MaximumLength : public ::testing::Test {
protected:
    Field *edit() { return w.field; }
    GermanLocale locale;
    FieldWindow<Field> w;
};

using Edits = ::testing::Types<THLEdit, THLLabeledEdit>;
TYPED_TEST_SUITE(MaximumLength, Edits);

TYPED_TEST(MaximumLength, TheMinusToggleKeepsEveryDigit)
{
    auto *edit = this->edit();
    edit->setFieldtype(TFieldtype::Integerno);
    edit->setMaxLength(3);
    ASSERT_TRUE(this->w.enter());
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("9999"));
    ASSERT_EQ(edit->text(), QStringLiteral("999")) << "typing stops at the limit";

    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("-999"));
    EXPECT_EQ(edit->Integervalue(), -999);
    EXPECT_EQ(edit->cursorPosition(), 4);
    QTest::keyClick(edit, Qt::Key_Minus);
    EXPECT_EQ(edit->text(), QStringLiteral("999"));
    EXPECT_EQ(edit->Integervalue(), 999);
}

TYPED_TEST(MaximumLength, WritingIntegervaluePutsInTheWholeText)
{
    auto *edit = this->edit();
    edit->setFieldtype(TFieldtype::Hexadecimalno);
    edit->setMaxLength(2);
    ASSERT_TRUE(this->w.enter());
    edit->setIntegervalue(-1);
    // 'FF' would read back as 255; the whole text reads as no number.
    EXPECT_EQ(edit->text(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(edit->Integervalue(), 0);
}

TYPED_TEST(MaximumLength, TheUsersEditsStayWithinIt)
{
    auto *edit = this->edit();
    edit->setMaxLength(4);
    ASSERT_TRUE(this->w.enter());
    this->w.pasteOverAll(QStringLiteral("abcdefg"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcd")) << "a paste takes what fits";
    edit->setCursorPosition(2);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcd")) << "a full field takes no key";
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QStringLiteral("xy"));
    EXPECT_EQ(edit->text(), QStringLiteral("axcd"));
    EXPECT_EQ(edit->cursorPosition(), 2);

    // A lower limit leaves the text as it is; only edits are limited.
    edit->setMaxLength(2);
    EXPECT_EQ(edit->text(), QStringLiteral("axcd"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("acd"));
    QTest::keyClicks(edit, QStringLiteral("z"));
    EXPECT_EQ(edit->text(), QStringLiteral("acd"));
    EXPECT_EQ(edit->property("maxLength").toInt(), 2);
}

// Emptying a Directory field of THLEdit gives 'C:\' whatever the limit.
TEST(MaximumLengthOfTHLEdit, TheCleaningPutsInTheWholeText)
{
    FieldWindow<THLEdit> w;
    w.field->setFieldtype(TFieldtype::Directory);
    w.field->setMaxLength(2);
    ASSERT_TRUE(w.enter());
    ASSERT_EQ(w.field->text(), QStringLiteral("C:\\")) << "the empty field at once";
    w.field->selectAll();
    QTest::keyClicks(w.field, QStringLiteral("D:"));
    ASSERT_EQ(w.field->text(), QStringLiteral("D:"));
    QTest::keyClick(w.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(w.field, Qt::Key_Delete);
    EXPECT_EQ(w.field->text(), QStringLiteral("C:\\"));
}

} // namespace
