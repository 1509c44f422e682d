// The bus decoder's events for each shape a transfer can take, fed as raw
// level changes with their times: every event names the change that made it.

#include "capture/i2cdecoder.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '"' << list.join(QLatin1String(" | ")).toStdString() << '"';
}

namespace {

using std::chrono::nanoseconds;

// Level changes, one a letter: d/D SDA low/high, c/C SCL low/high, each
// 10 ns after the one before. A '*' marks the change that must make the next
// expected event (two marks: two events from one change).
std::string start() { return "*dc"; }
std::string restart() { return "DC*dc"; }
std::string stop() { return "dC*D"; }
std::string bits(unsigned value, int n)
{
    std::string s;
    for (int i = n - 1; i >= 0; --i)
        s += ((value >> i) & 1) ? "DCc" : "dCc";
    return s;
}
// Eight bits, then the ninth clock with SDA low for an acknowledge.
std::string byte(uint8_t value, bool ack) { return bits(value, 8) + (ack ? "dC*c" : "DC*c"); }

class Recorder : public I2cDecoder::Listener {
public:
    void busEvent(const BusEvent &event) override
    {
        events << QStringLiteral("%1 @%2").arg(event.toString()).arg(event.time.count());
    }
    QStringList events;
};

struct Case {
    const char *name;
    std::string levels;
    std::vector<const char *> events; // in order, each at its mark
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name << ": " << c.levels;
}

class DecoderEvents : public ::testing::TestWithParam<Case> {};

TEST_P(DecoderEvents, EachEventAtTheChangeThatMadeIt)
{
    Recorder recorder;
    I2cDecoder decoder(recorder);
    decoder.reset(true, true);
    std::vector<int64_t> marks;
    int64_t time = 0;
    for (char c : GetParam().levels) {
        if (c == '*') {
            marks.push_back(time + 10);
            continue;
        }
        time += 10;
        if (c == 'd' || c == 'D')
            decoder.sda(c == 'D', nanoseconds(time));
        else
            decoder.scl(c == 'C', nanoseconds(time));
    }
    ASSERT_EQ(marks.size(), GetParam().events.size());
    QStringList expected;
    for (size_t i = 0; i < marks.size(); ++i)
        expected << QStringLiteral("%1 @%2").arg(QString::fromUtf8(GetParam().events[i])).arg(marks[i]);
    EXPECT_EQ(recorder.events, expected);
    EXPECT_FALSE(decoder.inTransfer());
}

const Case kCases[] = {
    {"start then stop", start() + stop(), {"START", "STOP"}},
    {"write acknowledged then not", start() + byte(0x40, true) + byte(0x5A, false) + stop(),
     {"START", "0x40 W ACK", "0x5A NACK", "STOP"}},
    {"address not acknowledged", start() + byte(0x51, false) + stop(), {"START", "0x51 R NACK", "STOP"}},
    {"restart then read",
     start() + byte(0x9E, true) + byte(0x00, true) + restart() + byte(0x9F, true) + byte(0x19, false) + stop(),
     {"START", "0x9E W ACK", "0x00 ACK", "RESTART", "0x9F R ACK", "READ 0x19 NACK", "STOP"}},
    {"stop inside a byte", start() + byte(0x40, true) + bits(0b101, 3) + "dC**D",
     {"START", "0x40 W ACK", "PARTIAL 101", "STOP"}},
    {"stop in the ninth clock", start() + byte(0x40, true) + bits(0xA5, 8) + "dC**D",
     {"START", "0x40 W ACK", "PARTIAL 10100101", "STOP"}},
    {"start inside a byte", start() + byte(0x40, true) + bits(0b01, 2) + "DC**dc" + byte(0x41, true) + stop(),
     {"START", "0x40 W ACK", "PARTIAL 01", "RESTART", "0x41 R ACK", "STOP"}},
    {"stray clocks on an idle bus", "c*Cc*C" + start() + stop() + "c*C", {"STRAY", "STRAY", "START", "STOP", "STRAY"}},
    {"stop on an idle bus, after its clock", "cd*C*D", {"STRAY", "STOP"}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, DecoderEvents, ::testing::ValuesIn(kCases), [](const auto &info) {
    std::string name;
    for (const char *c = info.param.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

} // namespace
