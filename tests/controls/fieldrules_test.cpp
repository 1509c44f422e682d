// The rules the three typed controls share, run through each of them: the
// key filter, writing Integervalue and Realvalue, the type change, the
// display check, the highlight colours on focus and AddBackslash.

#include "fieldtesting.h"

#include "support/errors.h"

#include <QInputMethodEvent>

namespace {

struct HLEditKind {
    using Field = THLEdit;
    static void prepare(Field *) {}
    static void setText(Field *f, const QString &t) { f->setText(t); }
    static QString text(const Field *f) { return f->text(); }
    static int displayNo(const Field *f) { return f->DisplayErrorNo(); }
    static constexpr bool cleans = true;
    static constexpr bool readsOnChange = true;
};

struct LabeledEditKind {
    using Field = THLLabeledEdit;
    static void prepare(Field *) {}
    static void setText(Field *f, const QString &t) { f->setText(t); }
    static QString text(const Field *f) { return f->text(); }
    static int displayNo(const Field *f) { return f->ErrorNo(); }
    static constexpr bool cleans = false;
    static constexpr bool readsOnChange = true;
};

// The editable style: the only one in which keys reach the text.
struct ComboKind {
    using Field = TComboBox_SAVE;
    static void prepare(Field *f) { f->setEditable(true); }
    static void setText(Field *f, const QString &t) { f->setEditText(t); }
    static QString text(const Field *f) { return f->currentText(); }
    static int displayNo(const Field *f) { return f->ErrorNo(); }
    static constexpr bool cleans = false;
    static constexpr bool readsOnChange = false;
};

template <class Kind>
class SharedRules : public ::testing::Test {
protected:
    using Field = typename Kind::Field;
    SharedRules() { Kind::prepare(w.field); }

    Field *field() { return w.field; }
    QString text() { return Kind::text(w.field); }

