// TComboBox_SAVE: its own list (add on drop-down and Enter, Delete while
// dropped down), the change handling on the user's edits and choices only,
// IsEdited, ErrorNo, the type change that cleans the entries, and the
// drop-down list style the window's address selectors use.

#include "fieldtesting.h"

#include "support/conversions.h"

#include <QAbstractItemView>

namespace {

QStringList entries(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

class ComboTest : public ::testing::Test {
protected:
    TComboBox_SAVE *box() { return w.field; }
    void editable() { box()->setEditable(true); }
    void fill(const QStringList &list)
    {
        for (const QString &entry : list)
            box()->addItem(entry);
    }
    bool dropDown()
    {
        box()->showPopup();
        return QTest::qWaitFor([this] { return box()->droppedDown(); });
    }
    void countChanges()
    {
        QObject::connect(box(), &TComboBox_SAVE::OnChange, [this] { ++changes; });
    }

    GermanLocale locale;
    FieldWindow<TComboBox_SAVE> w;
    int changes = 0;
};

TEST_F(ComboTest, InitialState)
{
    EXPECT_FALSE(box()->isEditable()) << "the drop-down list style";
    EXPECT_EQ(box()->currentText(), QString());
    EXPECT_EQ(box()->Fieldtype(), TFieldtype::All);
    EXPECT_FALSE(box()->IsEdited());
    EXPECT_EQ(box()->ErrorNo(), 0);
    EXPECT_EQ(box()->Integervalue(), 0);
    EXPECT_EQ(box()->highlightedcolor(), QColor(255, 255, 0));
    EXPECT_EQ(box()->HLTextColor(), QColor(0, 0, 0));
}

TEST_F(ComboTest, DropDownAddsAMissingTextOnce)
{
    editable();
    fill({"x"});
    int countAtNotification = -1;
    QObject::connect(box(), &TComboBox_SAVE::OnDropDown, [&] { countAtNotification = box()->count(); });
    ASSERT_TRUE(w.enter());
    box()->lineEdit()->selectAll();
    QTest::keyClicks(box(), QStringLiteral("abc"));
    ASSERT_TRUE(dropDown());
    EXPECT_EQ(countAtNotification, 1) << "the owner's OnDropDown comes first";
    EXPECT_EQ(entries(box()), (QStringList{"x", "abc"}));
    box()->hidePopup();
    ASSERT_TRUE(dropDown());
    EXPECT_EQ(entries(box()), (QStringList{"x", "abc"}));
    EXPECT_EQ(box()->currentText(), QStringLiteral("abc"));
}

TEST_F(ComboTest, EnterAddsAMissingTextOnceAndChoosesNothing)
{
    editable();
    fill({"abc", "x"});
    box()->setCurrentIndex(1);
    int selects = 0;
    QObject::connect(box(), &TComboBox_SAVE::OnSelect, [&] { ++selects; });
    countChanges();
    ASSERT_TRUE(w.enter());
    box()->lineEdit()->selectAll();
    QTest::keyClicks(box(), QStringLiteral("new"));
    EXPECT_EQ(changes, 3) << "one change handling per typed character";
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(entries(box()), (QStringList{"abc", "x", "new"}));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(entries(box()), (QStringList{"abc", "x", "new"}));

    // Enter on the text of an entry that is not the current one adds
    // nothing and is no choice of that entry.
    box()->lineEdit()->selectAll();
    QTest::keyClicks(box(), QStringLiteral("abc"));
    changes = 0;
    QTest::keyClick(box(), Qt::Key_Return);
    ASSERT_TRUE(w.leave());
    EXPECT_EQ(entries(box()), (QStringList{"abc", "x", "new"}));
    EXPECT_EQ(selects, 0);
    EXPECT_EQ(changes, 0);
}

TEST_F(ComboTest, NumericFieldsDropEveryControlKeyButBackspace)
{
    editable();
    box()->setFieldtype(TFieldtype::Integerno);
    QList<QChar> seen;
    QObject::connect(box(), &TComboBox_SAVE::OnKeyPress, [&](QChar &key) { seen << key; });
    ASSERT_TRUE(w.enter());
    QTest::keyClicks(box(), QStringLiteral("12-3"));
    QTest::keyClick(box(), Qt::Key_Return);
    QTest::keyClick(box(), Qt::Key_Escape);
    EXPECT_EQ(box()->currentText(), QStringLiteral("123"));
    EXPECT_EQ(box()->count(), 0) << "Enter never adds in a numeric field";
    QTest::keyClick(box(), Qt::Key_Backspace);
    EXPECT_EQ(box()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(seen, (QList<QChar>{QLatin1Char('1'), QLatin1Char('2'), QChar(), QLatin1Char('3'),
                                  QChar(), QChar(), QChar(8)}));
    EXPECT_TRUE(box()->IsEdited());
    EXPECT_EQ(box()->Integervalue(), 12);
}

TEST_F(ComboTest, DirectoryEnterAndExitCompleteTheBackslash)
{
    editable();
    box()->setFieldtype(TFieldtype::Directory);
    box()->setAdd_Backslash(true);
    ASSERT_TRUE(w.enter());
    QTest::keyClicks(box(), QStringLiteral("C:\\temp"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(box()->currentText(), QStringLiteral("C:\\temp\\"));
    EXPECT_EQ(entries(box()), QStringList{"C:\\temp\\"});
    box()->lineEdit()->selectAll();
    QTest::keyClicks(box(), QStringLiteral("D:\\x"));
    ASSERT_TRUE(w.leave());
    EXPECT_EQ(box()->currentText(), QStringLiteral("D:\\x\\"));
    EXPECT_EQ(entries(box()), QStringList{"C:\\temp\\"}) << "leaving adds nothing";
}

TEST_F(ComboTest, DeleteRemovesTheFirstEqualEntryOnlyWhileDroppedDown)
{
    const struct {
        QStringList before;
        const char *text;
        bool dropped;
        QStringList after;
    } cases[] = {
        {{"a", "b", "c"}, "b", true, {"a", "c"}},
        {{"a", "b", "c"}, "b", false, {"a", "b", "c"}},
        {{"x", "b", "y", "b"}, "b", true, {"x", "y", "b"}},
        {{"a", "b"}, "B", true, {"a", "b"}}, // case counts
        {{"a", "b"}, "z", true, {"a", "b"}},
    };
    editable();
    for (const auto &c : cases) {
        box()->clear();
        fill(c.before);
        const QString text = QString::fromLatin1(c.text);
        box()->setEditText(text);
        int keyDowns = 0;
        const auto connection = QObject::connect(box(), &TComboBox_SAVE::OnKeyDown,
                                                 [&](int &key, Qt::KeyboardModifiers) {
                                                     if (key == Qt::Key_Delete)
                                                         ++keyDowns;
                                                 });
        if (c.dropped) {
            // Dropping down would add a missing text: put it in place after.
            ASSERT_TRUE(dropDown());
            box()->clear();
            fill(c.before);
            box()->setEditText(text);
            QTest::keyClick(box()->view(), Qt::Key_Delete);
            box()->hidePopup();
        } else {
            ASSERT_TRUE(w.enter());
            QTest::keyClick(box(), Qt::Key_Delete);
            ASSERT_TRUE(w.leave());
        }
        QObject::disconnect(connection);
        EXPECT_EQ(entries(box()), c.after) << c.text << (c.dropped ? " dropped" : " closed");
        EXPECT_EQ(keyDowns, 1) << "the owner's OnKeyDown follows";
        if (c.dropped) {
            EXPECT_EQ(box()->currentText(), text) << "the text stays";
        }
    }
}

TEST_F(ComboTest, TheUsersChoiceRunsTheChangeHandling)
{
    const struct {
        const char *entry;
        bool onSelect;
        int32_t integer;
        int32_t errorNo;
        int changes;
        int selects;
    } cases[] = {
        {"40", false, 40, 0, 2, 0},
        {"4E", false, 0, 10, 2, 0},
        {"COM1", false, 0, 10, 2, 0},
        {"40", true, 40, 0, 1, 1},
    };
    for (const auto &c : cases) {
        FieldWindow<TComboBox_SAVE> window; // a fresh box: OnSelect connected or not
        TComboBox_SAVE *b = window.field;
        b->addItem(QStringLiteral("first"));
        b->addItem(QString::fromLatin1(c.entry));
        int changeCount = 0, selectCount = 0;
        QObject::connect(b, &TComboBox_SAVE::OnChange, [&] { ++changeCount; });
        if (c.onSelect)
            QObject::connect(b, &TComboBox_SAVE::OnSelect, [&] { ++selectCount; });
        ASSERT_TRUE(window.enter());
        EXPECT_FALSE(b->IsEdited());
        b->showPopup();
        ASSERT_TRUE(QTest::qWaitFor([b] { return b->droppedDown(); }));
        QTest::keyClick(b->view(), Qt::Key_Down);
        QTest::keyClick(b->view(), Qt::Key_Return);
        EXPECT_FALSE(b->droppedDown());
        EXPECT_EQ(b->currentText(), QString::fromLatin1(c.entry));
        EXPECT_EQ(b->Integervalue(), c.integer) << c.entry;
        EXPECT_EQ(b->ErrorNo(), c.errorNo) << c.entry;
        EXPECT_TRUE(b->IsEdited());
        EXPECT_EQ(changeCount, c.changes) << c.entry;
        EXPECT_EQ(selectCount, c.selects) << c.entry;
    }
}

TEST_F(ComboTest, TheWindowsAddressSelector)
{
    countChanges();
    // What the bus scan does: fill, select the first, from code.
    box()->clear();
    box()->addItem(ByteToHex(0x40));
    box()->addItem(ByteToHex(0x4E));
    box()->setCurrentIndex(0);
    EXPECT_EQ(box()->currentText(), QStringLiteral("40"));
    box()->setCurrentIndex(1);
    EXPECT_EQ(box()->currentText(), QStringLiteral("4E"));
    EXPECT_EQ(box()->FindText(), 1);
    EXPECT_EQ(changes, 0) << "no change handling for a selection from code";
    EXPECT_FALSE(box()->IsEdited());

    // The user picks with the arrow keys on the closed list.
    ASSERT_TRUE(w.enter());
    EXPECT_EQ(base(box()), QColor(255, 255, 0));
    EXPECT_EQ(box()->palette().color(QPalette::Active, QPalette::Button), QColor(255, 255, 0))
        << "the face of this style is painted in the button colour";
    QTest::keyClick(box(), Qt::Key_Up);
    EXPECT_EQ(box()->currentText(), QStringLiteral("40"));
    EXPECT_EQ(box()->Integervalue(), 40);
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(box()->IsEdited());

    // Dropping down never adds: the text is an entry or empty.
    ASSERT_TRUE(dropDown());
    box()->hidePopup();
    EXPECT_EQ(box()->count(), 2);
    box()->clear();
    EXPECT_EQ(box()->currentText(), QString());
    ASSERT_TRUE(w.leave());
}

TEST_F(ComboTest, TheOwnerCanTakeAKeyInOnKeyDown)
{
    fill({"a", "b"});
    QObject::connect(box(), &TComboBox_SAVE::OnKeyDown, [](int &key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_Down)
            key = 0;
    });
    ASSERT_TRUE(w.enter());
    QTest::keyClick(box(), Qt::Key_Down);
    EXPECT_EQ(box()->currentIndex(), 0);
    QTest::keyClick(box(), Qt::Key_End);
    EXPECT_EQ(box()->currentIndex(), 1);
}

TEST_F(ComboTest, TextsFromCodeRunNoChangeHandling)
{
    editable();
    countChanges();
    box()->setFieldtype(TFieldtype::Hexadecimalno);
    box()->setIsEdited(false);
    changes = 0;
    box()->setIntegervalue(-1);
    EXPECT_EQ(box()->currentText(), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(box()->Integervalue(), -1);
    box()->setEditText(QStringLiteral("zz"));
    box()->addItem(QStringLiteral("1F"));
    box()->setCurrentIndex(0);
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(box()->IsEdited());
}

TEST_F(ComboTest, WritingErrorNoDoesNothing)
{
    box()->setHLTextColor(textColour(box()));
    ASSERT_EQ(box()->ErrorNo(), 3);
    box()->setErrorNo(5);
    EXPECT_TRUE(box()->setProperty("ErrorNo", 0));
    EXPECT_EQ(box()->ErrorNo(), 3);
}

TEST_F(ComboTest, TypeChangeCleansTheEntries)
{
    const struct {
        TFieldtype type;
        const char *text;
        int32_t integer;
        QStringList before;
        const char *textAfter;
        QStringList after;
        int32_t integerAfter;
    } cases[] = {
        {TFieldtype::Integerno, "12", 12, {"a1", "-2", "33"}, "12", {"1", "2", "33"}, 12},
        {TFieldtype::Binaryno, "1012", 0, {"x", "10"}, "101", {"0", "10"}, 5},
        {TFieldtype::Binaryno, "x", 5, {"x", "10"}, "101", {"x", "10"}, 5},
        {TFieldtype::Directory, "C:*a", 0, {"**", "D:\\?b"}, "C:a", {"0", "D:\\b"}, 0},
        {TFieldtype::Hexadecimalno, "-1F", 0, {"-2", "zz"}, "1F", {"2", "0"}, 31},
        {TFieldtype::Realno, "-1,5", 0, {"-2,5x"}, "1,5", {"2,5"}, 2},
        {TFieldtype::Integerno, "", 7, {"a1"}, "", {"a1"}, 0}, // an empty text rewrites nothing
    };
    editable();
    for (const auto &c : cases) {
        box()->setFieldtype(TFieldtype::All);
        box()->clear();
        fill(c.before);
        box()->setEditText(QString::fromLatin1(c.text));
        box()->setIntegervalue(c.integer);
        box()->setFieldtype(c.type);
        EXPECT_EQ(box()->currentText(), QString::fromLatin1(c.textAfter)) << c.text;
        EXPECT_EQ(entries(box()), c.after) << c.text;
        EXPECT_EQ(box()->Integervalue(), c.integerAfter) << c.text;
        EXPECT_TRUE(box()->IsEdited()) << "the change handling ran";
    }
}

TEST_F(ComboTest, ASortedListTakesTheAddedTextInItsPlace)
{
    editable();
    box()->setSorted(true);
    fill({"COM1", "COM3"});
    ASSERT_TRUE(w.enter());
    box()->lineEdit()->selectAll();
    QTest::keyClicks(box(), QStringLiteral("com2"));
    QTest::keyClick(box(), Qt::Key_Return);
    EXPECT_EQ(entries(box()), (QStringList{"COM1", "com2", "COM3"}));
}

} // namespace

namespace {

// Dropping the list down, the first time and again, is no exit: the owner
// hears no OnExit, the highlight stays while the control keeps the focus,
// and a Directory field gets no backslash, which in the drop-down list style
// would match no entry and lose the selection. Leaving the field afterwards
// is the one exit.
TEST_F(ComboTest, DroppingDownIsNoExit)
{
    box()->setFieldtype(TFieldtype::Directory);
    box()->setAdd_Backslash(true);
    fill({QStringLiteral("C:\\temp"), QStringLiteral("D:\\daten")});
    box()->setCurrentIndex(1);
    int enters = 0, exits = 0;
    QObject::connect(box(), &TComboBox_SAVE::OnEnter, [&] { ++enters; });
    QObject::connect(box(), &TComboBox_SAVE::OnExit, [&] { ++exits; });
    const QColor normal = base(box());

    for (int round = 1; round <= 2; ++round) {
        // A click on the closed control gives it the focus and drops it down.
        QTest::mouseClick(box(), Qt::LeftButton, {}, box()->rect().center());
        ASSERT_TRUE(QTest::qWaitFor([this] { return box()->droppedDown(); })) << round;
        EXPECT_EQ(exits, 0) << round;
        EXPECT_EQ(enters, 1) << round;
        EXPECT_EQ(base(box()), QColor(255, 255, 0)) << round;
        EXPECT_EQ(box()->currentIndex(), 1) << round;
        EXPECT_EQ(box()->currentText(), QStringLiteral("D:\\daten")) << round;

        QTest::keyClick(box()->view(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !box()->droppedDown(); })) << round;
        ASSERT_TRUE(QTest::qWaitFor([this] { return box()->hasFocus(); })) << round;
        EXPECT_EQ(base(box()), QColor(255, 255, 0)) << round << ": the focus colour is back on the field";
        EXPECT_EQ(exits, 0) << round;
        EXPECT_EQ(enters, 1) << round << ": the closing list gives no second entry";
    }
    ASSERT_TRUE(w.leave());
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(base(box()), normal);
}

} // namespace
