// The profile file layer: what a key reads as, what a write leaves of a file
// (the bytes before and after, compared whole), and files that are hostile,
// unwritable or gone.

#include "files/privateprofile.h"
#include "support/errors.h"
#include "tests/common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string shown(QByteArrayView bytes)
{
    std::string s;
    for (const char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n\n";
        else
            s += c;
    }
    return s;
}

struct WriteCase {
    const char *what;
    QByteArray before;
    const char *section;
    const char *key;
    const char *value;
    QByteArray after;
};

class WritingAKey : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WritingAKey, LeavesEveryOtherByte)
{
    const WriteCase &c = GetParam();
    const QByteArray after = PrivateProfile::withValue(c.before, c.section, c.key, c.value);
    EXPECT_EQ(shown(after), shown(c.after)) << c.what;
    // And the key now reads as written.
    EXPECT_EQ(PrivateProfile::value(after, c.section, c.key), QByteArray(c.value)) << c.what;
}

const QByteArray kForeign = "; Einstellungen von Hand\r\n"
                            "[Andere]\r\n"
                            "Farbe = blau ; bleibt\r\n"
                            "\r\n"
                            "[View]\r\n"
                            "Left=-4\r\n"
                            "Top=-4\r\n"
                            "\r\n"
                            "; Wandler\r\n"
                            "[Zuletzt]\r\n"
                            "Name=M\xfcller\r\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, WritingAKey,
    ::testing::Values(
        WriteCase{"the value replaced where the key stands, foreign sections and comments kept",
                  kForeign, "View", "Top", "120",
                  "; Einstellungen von Hand\r\n[Andere]\r\nFarbe = blau ; bleibt\r\n\r\n"
                  "[View]\r\nLeft=-4\r\nTop=120\r\n\r\n; Wandler\r\n[Zuletzt]\r\nName=M\xfcller\r\n"},
        WriteCase{"a missing key after the section's last key, before its blank line and the "
                  "next section's comment",
                  kForeign, "View", "Width", "1032",
                  "; Einstellungen von Hand\r\n[Andere]\r\nFarbe = blau ; bleibt\r\n\r\n"
                  "[View]\r\nLeft=-4\r\nTop=-4\r\nWidth=1032\r\n\r\n; Wandler\r\n[Zuletzt]\r\n"
                  "Name=M\xfcller\r\n"},
        WriteCase{"a missing section at the end of the file, in its line ends", kForeign, "ADDA",
                  "UREF", "5",
                  "; Einstellungen von Hand\r\n[Andere]\r\nFarbe = blau ; bleibt\r\n\r\n"
                  "[View]\r\nLeft=-4\r\nTop=-4\r\n\r\n; Wandler\r\n[Zuletzt]\r\nName=M\xfcller\r\n"
                  "[ADDA]\r\nUREF=5\r\n"},
        WriteCase{"names matched without regard to case, blanks around the value kept",
                  "[view]\nLEFT =  7  \n", "View", "Left", "16", "[view]\nLEFT =  16  \n"},
        WriteCase{"LF line ends stay LF", "[View]\nLeft=1\n[ADDA]\nAOut=0\n", "View", "Height", "746",
                  "[View]\nLeft=1\nHeight=746\n[ADDA]\nAOut=0\n"},
        WriteCase{"the first of two equal keys", "[A]\nk=1\nK=2\n", "a", "k", "3", "[A]\nk=3\nK=2\n"},
        WriteCase{"a key in a second section of the same name", "[A]\nx=1\n[B]\n[a]\nk=1\n", "A", "k",
                  "2", "[A]\nx=1\n[B]\n[a]\nk=2\n"},
        WriteCase{"a key missing from both goes to the first section", "[A]\nx=1\n[B]\n[a]\ny=1\n", "A",
                  "k", "2", "[A]\nx=1\nk=2\n[B]\n[a]\ny=1\n"},
        WriteCase{"a last line without line end", "[A]\r\nx=1", "A", "k", "2", "[A]\r\nx=1\r\nk=2\r\n"},
        WriteCase{"a new section after a last line without line end", "x", "A", "k", "2",
                  "x\r\n[A]\r\nk=2\r\n"},
        WriteCase{"a lone CR that ends the file ends its line", "[ADDA]\r\nAOut=0\r", "ADDA", "AIConfig", "3",
                  "[ADDA]\r\nAOut=0\r\nAIConfig=3\r\n"},
        WriteCase{"a new section after a lone CR at the end", "[View]\nLeft=1\r", "ADDA", "UREF", "5",
                  "[View]\nLeft=1\r\n[ADDA]\nUREF=5\n"},
        WriteCase{"the value before a lone CR at the end", "[A]\r\nk=1\r", "A", "k", "2", "[A]\r\nk=2\r"},
        WriteCase{"no file: CR LF", "", "Configuration", "COMPort", "1", "[Configuration]\r\nCOMPort=1\r\n"},
        WriteCase{"an empty value", "[A]\nk=\n", "A", "k", "5", "[A]\nk=5\n"},
        WriteCase{"a key named in a comment is no key", "[A]\n;k=1\n", "A", "k", "2", "[A]\nk=2\n;k=1\n"},
        WriteCase{"a key before every section belongs to none", "k=1\n[A]\n", "A", "k", "2",
                  "k=1\n[A]\nk=2\n"},
        WriteCase{"a section header with blanks", "  [ A ]  \r\n", "A", "k", "2", "  [ A ]  \r\nk=2\r\n"},
        WriteCase{"a byte order mark before the first section", "\xEF\xBB\xBF[A]\r\nk=1\r\n", "A", "k",
                  "2", "\xEF\xBB\xBF[A]\r\nk=2\r\n"},
        WriteCase{"binary bytes elsewhere stay", QByteArray("\x00\xff\x1a\n[A]\nk=1\n\x00", 13), "A", "k",
                  "2", QByteArray("\x00\xff\x1a\n[A]\nk=2\n\x00", 13)}));

