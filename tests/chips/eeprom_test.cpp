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
    ManualPollClockScope pollClock{bus.clock};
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
