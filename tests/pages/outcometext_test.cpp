// The one turning of a transaction's outcome into a page's words: the words
// every page shares, and a page's own words for the bytes it names itself.

#include "pages/outcometext.h"

#include <gtest/gtest.h>

namespace {

using chips::Nack;
using chips::Outcome;

TEST(OutcomeText, EachUnacknowledgedByteHasItsWords)
{
    const OutcomeWords shared;
    // One text for each data byte by its index. A byte beyond the end of the list takes the last
    // text, so byte 2 also gives "Wert". The address words are not set here and stay the shared
    // ones.
    const OutcomeWords converter{.data = {QStringLiteral("Mode"), QStringLiteral("Wert")}};
    // Texts set to empty stay empty and do not fall back on the shared words. An empty data list
    // likewise gives no text for byte 1.
    const OutcomeWords silent{.ok = {}, .address = QStringLiteral("Adresse"), .readAddress = {}, .data = {}};
    const struct {
        Outcome outcome;
        // A reference, so the three sets of words above must live as long as the table.
        const OutcomeWords &words;
        const char *text;
    } cases[] = {
        {Outcome{{0x16}, Nack::None, -1}, shared, "OK"},
        {Outcome::failed(Nack::Address), shared, "FEHLER beim Schreiben der Adresse"},
        {Outcome::failed(Nack::ReadAddress), shared, "FEHLER beim Schreiben der Adresse"},
        {Outcome::failed(Nack::Data, 0), shared, "FEHLER beim Schreiben der Daten"},
        {Outcome::failed(Nack::Data, 5), shared, "FEHLER beim Schreiben der Daten"},
        {Outcome::failed(Nack::Data, 0), converter, "Mode"},
        {Outcome::failed(Nack::Data, 1), converter, "Wert"},
        {Outcome::failed(Nack::Data, 2), converter, "Wert"},
        {Outcome::failed(Nack::Address), converter, "FEHLER beim Schreiben der Adresse"},
        {Outcome{}, silent, ""},
        {Outcome::failed(Nack::Address), silent, "Adresse"},
        {Outcome::failed(Nack::ReadAddress), silent, ""},
        {Outcome::failed(Nack::Data, 1), silent, ""},
    };
    // The expected text doubles as the trace, which names the failing row.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(outcomeText(c.outcome, c.words), QString::fromUtf8(c.text));
    }
}

} // namespace