TEST(WritingAKeyValue, ALineBreakInTheValueDoesNotEndTheLine)
{
    EXPECT_EQ(PrivateProfile::withValue("[A]\n", "A", "k", "1\r\n[B]"), QByteArray("[A]\nk=1  [B]\n"));
}

TEST(ReadingAKey, NamesValuesAndMisses)
{
    const QByteArray file = "[View]\r\n"
                            "  left  =  0x10  \r\n"
                            "Top=\t-4\t\r\n"
                            "Text = a = b\r\n"
                            "kein Schlüssel\r\n"
                            "[VIEW]\r\n"
                            "Left=99\r\n";
    EXPECT_EQ(PrivateProfile::value(file, "view", "LEFT"), QByteArray("0x10"));
    EXPECT_EQ(PrivateProfile::value(file, "View", "Top"), QByteArray("-4"));
    EXPECT_EQ(PrivateProfile::value(file, "View", "Text"), QByteArray("a = b"));
    EXPECT_EQ(PrivateProfile::value(file, "View", "Width"), std::nullopt);
    EXPECT_EQ(PrivateProfile::value(file, "ADDA", "Left"), std::nullopt);
    EXPECT_EQ(PrivateProfile::value("", "A", "k"), std::nullopt);
}

TEST(ReadingAKey, Integers)
{
    const struct {
        const char *text;
        std::optional<int32_t> value;
    } cases[] = {
        {"2", 2},           {"-4", -4},          {"+7", 7},
        {"0x10", 16},       {"0X1f", 31},        {"$FF", 255},
        {"$FFFFFFFF", -1},  {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"2147483648", std::nullopt},            {"0x100000000", std::nullopt},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1 2", std::nullopt},
        {"x10", std::nullopt}, {"-0x10", std::nullopt}, {"0x", std::nullopt},
        {"1.5", std::nullopt}, {"-", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PrivateProfile::integerValue(c.text), c.value) << c.text;
}

class ProfileFile : public ::testing::Test {
protected:
    void write(const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    QByteArray content() const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(keine Datei)");
    }

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("QUORAN.ini"));
};

