// The 24C family against its simulated chips: every type written, read back
// and verified; the block bits in the address byte; where the work stops when
// a chip stops answering. The 24C02 path of the window's page has its own
// tests (eeprom24c02_test.cpp).

#include "chips/eeprom.h"

#include "sim/eeprom.h"
#include "tests/chips/manualpollclock.h"
#include "tests/sim/simtestbus.h"

#include <gtest/gtest.h>

#include <random>

namespace ee = chips::eeprom;
using chips::EepromType;
using chips::Nack;
using namespace std::chrono_literals;

namespace {

class Eeprom : public ::testing::Test {
protected:
    SimEeprom &attach(const char *type, uint8_t address = 0xA0)
    {
        return bus->attach<SimEeprom>(address, *chips::findEepromType(type));
    }
    ee::Eeprom chip(const char *type, uint8_t address = 0xA0, int page = 0) const
    {
        return ee::Eeprom{chips::findEepromType(type), address, page};
    }

    SimTestBus bus;
    ManualPollClockScope pollClock{bus.i2c, bus.clock};
};

QByteArray randomBytes(int n, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(n, 0);
    for (char &b : bytes)
        b = char(random() & 0xFF);
    return bytes;
}

ee::Image imageOf(const QByteArray &bytes, int at = 0, int size = 0)
{
    ee::Image image(size_t(std::max(size, at + int(bytes.size()))));
    for (qsizetype i = 0; i < bytes.size(); ++i)
        image[size_t(at + i)] = uint8_t(bytes[i]);
    return image;
}

// The address bytes of the transfers, in order.
QStringList addressBytes(const QStringList &events)
{
    QStringList out;
    for (int i = 1; i < events.size(); ++i) {
        if (events[i - 1] == QLatin1String("START") || events[i - 1] == QLatin1String("RESTART"))
            out << events[i].left(6);
    }
    return out;
}

// The transfers, each its events between START and STOP joined by blanks.
QStringList transfers(const QStringList &events)
{
    QStringList out;
    QStringList current;
    for (const QString &e : events) {
        if (e == QLatin1String("START"))
            current.clear();
        else if (e == QLatin1String("STOP"))
            out << current.join(' ');
        else
            current << e;
    }
    return out;
}

} // namespace

TEST(EepromTypes, TheTableHoldsTogether)
{
    for (const EepromType &t : chips::kEepromTypes) {
        SCOPED_TRACE(t.name);
        // Sizes and pages are powers of two; a page never crosses a block.
        EXPECT_EQ(t.size & (t.size - 1), 0);
        EXPECT_EQ(t.page & (t.page - 1), 0);
        EXPECT_EQ(t.rolloverBlock % t.page, 0);
        // The block bits and the pins share no bit of the address byte.
        EXPECT_EQ(t.highBits() & t.pinBits, 0);
        EXPECT_EQ(t.highBits() >> t.highBitsAt, t.size > t.wordAddressSpan() ? t.size / t.wordAddressSpan() - 1 : 0);
        EXPECT_EQ(chips::findEepromType(QByteArray(t.name).toLower().toStdString()), &t);
    }
    EXPECT_EQ(chips::findEepromType("24c02"), &chips::kDefaultEepromType);
    EXPECT_EQ(chips::findEepromType("24C03"), nullptr);
    // The pins each type leaves, as 7-bit addresses.
    const struct {
        const char *type;
        std::vector<int> addresses;
    } pins[] = {
        {"24C02", {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}},
        {"24C04", {0x50, 0x52, 0x54, 0x56}},
        {"24C08", {0x50, 0x54}},
        {"24C16", {0x50}},
        {"24C256", {0x50, 0x51, 0x52, 0x53, 0x54, 0x55, 0x56, 0x57}},
        {"24C1024", {0x50, 0x52, 0x54, 0x56}},
        {"24LC1025", {0x50, 0x51, 0x52, 0x53}},
    };
    for (const auto &p : pins) {
        std::vector<int> taken;
        for (int a = 0x48; a < 0x60; ++a) {
            if (chips::findEepromType(p.type)->takesAddressByte(uint8_t(a << 1)))
                taken.push_back(a);
        }
        EXPECT_EQ(taken, p.addresses) << p.type;
    }
}

TEST_F(Eeprom, EveryTypeWritesReadsAndVerifiesARandomImage)
{
    for (const EepromType &t : chips::kEepromTypes) {
        SCOPED_TRACE(t.name);
        bus->setRecording(false);
        SimEeprom &rom = bus->attach<SimEeprom>(0xA0, t);
        const QByteArray bytes = randomBytes(t.size, unsigned(t.size + t.page));
        const ee::Image image = imageOf(bytes);
        const ee::MemoryOutcome written = ee::writeImage(bus.i2c, chip(t.name), image);
        ASSERT_TRUE(written.ok());
        EXPECT_EQ(rom.contents(), bytes);
        EXPECT_EQ(rom.writeCycles(), t.size / t.page);
        // Verifying reads the whole chip back.
        EXPECT_TRUE(ee::verifyImage(bus.i2c, chip(t.name), image).ok());
        const int changed = t.size - 3;
        rom.load(changed, QByteArray(1, char(~bytes[changed])));
        const ee::MemoryOutcome differs = ee::verifyImage(bus.i2c, chip(t.name), image);
        EXPECT_TRUE(differs.outcome.ok());
        EXPECT_EQ(differs.mismatch, changed);
        EXPECT_EQ(differs.outcome.bytes[size_t(changed - differs.from)], uint8_t(~bytes[changed]));
        bus->detach(0xA0);
    }
}

