// THLEdit: the text is cleaned on every change, the logical status number
// and the error colour follow the reading, the minus sign toggles.

#include "fieldtesting.h"

namespace {

class HLEditTest : public ::testing::Test {
protected:
    THLEdit *edit() { return w.field; }
    QColor errorColour() const { return QColor(255, 0, 0); }
    QColor highlight() const { return QColor(255, 255, 0); }

    GermanLocale locale;
    FieldWindow<THLEdit> w;
};

TEST_F(HLEditTest, PastedTextIsCleanedAndRead)
{
    const struct {
        TFieldtype type;
        const char *pasted;
        const char *text;
        int32_t integer;
        double real;
        int32_t logical;
        bool errorColour;
    } cases[] = {
        {TFieldtype::Integerno, "12ab3", "123", 123, 123, 0, false},
        {TFieldtype::Integerno, "x-7y", "-7", -7, -7, 0, false},
        {TFieldtype::Integerno, "abc", "0", 0, 0, 0, false},
        {TFieldtype::Integerno, "00", "00", 0, 0, 10, true},
        {TFieldtype::Integerno, "1-2", "1-2", 0, 0, 10, true},
        {TFieldtype::Realno, "a1,5b", "1,5", 2, 1.5, 0, false},
        {TFieldtype::Realno, "2,5", "2,5", 2, 2.5, 0, false},
        {TFieldtype::Realno, "0,5", "0,5", 0, 0.5, 11, false},
        {TFieldtype::Realno, "1.5", "1.5", 0, 0, 11, false},
        {TFieldtype::Realno, "1,5E3", "1,53", 2, 1.53, 0, false},
        {TFieldtype::Hexadecimalno, "1F", "1F", 31, 31, 0, false},
        {TFieldtype::Hexadecimalno, "-1F", "-1F", 31, 31, 0, false},
        {TFieldtype::Hexadecimalno, "0x1F", "01F", 31, 31, 0, false},
        {TFieldtype::Hexadecimalno, "7FFFFFFF", "7FFFFFFF", 0, 0, 10, true},
        {TFieldtype::Binaryno, "101", "101", 5, 5, 0, false},
        {TFieldtype::Binaryno, "-101", "-101", -1, -1, 0, false},
        {TFieldtype::Binaryno, "1021", "101", 5, 5, 0, false},
        // Directory leaves the values of the row before alone.
        {TFieldtype::Directory, "C:\\*t?m|p", "C:\\tmp", 5, 5, 0, false},
        {TFieldtype::Directory, "**", "C:\\", 5, 5, 0, false},
        {TFieldtype::All, "a*-?", "a*-?", 0, 0, 0, false},
        {TFieldtype::All, "$1F", "$1F", 31, 0, 0, false},
    };
    for (const auto &c : cases) {
        edit()->setFieldtype(c.type);
        ASSERT_TRUE(w.enter());
        w.pasteOverAll(QString::fromLatin1(c.pasted));
        EXPECT_EQ(edit()->text(), QString::fromLatin1(c.text)) << c.pasted;
        EXPECT_EQ(edit()->Integervalue(), c.integer) << c.pasted;
        EXPECT_DOUBLE_EQ(double(edit()->Realvalue()), c.real) << c.pasted;
        EXPECT_EQ(edit()->LogicalErrorNo(), c.logical) << c.pasted;
        EXPECT_EQ(base(edit()), c.errorColour ? errorColour() : highlight()) << c.pasted;
        ASSERT_TRUE(w.leave());
    }
}

TEST_F(HLEditTest, ANumericFieldNeverStaysEmpty)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    ASSERT_TRUE(w.enter());
    w.pasteOverAll(QStringLiteral("42"));
    QTest::keyClick(edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit(), Qt::Key_Backspace);
    EXPECT_EQ(edit()->text(), QStringLiteral("0"));
    EXPECT_EQ(edit()->Integervalue(), 0);
    EXPECT_EQ(edit()->LogicalErrorNo(), 0);
}

TEST_F(HLEditTest, CleaningRaisesTheChangeOncePerPassOnTheCleanText)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    ChangeLog log;
    QObject::connect(edit(), &THLEdit::OnChange, [&] { ++log.count; log.texts << edit()->text(); });
    ASSERT_TRUE(w.enter());
    log = {};
    w.pasteOverAll(QStringLiteral("12ab3"));
    EXPECT_EQ(log.texts, (QStringList{"123", "123"})) << "second pass, then the first";
    log = {};
    w.pasteOverAll(QStringLiteral("45"));
    EXPECT_EQ(log.texts, QStringList{"45"}) << "a clean text needs no second pass";
}

TEST_F(HLEditTest, MinusSignTogglesWithTheCaretInPlace)
{
    const struct {
        const char *text;
        int caret;
        const char *after;
        int caretAfter;
    } cases[] = {
        {"12", 2, "-12", 3},
        {"-12", 3, "12", 2},
        {"123", 1, "-123", 2},
        {"-123", 0, "123", 0}, // never before the start
        {"-", 1, "-", 1},      // the toggled text would be empty: it is not put in place
    };
    edit()->setFieldtype(TFieldtype::Integerno);
    ASSERT_TRUE(w.enter());
    for (const auto &c : cases) {
        edit()->setText(QString::fromLatin1(c.text));
        edit()->setCursorPosition(c.caret);
        QTest::keyClick(edit(), Qt::Key_Minus);
        EXPECT_EQ(edit()->text(), QString::fromLatin1(c.after)) << c.text;
        EXPECT_EQ(edit()->cursorPosition(), c.caretAfter) << c.text;
    }
}