TEST_F(ProfileFile, ReadsTypedValuesWithDefaults)
{
    write("[ADDA]\r\nAOut=2\r\nAuto=0\r\nAIConfig=neun\r\nUREF=4,5\r\n[View]\r\nLeft=0x10\r\n");
    const TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("View", "Left", -4), 16);
    EXPECT_EQ(ini.ReadInteger("View", "Top", -4), -4) << "missing";
    EXPECT_EQ(ini.ReadInteger("ADDA", "AIConfig", 0), 0) << "no integer counts as missing";
    EXPECT_EQ(ini.ReadInteger("ADDA", "AIConfig", 3), 3);
    EXPECT_TRUE(ini.ReadBool("ADDA", "AOut", false));
    EXPECT_FALSE(ini.ReadBool("ADDA", "Auto", true));
    EXPECT_TRUE(ini.ReadBool("ADDA", "UREF", true)) << "no integer: the default";
    EXPECT_EQ(ini.ReadString("ADDA", "UREF", "5"), QStringLiteral("4,5"));
    EXPECT_EQ(ini.ReadString("ADDA", "UOUT", "1"), QStringLiteral("1"));
}

TEST_F(ProfileFile, TextIsWindows1252)
{
    write("[T]\r\nName=M\xfcller \xb0\x43\r\n");
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadString("T", "Name", {}), QStringLiteral("Müller °C"));
    ini.WriteString("T", "Ort", QStringLiteral("Köln"));
    EXPECT_EQ(content(), QByteArray("[T]\r\nName=M\xfcller \xb0\x43\r\nOrt=K\xf6ln\r\n"));
}

TEST_F(ProfileFile, TheFirstWriteCreatesTheFile)
{
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("Configuration", "COMPort", 1), 1);
    ini.WriteInteger("Configuration", "COMPort", 2);
    ini.WriteBool("ADDA", "AOut", true);
    EXPECT_EQ(content(), QByteArray("[Configuration]\r\nCOMPort=2\r\n[ADDA]\r\nAOut=1\r\n"));
    EXPECT_EQ(TIniFile(path).ReadInteger("Configuration", "COMPort", 0), 2);
}

TEST_F(ProfileFile, TheReplacedFileKeepsItsPermissions)
{
    write("[A]\nx=1\n");
    const QFileDevice::Permissions own = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    ASSERT_TRUE(QFile::setPermissions(path, own));
    TIniFile(path).WriteInteger("A", "x", 2);
    EXPECT_EQ(int(QFile::permissions(path) & 0xf0ff), int(own)) << "owner, group, others";
}

TEST_F(ProfileFile, EachWriteReadsTheFileAnew)
{
    write("[A]\nx=1\n");
    TIniFile ini(path);
    write("[A]\nx=1\n; von Hand dazu\n[B]\ny=2\n");
    ini.WriteInteger("A", "x", 5);
    EXPECT_EQ(content(), QByteArray("[A]\nx=5\n; von Hand dazu\n[B]\ny=2\n"));
}

TEST_F(ProfileFile, AFailedWriteKeepsTheOldFileAndNamesIt)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into a read-only folder";
    write("[A]\r\nx=1\r\n");
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    TIniFile ini(path);
    try {
        ini.WriteInteger("A", "x", 2);
        ADD_FAILURE() << "the write succeeded";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
    }
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(content(), QByteArray("[A]\r\nx=1\r\n"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QUORAN.ini"})
        << "no temporary file left behind";
}

// A full disk: the write stops short.
TEST_F(ProfileFile, AShortWriteKeepsTheOldFile)
{
    const QByteArray old = "[A]\r\nx=1\r\n" + QByteArray(100, ';') + "\r\n";
    write(old);
    TIniFile ini(path);
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(ini.WriteInteger("A", "x", 2), FileError);
    }
    EXPECT_EQ(content(), old);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QUORAN.ini"});
}

// The rule for sections of the program's own: in the file only once their
// values left the defaults, or once the file had them when it was read.
TEST_F(ProfileFile, AnOptionalSectionIsWrittenOnceChangedOrAlreadyThere)
{
    const struct {
        const char *what;
        const char *before;    // the file as the program read it; null: none
        const char *meanwhile; // the file as someone else left it before the write; null: unchanged
        bool visible;          // default false
        int height;            // default 260
        const char *after;
    } cases[] = {
        {"no file, defaults: none made", nullptr, nullptr, false, 260, "(keine Datei)"},
        {"defaults: left out", "[A]\r\nx=1\r\n", nullptr, false, 260, "[A]\r\nx=1\r\n"},
        {"one changed: every key", "[A]\r\nx=1\r\n", nullptr, false, 300,
         "[A]\r\nx=1\r\n[Monitor]\r\nVisible=0\r\nHeight=300\r\n"},
        {"already there: written back at its defaults", "[monitor]\nHeight=300\n; von Hand\n[A]\n", nullptr, false,
         260, "[monitor]\nHeight=260\nVisible=0\n; von Hand\n[A]\n"},
        {"added by someone else meanwhile: left alone", "[A]\n", "[A]\n[Monitor]\nVisible=1\n", false, 260,
         "[A]\n[Monitor]\nVisible=1\n"},
    };
    for (const auto &c : cases) {
        QFile::remove(path);
        if (c.before)
            write(c.before);
        TIniFile ini(path);
        if (c.meanwhile)
            write(c.meanwhile);
        IniFileUpdate update(ini);
        update.WriteOptionalSection(QStringLiteral("Monitor"),
                                    {OptionalKey::flag(QStringLiteral("Visible"), c.visible, false),
                                     OptionalKey::integer(QStringLiteral("Height"), c.height, 260)});
        update.commit();
        EXPECT_EQ(shown(content()), shown(c.after)) << c.what;
    }
}

