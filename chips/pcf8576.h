#pragma once
// PCF8576: an LCD segment driver (40 segment outputs, up to four
// backplanes) with a display RAM it fills from a data pointer. Brevatel
// sends it one write transfer: device select, mode set, blink and load data
// pointer (each command byte with bit 7 set when another follows), then 18
// display bytes from RAM address 0: two segment bytes for each of eight
// character positions of the LCD, then the two bytes of its sixteen symbols.
//
// The character table (Segment_Table) holds for each character code 32 to
// 172 the two display RAM bytes of one position, as the glass of the
// eight-character LCD wires its segments.

#include "chips/transfer.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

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

namespace chips::pcf8576 {

constexpr uint8_t kContinue = 0x80;          // another command byte follows
constexpr uint8_t kDeviceSelect = 0xE0;      // subaddress 0, continued
constexpr uint8_t kModeSet = 0xC0;           // continued
constexpr uint8_t kBlink = 0xF0;             // continued
constexpr uint8_t kLoadDataPointer = 0x00;   // address 0, the last command

// Mode set bits above the drive mode.
constexpr uint8_t kHalfBias = 0x04;          // 1/2 bias instead of 1/3
constexpr uint8_t kDisplayEnabled = 0x08;
constexpr uint8_t kPowerSaving = 0x10;
// Blink bits above the frequency.
constexpr uint8_t kAlternation = 0x04;

// The mode set's low two bits, in the order of the page's radio group.
enum class DriveMode : uint8_t { Mux4 = 0, Static = 1, Mux2 = 2, Mux3 = 3 };
// The blink byte's low two bits.
enum class BlinkFrequency : uint8_t { Off = 0, Hz2 = 1, Hz1 = 2, HzHalf = 3 };

constexpr uint8_t modeSetByte(int driveMode, bool halfBias, bool displayEnabled, bool powerSaving)
{
    return uint8_t(kModeSet | (driveMode & 3) | (halfBias ? kHalfBias : 0)
                   | (displayEnabled ? kDisplayEnabled : 0) | (powerSaving ? kPowerSaving : 0));
}

constexpr uint8_t blinkByte(int frequency, bool alternation)
{
    return uint8_t(kBlink | (frequency & 3) | (alternation ? kAlternation : 0));
}

constexpr std::array<uint8_t, 4> commandBytes(uint8_t modeSet, uint8_t blink)
{
    return {kDeviceSelect, modeSet, blink, kLoadDataPointer};
}

// The two display RAM bytes of one character position, sent in this order.
struct SegmentPair {
    uint8_t first = 0;
    uint8_t second = 0;
};

constexpr int kPositions = 8;
constexpr int kDisplayBytes = 2 * kPositions + 2;

// The Display page's settings as it opens, with which a text is shown
// elsewhere too: four backplanes, 1/3 bias, display on, normal power, no
// blinking.
inline constexpr std::array<uint8_t, 4> kOpeningCommands =
    commandBytes(modeSetByte(int(DriveMode::Mux4), false, true, false), blinkByte(int(BlinkFrequency::Off), false));

// The symbol bytes: bit i set for each symbol i switched on.
constexpr uint8_t symbolByte(std::span<const bool, 8> on)
{
    uint8_t b = 0;
    for (int i = 0; i < 8; ++i)
        if (on[size_t(i)])
            b = uint8_t(b | (1u << i));
    return b;
}

// The segment pairs of the characters that go to the display (the first
// kPositions) from Segment_Table. Every character of the text is checked,
// also those beyond the eighth, so that a text the table cannot show sends
// nothing at all: nullopt when any character has no entry.
std::optional<std::vector<SegmentPair>> textSegments(std::u32string_view text);

// The 18 display bytes: the characters right-aligned on the eight positions
// (blank pairs 00 00 in front of a shorter text; only the first eight of a
// longer one), then the two symbol bytes.
std::array<uint8_t, kDisplayBytes> displayBytes(std::span<const SegmentPair> characters, uint8_t symbols1,
                                                uint8_t symbols2);

// One write transfer: the address and the command bytes, each sent only
// while the byte before it was acknowledged (a missing one ends the transfer
// with a stop; Data index i is command byte i), then the display bytes,
// whose acknowledge is not consulted: a driver whose subaddress the counter
// does not select leaves them unacknowledged by design.
Outcome sendFrame(I2CBus &bus, uint8_t address, std::span<const uint8_t> commands, std::span<const uint8_t> display);

} // namespace chips::pcf8576