TEST_F(HLEditTest, MinusOnZeroShowsTheErrorColourAndBack)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    ASSERT_EQ(edit()->text(), QStringLiteral("0"));
    ASSERT_TRUE(w.enter());
    QTest::keyClick(edit(), Qt::Key_End);
    QTest::keyClick(edit(), Qt::Key_Minus);
    EXPECT_EQ(edit()->text(), QStringLiteral("-0"));
    EXPECT_EQ(edit()->Integervalue(), 0);
    EXPECT_EQ(edit()->LogicalErrorNo(), 10);
    EXPECT_EQ(base(edit()), errorColour());
    QTest::keyClick(edit(), Qt::Key_Minus);
    EXPECT_EQ(edit()->text(), QStringLiteral("0"));
    EXPECT_EQ(edit()->LogicalErrorNo(), 0);
    EXPECT_EQ(base(edit()), highlight());
}

TEST_F(HLEditTest, MinusIsAnOrdinaryKeyInTextFields)
{
    edit()->setFieldtype(TFieldtype::All);
    ASSERT_TRUE(w.enter());
    QTest::keyClicks(edit(), QStringLiteral("a-b"));
    EXPECT_EQ(edit()->text(), QStringLiteral("a-b"));
}

TEST_F(HLEditTest, HexadecimalMinusOneReadsBackAsNoNumber)
{
    edit()->setFieldtype(TFieldtype::Hexadecimalno);
    edit()->setDigits(4);
    const QColor normal = base(edit());
    edit()->setIntegervalue(-1);
    EXPECT_EQ(edit()->text(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(edit()->Integervalue(), 0);
    EXPECT_EQ(edit()->LogicalErrorNo(), 10);
    EXPECT_EQ(base(edit()), errorColour());
    edit()->setIntegervalue(255);
    EXPECT_EQ(edit()->text(), QStringLiteral("00FF"));
    EXPECT_EQ(edit()->LogicalErrorNo(), 0);
    EXPECT_EQ(base(edit()), normal) << "not focused: the normal background";
}

TEST_F(HLEditTest, ErrorColourFollowsTheTextAcrossFocusChanges)
{
    edit()->setFieldtype(TFieldtype::Integerno);
    const QColor normal = base(edit());
    edit()->setText(QStringLiteral("00"));
    ASSERT_EQ(base(edit()), errorColour());

    // Entering a field that shows the error keeps the error colour, and the
    // corrected field goes back to its own background, not to red.
    ASSERT_TRUE(w.enter());
    EXPECT_EQ(base(edit()), errorColour());
    w.pasteOverAll(QStringLiteral("7"));
    EXPECT_EQ(base(edit()), highlight());
    ASSERT_TRUE(w.leave());
    EXPECT_EQ(base(edit()), normal);

    // A field left with a text that is no number keeps showing it.
    ASSERT_TRUE(w.enter());
    w.pasteOverAll(QStringLiteral("000"));
    ASSERT_TRUE(w.leave());
    EXPECT_EQ(base(edit()), errorColour());
    edit()->setText(QStringLiteral("5"));
    EXPECT_EQ(base(edit()), normal);
}

TEST_F(HLEditTest, FocusEntryRunsTheChangeHandling)
{
    int changes = 0;
    QObject::connect(edit(), &THLEdit::OnChange, [&] { ++changes; });
    edit()->setFieldtype(TFieldtype::Integerno);
    changes = 0;
    ASSERT_TRUE(w.enter());
    EXPECT_EQ(changes, 1);

    // An empty Directory text becomes C:\ at the first change handling: at
    // once when the text is set, or, when it was emptied while the
    // notifications were held back, at the next focus entry.
    edit()->setFieldtype(TFieldtype::Directory);
    edit()->setText(QString());
    EXPECT_EQ(edit()->text(), QStringLiteral("C:\\"));
    ASSERT_TRUE(w.leave());
    edit()->blockSignals(true);
    edit()->setText(QString());
    edit()->blockSignals(false);
    ASSERT_EQ(edit()->text(), QString());
    ASSERT_TRUE(w.enter());
    EXPECT_EQ(edit()->text(), QStringLiteral("C:\\"));
}

TEST_F(HLEditTest, StatusNumbersAreReadOnlyProperties)
{
    const QMetaObject *meta = edit()->metaObject();
    for (const char *name : {"DisplayErrorNo", "LogicalErrorNo"}) {
        const QMetaProperty p = meta->property(meta->indexOfProperty(name));
        ASSERT_TRUE(p.isValid()) << name;
        EXPECT_FALSE(p.isWritable()) << name;
    }
    EXPECT_TRUE(edit()->setProperty("Fieldtype", QVariant::fromValue(TFieldtype::Binaryno)));
    EXPECT_EQ(edit()->Fieldtype(), TFieldtype::Binaryno);
    EXPECT_TRUE(edit()->setProperty("Integervalue", 5));
    EXPECT_EQ(edit()->text(), QStringLiteral("101"));
    EXPECT_EQ(edit()->property("ErrorColor").value<QColor>(), errorColour());
}

} // namespace
