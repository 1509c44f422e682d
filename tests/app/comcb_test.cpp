// The port chooser on pseudo-terminals behind the port map: which ports it
// lists, which it marks busy, what the user's choice sets, and what a
// refresh keeps. No test here reaches this machine's own serial ports: the
// map knows only the devices a test gives it.

#include "app/comcb.h"
#include "bus/i2cbus.h"
#include "port/ports.h"
#include "port/seriallines.h"
#include "tests/common/programbus.h"
#include "tests/common/pseudoterminal.h"
#include "tests/controls/fieldtesting.h"

#include <QAbstractItemView>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The system's port map with COMn on the given devices and no other port:
// existence and the exclusive open are the system map's own, but its
// listing of the machine's ports finds none.
class MappedPorts : public SystemPortMap {
public:
    explicit MappedPorts(const QStringList &devices)
    {
        for (qsizetype i = 0; i < devices.size(); ++i)
            setDevice(int(i) + 1, devices[i]);
        m_count = int(devices.size());
    }
    std::shared_ptr<ModemLines> open(int n) override
    {
        return n >= 1 && n <= m_count ? SystemPortMap::open(n) : nullptr;
    }
    mutable int listings = 0;

protected:
    QStringList listedDevices() const override
    {
        ++listings;
        return {};
    }

private:
    int m_count = 0;
};

class PortChooser : public ::testing::Test {
protected:
    ProgramBus programBus; // first: everything below runs on it
    void TearDown() override
    {
        w.reset();
        programBus.bus().Close_COM();
    }

    MappedPorts &mapPorts(const QStringList &devices)
    {
        auto map = std::make_unique<MappedPorts>(devices);
        MappedPorts &mapped = *map;
        programBus.bus().setPorts(std::move(map));
        return mapped;
    }
    QStringList threePorts() const { return {ptys[0].slave(), ptys[1].slave(), ptys[2].slave()}; }
    // The bus holds COM1, as from start-up on.
    void holdCom1()
    {
        programBus.bus().Open_COM(1);
        ASSERT_TRUE(programBus.bus().handle());
    }
    void create() { w = std::make_unique<FieldWindow<TCOMCB>>(programBus.bus()); }
    TCOMCB *chooser() { return w->field; }

    QStringList entries()
    {
        QStringList list;
        for (int i = 0; i < chooser()->count(); ++i)
            list << chooser()->itemText(i);
        return list;
    }
    // A click on the closed chooser: the focus and the drop-down.
    bool dropDownByClick()
    {
        QTest::mouseClick(chooser(), Qt::LeftButton, {}, chooser()->rect().center());
        return QTest::qWaitFor([this] { return chooser()->droppedDown(); });
    }
    bool closeList()
    {
        QTest::keyClick(chooser()->view(), Qt::Key_Escape);
        return QTest::qWaitFor([this] { return !chooser()->droppedDown(); });
    }
    // The user drops the list down and picks an entry with the keys.
    void choose(int index)
    {
        ASSERT_TRUE(dropDownByClick());
        QAbstractItemView *list = chooser()->view();
        int at = list->currentIndex().row();
        for (; at < index; ++at)
            QTest::keyClick(list, Qt::Key_Down);
        for (; at > index; --at)
            QTest::keyClick(list, Qt::Key_Up);
        QTest::keyClick(list, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([this] { return !chooser()->droppedDown(); }));
        ASSERT_EQ(chooser()->currentIndex(), index);
    }
    // Focus away and back: a refresh at the focus entry.
    void refocus()
    {
        ASSERT_TRUE(w->leave());
        ASSERT_TRUE(w->enter());
    }

    PseudoTerminal ptys[3];
    std::unique_ptr<FieldWindow<TCOMCB>> w;
};

TEST_F(PortChooser, ThreePortsWithComOneHeld)
{
    mapPorts(threePorts());
    holdCom1();
    create();

    EXPECT_FALSE(chooser()->isEditable()) << "a drop-down list: the user cannot type";
    EXPECT_EQ(chooser()->width(), 97);
    EXPECT_EQ(chooser()->maxVisibleItems(), 8);
    EXPECT_EQ(chooser()->COMUsedText(), QStringLiteral("belegt"));
    EXPECT_FALSE(chooser()->COMInUse());
    EXPECT_EQ(chooser()->COMCount(), 3);
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2", "COM3"}));
    EXPECT_EQ(chooser()->FreeCOMCount(), 2);

    // With nothing selected before, the refresh of the drop-down selects
    // entry 0, the busy COM1.
    chooser()->setCurrentIndex(-1);
    ASSERT_TRUE(dropDownByClick());
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2", "COM3"}));
    EXPECT_EQ(chooser()->FreeCOMCount(), 2);
    EXPECT_EQ(chooser()->currentIndex(), 0);
    EXPECT_EQ(chooser()->currentText(), QStringLiteral("COM1: belegt"));
    ASSERT_TRUE(closeList());

    // The probes closed the free ports again; COM1 stays the bus's.
    EXPECT_TRUE(SerialLines::open(ptys[1].slave()));
    EXPECT_TRUE(SerialLines::open(ptys[2].slave()));
    EXPECT_FALSE(SerialLines::open(ptys[0].slave()));
}

