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

RecordedTransfer transferOf(std::initializer_list<Ev> events, uint64_t scan = 0)
{
    RecordedTransfer t;
    t.scan = scan;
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
        // In a scan nobody answering is how the scan learns so.
        {"a scan's probe nobody answered", transferOf({{Kind::Start}, {Kind::Address, 0x42, false}, {Kind::Stop}}, 1),
         "42 | Schreiben | 42 | N | keine Antwort", false},
        {"a scan's probe answered", transferOf({{Kind::Start}, {Kind::Address, 0x9E, true}, {Kind::Stop}}, 1),
         "9E LM75 Temperatursensor | Schreiben | 9E | A | OK", false},
        {"a scan's probe cut short",
         transferOf({{Kind::Start}, {Kind::Address, 0x42, false}, {Kind::Partial, 0x01, false, 2}, {Kind::Stop}}, 1),
         "42 | Schreiben | 42 01… | N | Adresse 42 nicht bestätigt", true},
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

TEST(TransferTexts, AScansRowCountsTheChipsThatAnswered)
{
    QLocale::setDefault(QLocale::German);
    const auto probe = [](uint8_t address, bool ack) {
        return transferOf({{Kind::Start}, {Kind::Address, address, ack}, {Kind::Stop}}, 1);
    };
    const RecordedTransfer cable = transferOf({{Kind::Start}, {Kind::Stop}}, 1);
    const RecordedTransfer probes[] = {probe(0x40, true), probe(0x41, true), probe(0x42, false),
                                       probe(0x9F, true), probe(0xFF, false)};
    const struct Case {
        std::vector<const RecordedTransfer *> transfers;
        const char *texts; // address | bytes | result
    } cases[] = {
        // A chip answering its write and its read address is one chip; one
        // seen by its read address alone is named by its write address.
        {{&cable, &probes[0], &probes[1], &probes[2], &probes[3], &probes[4]},
         "40–FF | 40 9E | Suche: 2 Bausteine antworten"},
        {{&cable, &probes[2], &probes[3]}, "42–9F | 9E | Suche: 1 Baustein antwortet"},
        {{&cable, &probes[2]}, "42 |  | Suche: kein Baustein antwortet"},
        {{&cable}, " |  | Suche: kein Baustein antwortet"}, // the cable test failed
    };
    for (const Case &c : cases) {
        const TransferTexts t = scanTexts(c.transfers, nanoseconds(0));
        EXPECT_EQ(t.time, QStringLiteral("1,500000 s"));
        EXPECT_EQ(QStringList({t.address, t.bytes, t.result}).join(QStringLiteral(" | ")), QString::fromUtf8(c.texts));
        EXPECT_EQ(t.direction + t.acks, QString());
    }
    QLocale::setDefault(QLocale::c());
}

} // namespace
