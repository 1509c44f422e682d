#include "chips/pcf8576.h"

#include "bus/i2cbus.h"
#include "support/text1252.h"

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <cstddef>

std::array<TSegmentEntry, kSegmentEntries> Segment_Table{};

namespace {

// The codes 32 to 97 in order. Digits and upper-case letters have shapes;
// "0" and "O" share one, as do "5" and "S". Lower case shows blank.
constexpr TSegmentEntry kFilledEntries[] = {
    // 32-39: blank ! " # $ % & '
    {0x00, 0x00}, {0x01, 0x20}, {0x80, 0x20}, {0x25, 0x3D}, {0x00, 0x00}, {0x00, 0x37}, {0x3B, 0x71}, {0x00, 0x02},
    // 40-47: ( ) * + , - . /
    {0x00, 0x42}, {0x42, 0x00}, {0x66, 0x66}, {0x24, 0x24}, {0x40, 0x00}, {0x20, 0x04}, {0x01, 0x00}, {0x40, 0x02},
    // 48-55: 0 to 7
    {0x99, 0x99}, {0x00, 0x09}, {0x39, 0x9C}, {0x29, 0x9D}, {0xA0, 0x0D}, {0xA9, 0x95}, {0xB9, 0x95}, {0x08, 0x89},
    // 56-63: 8 9 : ; < = > ?
    {0xB9, 0x9D}, {0xA9, 0x9D}, {0x28, 0x00}, {0x48, 0x00}, {0x41, 0x12}, {0x21, 0x00}, {0x03, 0x4A}, {0x8C, 0x8C},
    // 64-71: @ A to G
    {0x3D, 0x99}, {0xB8, 0x8D}, {0x0D, 0xBD}, {0x99, 0x90}, {0x0D, 0xB9}, {0xB9, 0x94}, {0xB8, 0x80}, {0x99, 0x95},
    // 72-79: H to O
    {0xB0, 0x0D}, {0x0D, 0xB0}, {0x1D, 0xA0}, {0xB0, 0x42}, {0x91, 0x10}, {0x92, 0x0B}, {0x92, 0x49}, {0x99, 0x99},
    // 80-87: P to W
    {0xB8, 0x00}, {0x99, 0xD9}, {0xB8, 0xCC}, {0xA9, 0x95}, {0x0C, 0xA0}, {0x91, 0x19}, {0xD0, 0x02}, {0xD0, 0x49},
    // 88-95: X Y Z [ \ ] ^ _
    {0x42, 0x42}, {0x06, 0x02}, {0x49, 0x92}, {0x99, 0x00}, {0x02, 0x40}, {0x00, 0x99}, {0x40, 0x40}, {0x01, 0x10},
    // 96-97: ` a
    {0x00, 0x00}, {0x00, 0x00},
};
static_assert(std::size(kFilledEntries) == 97 - kSegmentFirstCode + 1);

} // namespace

void Fill_Segment_Table()
{
    Segment_Table.fill(TSegmentEntry{});
    for (std::size_t i = 0; i < std::size(kFilledEntries); ++i)
        Segment_Table[i] = kFilledEntries[i];
}

int segmentIndexOf(char32_t c)
{
    if (c > 0xFFFF)
        return -1;
    const QChar ch{char16_t(c)};
    const QByteArray bytes = toWindows1252(QStringView(&ch, 1));
    // A character without a code comes back as '?'.
    if (bytes.size() != 1 || (bytes[0] == '?' && c != U'?'))
        return -1;
    const int code = uint8_t(bytes[0]);
    return code < kSegmentFirstCode || code > kSegmentLastCode ? -1 : code - kSegmentFirstCode;
}

namespace chips::pcf8576 {

std::optional<std::vector<SegmentPair>> textSegments(std::u32string_view text)
{
    std::vector<int> entries;
    for (const char32_t c : text) {
        const int index = segmentIndexOf(c);
        if (index < 0)
            return std::nullopt;
        entries.push_back(index);
    }
    if (entries.size() > size_t(kPositions))
        entries.resize(size_t(kPositions));
    std::vector<SegmentPair> pairs;
    for (const int index : entries)
        pairs.push_back({Segment_Table[size_t(index)].First, Segment_Table[size_t(index)].Second});
    return pairs;
}

std::array<uint8_t, kDisplayBytes> displayBytes(std::span<const SegmentPair> characters, uint8_t symbols1,
                                                uint8_t symbols2)
{
    std::array<uint8_t, kDisplayBytes> bytes{};
    const size_t n = std::min(characters.size(), size_t(kPositions));
    size_t at = 2 * (kPositions - n);
    for (size_t i = 0; i < n; ++i) {
        bytes[at++] = characters[i].first;
        bytes[at++] = characters[i].second;
    }
    bytes[at++] = symbols1;
    bytes[at] = symbols2;
    return bytes;
}

Outcome sendFrame(I2CBus &bus, uint8_t address, std::span<const uint8_t> commands, std::span<const uint8_t> display)
{
    Outcome out = beginWrite(bus, address, commands);
    if (!out.ok())
        return out;
    // The display bytes go out whole; their acknowledges are not asked.
    for (uint8_t b : display)
        writeAcked(bus, b);
    stopCondition(bus);
    return out;
}

} // namespace chips::pcf8576