// Listing the machine's serial ports takes milliseconds: the chooser's
// count asks the system once for all five, COM2 to COM5 included, and its
// refreshes (at creation, at focus entry) do not ask again.
TEST_F(PortChooser, ThePortsAreListedOnceForTheCount)
{
    MappedPorts &map = mapPorts({ptys[0].slave()});
    holdCom1();
    create();
    EXPECT_EQ(chooser()->COMCount(), 1);
    EXPECT_EQ(map.listings, 1);
    refocus();
    EXPECT_EQ(map.listings, 1);
}

TEST_F(PortChooser, AMissingMiddlePortCountsOnlyTheNumber)
{
    QTemporaryDir dir;
    mapPorts({ptys[0].slave(), dir.filePath(QStringLiteral("ttyUSB9")), ptys[2].slave()});
    holdCom1();
    create();

    // COM1 and COM3 exist: two ports, listed as COM1 and COM2. COM2 cannot
    // be opened, COM3 is not listed.
    EXPECT_EQ(chooser()->COMCount(), 2);
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2: belegt"}));
    EXPECT_EQ(chooser()->FreeCOMCount(), 0);

    // Without a free port nothing gets selected.
    chooser()->setCurrentIndex(-1);
    ASSERT_TRUE(w->enter());
    EXPECT_EQ(chooser()->currentIndex(), -1);
}

TEST_F(PortChooser, ComInUseFollowsTheUsersChoiceOnly)
{
    mapPorts(threePorts());
    holdCom1();
    create();
    EXPECT_EQ(chooser()->currentIndex(), 0) << "COM1: belegt, selected by the refresh";
    EXPECT_FALSE(chooser()->COMInUse()) << "not the user's choice";

    choose(1);
    EXPECT_EQ(chooser()->currentText(), QStringLiteral("COM2"));
    EXPECT_FALSE(chooser()->COMInUse());
    EXPECT_TRUE(chooser()->IsEdited());
    EXPECT_EQ(chooser()->ErrorNo(), 10) << "the base reads 'COM2' as a number, which it is not";

    choose(0);
    EXPECT_TRUE(chooser()->COMInUse());

    // A selection from code and refreshes leave it alone.
    chooser()->setCurrentIndex(1);
    refocus();
    EXPECT_EQ(chooser()->currentText(), QStringLiteral("COM2"));
    EXPECT_TRUE(chooser()->COMInUse());
}

TEST_F(PortChooser, AnotherBusyWordShowsFromTheNextRefresh)
{
    mapPorts(threePorts());
    holdCom1();
    create();
    chooser()->setCOMUsedText(QStringLiteral("besetzt"));
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2", "COM3"}));
    ASSERT_TRUE(w->enter());
    EXPECT_EQ(entries(), (QStringList{"COM1: besetzt", "COM2", "COM3"}));
    choose(0);
    EXPECT_TRUE(chooser()->COMInUse());
}

TEST_F(PortChooser, TheSelectionIsKeptByIndex)
{
    mapPorts(threePorts());
    holdCom1();
    create();
    choose(1);

    // Another program takes COM2: the entry changes, the selection stays.
    std::shared_ptr<SerialLines> other = SerialLines::open(ptys[1].slave());
    ASSERT_TRUE(other);
    refocus();
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2: belegt", "COM3"}));
    EXPECT_EQ(chooser()->currentIndex(), 1);

    other.reset();
    ASSERT_TRUE(dropDownByClick());
    EXPECT_EQ(entries(), (QStringList{"COM1: belegt", "COM2", "COM3"}));
    EXPECT_EQ(chooser()->currentIndex(), 1);
    ASSERT_TRUE(closeList());

    // An index beyond the list leaves no selection.
    chooser()->addItem(QStringLiteral("COM9"));
    chooser()->setCurrentIndex(3);
    refocus();
    EXPECT_EQ(chooser()->count(), 3);
    EXPECT_EQ(chooser()->currentIndex(), -1);
}

TEST_F(PortChooser, WithoutPortsTheCountIsTriedAgainAtEachRefresh)
{
    create();
    EXPECT_EQ(chooser()->COMCount(), 0);
    EXPECT_EQ(chooser()->count(), 0);
    EXPECT_EQ(chooser()->currentIndex(), -1);

    // COM3 is reached through a link that goes with its device: a hung-up
    // pseudo-terminal frees its number at once, and another test running
    // beside this one may be handed /dev/pts/N again before the refresh
    // looks, which would make the gone port open.
    QTemporaryDir dir;
    const QString com3 = dir.filePath(QStringLiteral("ttyUSB2"));
    ASSERT_TRUE(QFile::link(ptys[2].slave(), com3));
    mapPorts({ptys[0].slave(), ptys[1].slave(), com3});
    ASSERT_TRUE(w->enter());
    EXPECT_EQ(chooser()->COMCount(), 3);
    EXPECT_EQ(entries(), (QStringList{"COM1", "COM2", "COM3"}));
    EXPECT_EQ(chooser()->currentIndex(), 0);

    // Counted once: a port gone later is still counted, and shows busy.
    ASSERT_TRUE(QFile::remove(com3));
    ptys[2].hangUp();
    refocus();
    EXPECT_EQ(chooser()->COMCount(), 3);
    EXPECT_EQ(entries(), (QStringList{"COM1", "COM2", "COM3: belegt"}));
}

} // namespace