// Many keys, one replacement: a write that fails leaves none of them.
TEST_F(ProfileFile, AnUpdateIsWrittenWholeOrNotAtAll)
{
    const QByteArray old = "; von Hand\r\n[A]\r\nx=1\r\n[B]\r\ny=2\r\n";
    write(old);
    TIniFile ini(path);
    IniFileUpdate update(ini);
    update.WriteInteger(QStringLiteral("A"), QStringLiteral("x"), 3);
    update.WriteBool(QStringLiteral("B"), QStringLiteral("z"), true);
    update.WriteString(QStringLiteral("C"), QStringLiteral("Ort"), QString(40, QLatin1Char('K')));
    {
        FileSizeLimit limit(old.size() + 8); // room for the first two keys, not the third
        EXPECT_THROW(update.commit(), FileError);
    }
    EXPECT_EQ(content(), old);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("x"), 0), 1) << "the reading is the file's";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"QUORAN.ini"});

    update.commit(); // the same changes, once there is room
    EXPECT_EQ(shown(content()),
              shown("; von Hand\r\n[A]\r\nx=3\r\n[B]\r\ny=2\r\nz=1\r\n[C]\r\nOrt=" + QByteArray(40, 'K') + "\r\n"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("A"), QStringLiteral("x"), 0), 3);
}

TEST_F(ProfileFile, AFolderInItsPlaceReadsEmptyAndIsNotWritten)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("QUORAN.ini")));
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "x", 7), 7);
    EXPECT_THROW(ini.WriteInteger("A", "x", 2), FileError);
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(ProfileFile, ADeviceOrAPipeInItsPlaceDoesNotHang)
{
    // /dev/zero never ends, a FIFO without a writer would block the open.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path));
    EXPECT_EQ(TIniFile(path).ReadInteger("A", "x", 7), 7);
    EXPECT_THROW(TIniFile(path).WriteInteger("A", "x", 2), FileError);
    QFile::remove(path);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    EXPECT_EQ(TIniFile(path).ReadInteger("A", "x", 7), 7);
    EXPECT_THROW(TIniFile(path).WriteInteger("A", "x", 2), FileError);
}

TEST_F(ProfileFile, HostileContentReadsWithoutCrash)
{
    // Several MB of binary bytes, then one endless line, then the key.
    QByteArray bytes;
    bytes.reserve(6 * 1024 * 1024);
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        bytes.append(char((uint32_t(i) * 7919u) & 0xffu)); // unsigned: wraps, never overflows
    bytes.append("\n[A]\n");
    bytes.append(QByteArray(3 * 1024 * 1024, '['));
    bytes.append("\n[A]\nk = 42\n");
    write(bytes);
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "k", 0), 42);
    ini.WriteInteger("A", "k", 43);
    QByteArray expected = bytes;
    expected.replace(expected.size() - 3, 2, "43");
    EXPECT_TRUE(content() == expected) << "every other byte kept";
}

TEST_F(ProfileFile, AFileBeyondTheLimitIsLeftAlone)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(PrivateProfile::kMaxFileSize + 1)); // sparse
    file.close();
    TIniFile ini(path);
    EXPECT_EQ(ini.ReadInteger("A", "x", 7), 7);
    EXPECT_THROW(ini.WriteInteger("A", "x", 2), FileError);
    EXPECT_EQ(QFileInfo(path).size(), PrivateProfile::kMaxFileSize + 1);
}

} // namespace
