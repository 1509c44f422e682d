#pragma once
// The LCD character table of the PCF8576 page: for each character code 32 to
// 172 the two display RAM bytes of one character position, as the glass of
// the eight-character LCD wires its segments.

#include <array>
#include <cstdint>

struct TSegmentEntry {
    uint8_t First = 0;
    uint8_t Second = 0;
    friend bool operator==(const TSegmentEntry &, const TSegmentEntry &) = default;
};

constexpr int kSegmentFirstCode = 32;
constexpr int kSegmentLastCode = 172;
constexpr int kSegmentEntries = kSegmentLastCode - kSegmentFirstCode + 1;

// Indexed by the character code minus 32; zero until Fill_Segment_Table.
extern std::array<TSegmentEntry, kSegmentEntries> Segment_Table;

// Where a character stands in the table: its Windows-1252 code minus 32, or
// -1 when it has no such code (a character beyond Windows-1252) or the table
// has no entry for that code (below 32, above 172).
int segmentIndexOf(char32_t c);

// Writes the entries of the codes 32 to 97; every other entry is 00 00,
// which shows as a blank position.
void Fill_Segment_Table();