TEST_F(Eeprom, AReadStartsAgainWhereTheWordAddressCannotReachOn)
{
    const struct {
        const char *type;
        int offset;
        int length;
        QStringList addresses; // of the transfers
    } cases[] = {
        // One word-address byte: a new start with the next block's bits.
        {"24C16", 0x0FE, 4, {"0xA0 W", "0xA1 R", "0xA2 W", "0xA3 R"}},
        {"24C16", 0x7FF, 1, {"0xAE W", "0xAF R"}},
        {"24C02", 0, 256, {"0xA0 W", "0xA1 R"}},
        // The 24LC1025's block select is bit 3, the 24C1024's A16 bit 1.
        {"24LC1025", 0xFFFF, 2, {"0xA0 W", "0xA1 R", "0xA8 W", "0xA9 R"}},
        {"24C1024", 0xFFFF, 2, {"0xA0 W", "0xA1 R", "0xA2 W", "0xA3 R"}},
        {"24C256", 0x7FF0, 16, {"0xA0 W", "0xA1 R"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        SimEeprom &rom = attach(c.type);
        const QByteArray bytes = randomBytes(rom.size(), 7);
        rom.load(0, bytes);
        bus->clearTranscript();
        const ee::MemoryOutcome read = ee::read(bus.i2c, chip(c.type), c.offset, c.length);
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(addressBytes(bus->events()), c.addresses);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char *>(read.outcome.bytes.data()), c.length),
                  bytes.mid(c.offset, c.length));
        bus->detach(0xA0);
    }
}

TEST_F(Eeprom, WritesStayInsideTheirPageAndPollAtTheBlockTheyWrote)
{
    SimEeprom &rom = attach("24LC1025", 0xA2);
    // Three bytes across a page boundary in block 1.
    ee::Image image(size_t(rom.size()));
    for (int at : {0x1007E, 0x1007F, 0x10080})
        image[size_t(at)] = uint8_t(at);
    std::vector<std::pair<int, int>> progress;
    const ee::MemoryOutcome written = ee::writeImage(bus.i2c, chip("24LC1025", 0xA2), image,
                                                     [&](int done, int total) { progress.emplace_back(done, total); });
    ASSERT_TRUE(written.ok());
    QStringList writes;
    for (const QString &transfer : transfers(bus->events())) {
        if (transfer.startsWith(QStringLiteral("0xAA W ACK 0x00")))
            writes << transfer;
    }
    EXPECT_EQ(writes, (QStringList{"0xAA W ACK 0x00 ACK 0x7E ACK 0x7E ACK 0x7F ACK",
                                   "0xAA W ACK 0x00 ACK 0x80 ACK 0x80 ACK"}));
    // Every poll asks the block that was written.
    EXPECT_FALSE(bus->transcript().contains(QStringLiteral("0xA2 W NACK")));
    EXPECT_TRUE(bus->transcript().contains(QStringLiteral("0xAA W NACK")));
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{2, 3}, {3, 3}}));
    EXPECT_EQ(rom.at(0x1007F), 0x7F);
    EXPECT_EQ(rom.at(0x7F), 0xFF);

    // A page given smaller than the type's cuts the writes shorter.
    bus->clearTranscript();
    ASSERT_TRUE(ee::writeImage(bus.i2c, chip("24LC1025", 0xA2, 1), image).ok());
    EXPECT_EQ(bus->transcript().count(QStringLiteral("0xAA W ACK\n0x00 ACK")), 3);
}

TEST_F(Eeprom, WorkThatStopsInTheMiddleNamesWhere)
{
    const ee::Image image = imageOf(randomBytes(96, 3));
    {
        SCOPED_TRACE("a chip that goes away after its second page");
        attach("24C32").setWriteCycle(0ms);
        // A page is the address byte, two word-address bytes and 32 data
        // bytes, its poll one byte; the third page's address goes through.
        bus->vanishAfter(0xA0, 35 + 1 + 35 + 1 + 3);
        const ee::MemoryOutcome written = ee::writeImage(bus.i2c, chip("24C32"), image);
        EXPECT_EQ(written.outcome.nack, Nack::Data);
        EXPECT_EQ(written.stoppedAt, 64);
        EXPECT_FALSE(written.ok());
        bus->detach(0xA0);
    }
    {
        SCOPED_TRACE("a write cycle that never ends");
        attach("24C32").setWriteCycle(1s);
        const ee::MemoryOutcome written = ee::writeImage(bus.i2c, chip("24C32"), image);
        EXPECT_TRUE(written.stillBusy);
        EXPECT_EQ(written.stoppedAt, 0);
        bus->detach(0xA0);
    }
    {
        SCOPED_TRACE("a read stopped from outside");
        attach("24C16");
        int calls = 0;
        const ee::MemoryOutcome read = ee::read(bus.i2c, chip("24C16"), 0, 2048, [&](int, int) {
            if (++calls == 20)
                chips::requestStop();
        });
        chips::clearStopRequest();
        EXPECT_TRUE(read.outcome.interrupted);
        EXPECT_TRUE(read.outcome.bytes.empty());
        // Stopped after the byte in progress, with a stop.
        EXPECT_EQ(read.stoppedAt, 20 * 16 + 1);
        EXPECT_EQ(bus->events().last(), "STOP");
    }
}
