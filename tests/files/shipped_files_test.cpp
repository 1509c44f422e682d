// The definition files that ship beside the program.

#include "filetexts.h"

#include "files/filehandling.h"
#include "tests/common/scripteddialogs.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <algorithm>
#include <set>

namespace {

const QString kSourceDir = QStringLiteral(BREVATEL_FILES_SOURCE_DIR);
const QString kProgramDir = QStringLiteral(BREVATEL_PROGRAM_DIR);

// Where the bus scan puts an answering address, and the chip the page drives.
const struct Route {
    int first;
    int last;
    const char *page;
    const char *chip; // the start of the name the scan must show there
} kRoutes[] = {
    {0x40, 0x4E, "IO1", "PCF8574 "},
    {0x70, 0x70, "Display", "PCF8576"},
    {0x90, 0x9D, "ADDA", "PCF8591"},
    {0x9E, 0x9F, "Temperatur", "LM75"},
};

const char *pageOf(int address)
{
    for (const Route &r : kRoutes) {
        if (address >= r.first && address <= r.last)
            return r.page;
    }
    return nullptr;
}

bool holds(const TICDef &d, int address)
{
    return d.AdrMin <= address && address <= d.AdrMax;
}

// Every line of a file that the program reads ends in CR LF, and the text is
// Windows-1252: in UTF-8 every German umlaut starts with the byte C3, which
// in Windows-1252 is "Ã", a letter no German text holds.
void expectCrLfWindows1252(const QByteArray &content)
{
    EXPECT_TRUE(content.endsWith("\r\n"));
    for (qsizetype i = 0; i < content.size(); ++i) {
        if (content[i] == '\n') {
            EXPECT_TRUE(i > 0 && content[i - 1] == '\r') << "lone LF at byte " << i;
        } else if (content[i] == '\r') {
            EXPECT_TRUE(i + 1 < content.size() && content[i + 1] == '\n') << "lone CR at byte " << i;
        }
    }
    EXPECT_FALSE(content.contains('\xC3'));
    EXPECT_FALSE(content.contains('\x1A'));
}

class ShippedICDefFile : public ::testing::Test {
protected:
    void SetUp() override { Read_ICDef_File(kSourceDir + "/I2CDef.txt", definitions); }

    ScriptedDialogsScope dialogs;
    QList<TICDef> definitions;
};

TEST_F(ShippedICDefFile, ReadsWithoutMessage)
{
    EXPECT_TRUE(dialogs->messages.isEmpty()) << dialogs->messages.join('\n').toStdString();
    EXPECT_GE(definitions.size(), 7);
    expectCrLfWindows1252(fileBytes(kSourceDir + "/I2CDef.txt"));
}

TEST_F(ShippedICDefFile, LastLineNamesUnknownChipsAndHoldsNoAddress)
{
    ASSERT_FALSE(definitions.isEmpty());
    const TICDef &last = definitions.last();
    EXPECT_EQ(last.Name, "unbekannter Baustein");
    for (int a = 0; a <= 255; ++a)
        EXPECT_FALSE(holds(last, a)) << a;
}

TEST_F(ShippedICDefFile, NoAddressIsInTwoRanges)
{
    for (int a = 0; a <= 255; ++a) {
        QStringList names;
        for (const TICDef &d : definitions) {
            if (holds(d, a))
                names << d.Name;
        }
        EXPECT_LE(names.size(), 1) << a << ": " << names.join(", ").toStdString();
    }
}

TEST_F(ShippedICDefFile, EveryRoutedAddressIsNamedAfterItsPagesChip)
{
    for (const Route &r : kRoutes) {
        for (int a = r.first; a <= r.last; a += 2) {
            const auto d = std::find_if(definitions.cbegin(), definitions.cend(),
                                        [a](const TICDef &d) { return holds(d, a); });
            ASSERT_NE(d, definitions.cend()) << a << " would not be routed to " << r.page;
            EXPECT_TRUE(d->Name.startsWith(QLatin1String(r.chip)))
                << a << ": " << d->Name.toStdString();
        }
    }
    const auto eeprom = std::find_if(definitions.cbegin(), definitions.cend(),
                                     [](const TICDef &d) { return holds(d, 0xA0); });
    ASSERT_NE(eeprom, definitions.cend());
    // The EEPROM page reads the whole 24C family, from 0xA0 on.
    EXPECT_TRUE(eeprom->Name.startsWith("24Cxx"));
    EXPECT_EQ(eeprom->AdrMin, 0xA0);
    EXPECT_EQ(eeprom->AdrMax, 0xAF);
}

TEST_F(ShippedICDefFile, NoRangeReachesTwoPages)
{
    for (const TICDef &d : definitions) {
        std::set<std::string> pages;
        for (int a = std::max(d.AdrMin, 0); a <= std::min(d.AdrMax, 255); ++a) {
            if (a % 2 == 0 && pageOf(a))
                pages.insert(pageOf(a));
        }
        EXPECT_LE(pages.size(), 1u) << d.Name.toStdString();
    }
}

TEST(ShippedFiles, I2CDefLiesBesideTheProgram)
{
    EXPECT_EQ(fileBytes(kProgramDir + "/I2CDef.txt"), fileBytes(kSourceDir + "/I2CDef.txt"));
}

// IOs.txt ships with explanations only: no message at start-up, and the IO
// page keeps its default rows.
TEST(ShippedFiles, IoFileHoldsNoPointsAndReadsWithoutMessage)
{
    ScriptedDialogsScope dialogs;
    QList<TIO> points;
    Read_IO_File(kSourceDir + "/IOs.txt", points);

    EXPECT_TRUE(points.isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
    expectCrLfWindows1252(fileBytes(kSourceDir + "/IOs.txt"));
    EXPECT_TRUE(QFileInfo::exists(kProgramDir + "/IOs.txt"));
}

} // namespace
