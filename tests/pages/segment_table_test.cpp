// The LCD character table against the shapes the display is known to show.

#include "tests/pages/idlebus.h"
#include "pages/displaypage.h"
#include "chips/pcf8576.h"

#include <gtest/gtest.h>

namespace {

// The pairs sent for a text, as the page sends them: entry c - 32 of each
// character, first byte then second byte.
std::vector<uint8_t> segmentBytes(const char *text)
{
    std::vector<uint8_t> bytes;
    for (const char *c = text; *c; ++c) {
        const TSegmentEntry entry = Segment_Table.at(static_cast<unsigned char>(*c) - kSegmentFirstCode);
        bytes.push_back(entry.First);
        bytes.push_back(entry.Second);
    }
    return bytes;
}

class SegmentTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        Segment_Table.fill(TSegmentEntry{0xEE, 0xEE});
        DisplayPage page{idleBus()};
        page.Fill_Segment_Table();
    }
};

} // namespace

TEST_F(SegmentTable, CoversTheCodes32To172)
{
    EXPECT_EQ(Segment_Table.size(), 141u);
    EXPECT_EQ(kSegmentFirstCode, 32);
    EXPECT_EQ(kSegmentLastCode, 172);
}

TEST_F(SegmentTable, DigitsHaveTheirShapes)
{
    const std::vector<uint8_t> expected = {0x00, 0x09, 0x39, 0x9C, 0x29, 0x9D, 0xA0, 0x0D,
                                           0xA9, 0x95, 0xB9, 0x95, 0x08, 0x89, 0xB9, 0x9D};
    EXPECT_EQ(segmentBytes("12345678"), expected);
}

TEST_F(SegmentTable, UpperCaseLettersHaveShapesLowerCaseIsBlank)
{
    EXPECT_EQ(segmentBytes("AB"), (std::vector<uint8_t>{0xB8, 0x8D, 0x0D, 0xBD}));
    EXPECT_EQ(segmentBytes("ab"), (std::vector<uint8_t>{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(segmentBytes(" "), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST_F(SegmentTable, LookAlikesShareAShape)
{
    EXPECT_EQ(segmentBytes("0"), (std::vector<uint8_t>{0x99, 0x99}));
    EXPECT_EQ(segmentBytes("0"), segmentBytes("O"));
    EXPECT_EQ(segmentBytes("5"), (std::vector<uint8_t>{0xA9, 0x95}));
    EXPECT_EQ(segmentBytes("5"), segmentBytes("S"));
}

TEST_F(SegmentTable, CodesFrom96OnAreBlank)
{
    for (int code = 96; code <= kSegmentLastCode; ++code)
        EXPECT_EQ(Segment_Table.at(code - kSegmentFirstCode), TSegmentEntry{}) << code;
}

TEST_F(SegmentTable, EveryCodeFrom32To95IsWritten)
{
    // Codes 32 and 36 are blank by design; the others have a shape.
    for (int code = 32; code <= 95; ++code) {
        const TSegmentEntry entry = Segment_Table.at(code - kSegmentFirstCode);
        EXPECT_NE(entry, (TSegmentEntry{0xEE, 0xEE})) << code;
        if (code != 32 && code != 36) {
            EXPECT_NE(entry, TSegmentEntry{}) << code;
        }
    }
}