    GermanLocale locale;
    FieldWindow<Field> w;
};

using Kinds = ::testing::Types<HLEditKind, LabeledEditKind, ComboKind>;
TYPED_TEST_SUITE(SharedRules, Kinds);

TYPED_TEST(SharedRules, KeyFilterByFieldType)
{
    const struct {
        TFieldtype type;
        const char *keys;
        const char *text;
    } cases[] = {
        {TFieldtype::Integerno, "1a2.", "12"},
        {TFieldtype::Integerno, "9 8+7", "987"},
        {TFieldtype::Realno, "1,5.3e", "1,5.3"}, // both German separators
        {TFieldtype::Hexadecimalno, "0fFgG9x", "0fF9"},
        {TFieldtype::Binaryno, "10201", "1001"},
        {TFieldtype::Directory, "C:\\a*b?c/d\"e<f>g|h", "C:\\abcdefgh"},
        {TFieldtype::All, "a*?/ ", "a*?/ "},
    };
    for (const auto &c : cases) {
        this->field()->setFieldtype(c.type);
        ASSERT_TRUE(this->w.enter());
        // Select whatever the field shows, so that the first key replaces it.
        QTest::keyClick(this->field(), Qt::Key_End);
        QTest::keyClick(this->field(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(this->field(), QString::fromLatin1(c.keys));
        EXPECT_EQ(this->text(), QString::fromLatin1(c.text)) << c.keys;
        ASSERT_TRUE(this->w.leave());
    }
}

TYPED_TEST(SharedRules, TheSeparatorKeysAreThoseOfTheLocaleAtCreation)
{
    this->field()->setFieldtype(TFieldtype::Realno);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    ASSERT_TRUE(this->w.enter());
    QTest::keyClick(this->field(), Qt::Key_End);
    QTest::keyClick(this->field(), Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(this->field(), QStringLiteral("1,2.3"));
    EXPECT_EQ(this->text(), QStringLiteral("1,2.3"));
    EXPECT_EQ(this->field()->thousandsKey(), QLatin1Char('.'));
    EXPECT_EQ(this->field()->decimalKey(), QLatin1Char(','));
}

TYPED_TEST(SharedRules, TheOwnersKeyNotificationSeesTheFilteredKeyAndMayReplaceIt)
{
    this->field()->setFieldtype(TFieldtype::Integerno);
    QList<QChar> seen;
    QObject::connect(this->field(), &TypeParam::Field::OnKeyPress, [&seen](QChar &key) {
        seen << key;
        if (key.isNull())
            key = QLatin1Char('7'); // the owner types a 7 for every refused key
        else if (key == QLatin1Char('5'))
            key = QChar(); // and swallows every 5
    });
    ASSERT_TRUE(this->w.enter());
    QTest::keyClick(this->field(), Qt::Key_End);
    QTest::keyClick(this->field(), Qt::Key_Home, Qt::ShiftModifier);
    seen.clear();
    QTest::keyClicks(this->field(), QStringLiteral("1x52"));
    EXPECT_EQ(this->text(), QStringLiteral("172"));
    EXPECT_EQ(seen, (QList<QChar>{QLatin1Char('1'), QChar(), QLatin1Char('5'), QLatin1Char('2')}));
}

// A dead key and its letter, or a compose sequence, reach the field as
// text an input method commits, not as a key press.
TYPED_TEST(SharedRules, CharactersAnInputMethodCommitsAreFilteredAsTyped)
{
    this->field()->setFieldtype(TFieldtype::Integerno);
    ASSERT_TRUE(this->w.enter());
    QTest::keyClick(this->field(), Qt::Key_End);
    QTest::keyClick(this->field(), Qt::Key_Home, Qt::ShiftModifier);
    QTest::keyClicks(this->field(), QStringLiteral("1"));
    QList<QChar> seen;
    QObject::connect(this->field(), &TypeParam::Field::OnKeyPress, [&seen](QChar &key) { seen << key; });
    QInputMethodEvent committed(QString(), {});
    committed.setCommitString(QString::fromUtf8("é2^"));
    QApplication::sendEvent(this->field(), &committed);
    EXPECT_EQ(this->text(), QStringLiteral("12"));
    EXPECT_EQ(seen, (QList<QChar>{QChar(), QLatin1Char('2'), QChar()}));
}

// A character beyond 16 bits, typed or committed, is one character: kept
// whole where every key is accepted, dropped by the numeric key sets.
TYPED_TEST(SharedRules, ACharacterBeyondSixteenBitsIsFilteredWhole)
{
    const QString emoji = QString::fromUtf8("\U0001F600");
    const struct {
        TFieldtype type;
        bool committed;
        QString text;
    } cases[] = {
        {TFieldtype::All, true, QStringLiteral("1") + emoji + QStringLiteral("2")},
        {TFieldtype::All, false, QStringLiteral("1") + emoji + QStringLiteral("2")},
        {TFieldtype::Integerno, true, QStringLiteral("12")},
        {TFieldtype::Integerno, false, QStringLiteral("12")},
    };
    for (const auto &c : cases) {
        this->field()->setFieldtype(c.type);
        ASSERT_TRUE(this->w.enter());
        QTest::keyClick(this->field(), Qt::Key_End);
        QTest::keyClick(this->field(), Qt::Key_Home, Qt::ShiftModifier);
        QTest::keyClicks(this->field(), QStringLiteral("1"));
        if (c.committed) {
            QInputMethodEvent committed(QString(), {});
            committed.setCommitString(emoji);
            QApplication::sendEvent(this->field(), &committed);
        } else {
            QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, emoji);
            QApplication::sendEvent(this->field(), &typed);
        }
        QTest::keyClicks(this->field(), QStringLiteral("2"));
        EXPECT_EQ(this->text(), c.text) << (c.committed ? "committed" : "typed");
        ASSERT_TRUE(this->w.leave());
    }
}

TYPED_TEST(SharedRules, WritingIntegervalue)
{
    const struct {
        TFieldtype type;
        int digits;
        int32_t value;
        const char *text;        // the text written
        const char *cleanedText; // what THLEdit's cleaning makes of it
        int32_t readBack;        // Integervalue after the edits read the text
    } cases[] = {
        {TFieldtype::Integerno, 0, -5, "-5", "-5", -5},
        {TFieldtype::Integerno, 0, INT32_MIN, "-2147483648", "-2147483648", INT32_MIN},
        {TFieldtype::Hexadecimalno, 4, 26, "001A", "001A", 26},
        {TFieldtype::Hexadecimalno, 0, 0, "0", "0", 0},
        {TFieldtype::Hexadecimalno, 4, -1, "FFFFFFFF", "FFFFFFFF", 0},
        {TFieldtype::Hexadecimalno, 12, 1, "000000000001", "000000000001", 0},
        {TFieldtype::Binaryno, 8, 5, "00000101", "00000101", 5},
        {TFieldtype::Binaryno, 0, 0, "", "0", 0},
        {TFieldtype::Binaryno, 0, -3, "", "0", 0},
        {TFieldtype::Binaryno, 32, 1, "00000000000000000000000000000001",
         "00000000000000000000000000000001", 0},
        // Digits beyond what a line edit holds: the text cannot be formed.
        {TFieldtype::Hexadecimalno, 40000, 1, "", "0", 0},
        // Other types keep their text.
        {TFieldtype::All, 0, 7, "keep", "keep", 7},
        {TFieldtype::Realno, 0, 7, "3,25", "3,25", 7},
        {TFieldtype::Directory, 0, 7, "C:\\x", "C:\\x", 7},
    };
    for (const auto &c : cases) {
        this->field()->setFieldtype(TFieldtype::All);
        TypeParam::setText(this->field(), QStringLiteral("keep"));
        this->field()->setFieldtype(c.type);
        if (c.type == TFieldtype::Realno || c.type == TFieldtype::Directory)
            TypeParam::setText(this->field(), QString::fromLatin1(c.text));
        this->field()->setDigits(c.digits);
        this->field()->setIntegervalue(c.value);
        if (TypeParam::cleans)
            EXPECT_EQ(this->text(), QString::fromLatin1(c.cleanedText)) << c.value;
        else
            EXPECT_EQ(this->text(), QString::fromLatin1(c.text)) << c.value;
        const bool textWritten = c.type != TFieldtype::All && c.type != TFieldtype::Realno
                                 && c.type != TFieldtype::Directory;
        // The combo box runs no change handling for a text set from code.
        const int32_t expected = TypeParam::readsOnChange && textWritten ? c.readBack : c.value;
        EXPECT_EQ(this->field()->Integervalue(), expected) << c.value << " " << c.text;
    }
}

TYPED_TEST(SharedRules, WritingRealvalueRoundsItToIntegervalueAndKeepsTheText)
{
    const struct {
        long double value;
        int32_t integer;
    } cases[] = {
        {2.5L, 2}, {3.5L, 4}, {-2.5L, -2}, {1.4999L, 1},
        {2147483646.4L, 2147483646}, {2147483647.0L, 0}, {1e12L, 0},
        {-2147483648.4L, INT32_MIN}, {-2147483648.6L, 0},
    };
    this->field()->setFieldtype(TFieldtype::Realno);
    TypeParam::setText(this->field(), QStringLiteral("9"));
    for (const auto &c : cases) {
        this->field()->setRealvalue(c.value);
        EXPECT_EQ(this->field()->Realvalue(), c.value);
        EXPECT_EQ(this->field()->Integervalue(), c.integer) << double(c.value);
        EXPECT_EQ(this->text(), QStringLiteral("9"));
    }
}

TYPED_TEST(SharedRules, TypeChangeRewritesTheText)
{
    const struct {
        const char *text; // set while the type is All
        int32_t integer;  // then written, the text staying
        long double real;
        int digits;
        TFieldtype type;
        const char *result;
        int32_t integerAfter; // what the change handling then reads
    } cases[] = {
        {"abc", 12, 0, 0, TFieldtype::Integerno, "12", 12},
        {"C:*temp", 0, 0, 0, TFieldtype::Directory, "C:temp", 0},
        {"**", 0, 0, 0, TFieldtype::Directory, "C:\\", 0},
        {"0", 0, 0, 0, TFieldtype::Directory, "C:\\", 0},
        {"x", 0, 1.5L, 0, TFieldtype::Realno, "1,5", 2},
        {"x", 0, 0.25L, 0, TFieldtype::Realno, "0,25", 0},
        {"a1,5b", 0, 0, 0, TFieldtype::Realno, "1,5", 2},
        {"zz", 0, 0, 0, TFieldtype::Realno, "0", 0},
        {"x", 255, 0, 2, TFieldtype::Hexadecimalno, "FF", 255},
        {"x", 10, 0, 4, TFieldtype::Hexadecimalno, "000A", 10},
        {"x", -1, 0, 4, TFieldtype::Hexadecimalno, "0000", 0},
        {"1G2", 0, 0, 0, TFieldtype::Hexadecimalno, "12", 18},
        {"x", 5, 0, 8, TFieldtype::Binaryno, "00000101", 5},
        {"1012", 0, 0, 0, TFieldtype::Binaryno, "101", 5},
        {"x", 9, 0, 0, TFieldtype::All, "x", 0},
    };
    for (const auto &c : cases) {
        this->field()->setFieldtype(TFieldtype::All);
        TypeParam::setText(this->field(), QString::fromLatin1(c.text));
        this->field()->setRealvalue(c.real);
        if (c.integer != 0)
            this->field()->setIntegervalue(c.integer);
        this->field()->setDigits(c.digits);
        this->field()->setFieldtype(c.type);
        EXPECT_EQ(this->text(), QString::fromLatin1(c.result)) << c.text;
        EXPECT_EQ(this->field()->Integervalue(), c.integerAfter) << c.text;
    }
}

TYPED_TEST(SharedRules, TypeChangeLeavesAnEmptyTextEmptyButRunsTheChangeHandling)
{
    int changes = 0;
    QObject::connect(this->field(), &TypeParam::Field::OnChange, [&changes] { ++changes; });
    this->field()->setIntegervalue(12);
    this->field()->setFieldtype(TFieldtype::Directory);
    EXPECT_GE(changes, 1);
    // THLEdit's change handling turns the empty Directory text into C:\.
    EXPECT_EQ(this->text(), TypeParam::cleans ? QStringLiteral("C:\\") : QString());
}

TYPED_TEST(SharedRules, AFieldtypeOutsideTheSixIsARangeError)
{
    int changes = 0;
    QObject::connect(this->field(), &TypeParam::Field::OnChange, [&changes] { ++changes; });
    const auto invalid = static_cast<TFieldtype>(9);

    TypeParam::setText(this->field(), QStringLiteral("12"));
    const int before = changes;
    try {
        this->field()->setFieldtype(invalid);
        FAIL() << "no error";
    } catch (const RangeError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Fieldtype is not valid!"));
    }
    EXPECT_EQ(this->field()->Fieldtype(), invalid);
    EXPECT_EQ(changes, before) << "the change handling must not run";

    // With an empty text the type is taken; the change handling then clears
    // whatever text it meets.
    this->field()->setFieldtype(TFieldtype::All);
    TypeParam::setText(this->field(), QString());
    EXPECT_NO_THROW(this->field()->setFieldtype(invalid));
    if (TypeParam::readsOnChange) {
        TypeParam::setText(this->field(), QStringLiteral("abc"));
        EXPECT_EQ(this->text(), QString());
    }
}

TYPED_TEST(SharedRules, DisplayCheckOfTheHighlightColours)
{
    const QColor background = base(this->field());
    const QColor font = textColour(this->field());
    const QColor yellow(255, 255, 0), black(0, 0, 0), green(0, 128, 0), blue(0, 0, 255);
    ASSERT_EQ(font, black) << "the checks below assume black text";
    ASSERT_NE(background, black);
    const struct {
        QColor highlight;
        QColor highlightText;
        bool setTextLast;
        int number;
    } cases[] = {
        {green, black, false, 0},
        {black, black, false, 1},          // highlight = HLTextColor
        {background, black, false, 2},     // highlight = the background it has
        {background, background, false, 2}, // 2 wins over 1
        {yellow, blue, true, 0},
        {yellow, yellow, true, 1},         // HLTextColor = highlight
        {yellow, black, true, 3},          // HLTextColor = the font colour
        {black, black, true, 3},           // 3 wins over 1
    };
    for (const auto &c : cases) {
        if (c.setTextLast) {
            this->field()->setHighlightedcolor(c.highlight);
            this->field()->setHLTextColor(c.highlightText);
        } else {
            this->field()->setHLTextColor(c.highlightText);
            this->field()->setHighlightedcolor(c.highlight);
        }
        EXPECT_EQ(TypeParam::displayNo(this->field()), c.number)
            << c.highlight.name().toStdString() << " " << c.highlightText.name().toStdString();
    }
}

TYPED_TEST(SharedRules, HighlightWhileFocusedAfterTheOwnersNotification)
{
    const QColor normalBase(230, 230, 230), normalText(20, 20, 90);
    setPaletteColor(this->field(), {QPalette::Base}, normalBase);
    setPaletteColor(this->field(), {QPalette::Text}, normalText);
    this->field()->setHighlightedcolor(QColor(255, 255, 0));
    this->field()->setHLTextColor(QColor(0, 0, 0));

    QColor atEnter, atExit;
    QObject::connect(this->field(), &TypeParam::Field::OnEnter, [&] { atEnter = base(this->field()); });
    QObject::connect(this->field(), &TypeParam::Field::OnExit, [&] { atExit = base(this->field()); });

    ASSERT_TRUE(this->w.enter());
    EXPECT_EQ(atEnter, normalBase) << "the owner's OnEnter comes first";
    EXPECT_EQ(base(this->field()), QColor(255, 255, 0));
    EXPECT_EQ(textColour(this->field()), QColor(0, 0, 0));

    ASSERT_TRUE(this->w.leave());
    EXPECT_EQ(atExit, QColor(255, 255, 0)) << "the owner's OnExit comes first";
    EXPECT_EQ(base(this->field()), normalBase);
    EXPECT_EQ(textColour(this->field()), normalText);
}

TYPED_TEST(SharedRules, FocusMovingToAnotherWindowIsNoExit)
{
    int enters = 0, exits = 0;
    QObject::connect(this->field(), &TypeParam::Field::OnEnter, [&] { ++enters; });
    QObject::connect(this->field(), &TypeParam::Field::OnExit, [&] { ++exits; });
    ASSERT_TRUE(this->w.enter());
    QWidget box;
    box.show();
    QApplication::setActiveWindow(&box);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
    EXPECT_EQ(base(this->field()), QColor(255, 255, 0));
    QApplication::setActiveWindow(&this->w.window);
    ASSERT_TRUE(QTest::qWaitFor([this] { return this->field()->hasFocus(); }));
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(exits, 0);
    ASSERT_TRUE(this->w.leave());
    EXPECT_EQ(exits, 1);
}

TYPED_TEST(SharedRules, AddBackslashOnExit)
{
    const struct {
        bool addBackslash;
        const char *text;
        const char *afterExit;
    } cases[] = {
        {true, "C:\\temp", "C:\\temp\\"},
        {true, "C:\\temp\\", "C:\\temp\\"},
        {false, "C:\\temp", "C:\\temp"},
    };
    this->field()->setFieldtype(TFieldtype::Directory);
    for (const auto &c : cases) {
        this->field()->setAdd_Backslash(c.addBackslash);
        TypeParam::setText(this->field(), QString::fromLatin1(c.text));
        ASSERT_TRUE(this->w.enter());
        ASSERT_TRUE(this->w.leave());
        EXPECT_EQ(this->text(), QString::fromLatin1(c.afterExit));
    }
}

} // namespace
