// A transfer's row in words, for every shape of transfer: its bytes, the
// answer under each, the result, and whether it counts as failed.

#include "monitor/transfermodel.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

using std::chrono::nanoseconds;
using Kind = BusEvent::Kind;

struct Ev {
    Kind kind;
    uint8_t value = 0;
    bool ack = false;
    uint8_t bits = 0;
};

RecordedTransfer transferOf(std::initializer_list<Ev> events)
{
    RecordedTransfer t;
    int64_t time = 1500000000; // 1.5 s after the origin
    for (const Ev &e : events) {
        BusEvent event;
        event.kind = e.kind;
        event.value = e.value;
        event.ack = e.ack;
        event.bits = e.bits;
        event.time = nanoseconds(time);
        time += 1000;
        t.events.push_back(event);
    }
    return t;
}

TEST(TransferTexts, EveryShapeInWords)
{
    QLocale::setDefault(QLocale::German);
    const ChipNames names = [](uint8_t a) { return a == 0x9E ? QStringLiteral("LM75 Temperatursensor") : QString(); };
    const struct Case {
        const char *name;
        RecordedTransfer transfer;
        const char *texts; // address | direction | bytes | acks | result
        bool failed;
    } cases[] = {
        {"register read",
         transferOf({{Kind::Start}, {Kind::Address, 0x9E, true}, {Kind::Write, 0x00, true}, {Kind::Restart},
                     {Kind::Address, 0x9F, true}, {Kind::Read, 0x16, true}, {Kind::Read, 0x80, false}, {Kind::Stop}}),
         "9E LM75 Temperatursensor | Schreiben, Lesen | 9E 00 Sr 9F 16 80 | A  A     A  A  N | OK", false},
        {"second data byte refused",
         transferOf({{Kind::Start}, {Kind::Address, 0xA0, true}, {Kind::Write, 0x10, true}, {Kind::Write, 0x55, false},
                     {Kind::Stop}}),
         "A0 | Schreiben | A0 10 55 | A  A  N | Byte 2 nicht bestätigt", true},
        {"nobody at the address",
         transferOf({{Kind::Start}, {Kind::Address, 0x43, false}, {Kind::Read, 0xFF, false}, {Kind::Stop}}),
         "43 | Lesen | 43 FF | N  N | Adresse 43 nicht bestätigt", true},
        {"stop inside a byte",
         transferOf({{Kind::Start}, {Kind::Address, 0x40, true}, {Kind::Partial, 0x05, false, 3}, {Kind::Stop}}),
         "40 | Schreiben | 40 101… | A | Byte abgebrochen", true},
        {"lines closed inside it", transferOf({{Kind::Start}, {Kind::Address, 0x40, true}}),
         "40 | Schreiben | 40 | A | ohne Stopp", true},
        {"the cable test's start and stop", transferOf({{Kind::Start}, {Kind::Stop}}), "– |  |  |  | OK", false},
    };
    for (const Case &c : cases) {
        const TransferTexts t = transferTexts(c.transfer, nanoseconds(0), names);
        EXPECT_EQ(t.time, QStringLiteral("1,500000 s")) << c.name;
        EXPECT_EQ(QStringList({t.address, t.direction, t.bytes, t.acks, t.result}).join(QStringLiteral(" | ")),
                  QString::fromUtf8(c.texts))
            << c.name;
        EXPECT_EQ(c.transfer.failed(), c.failed) << c.name;
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
