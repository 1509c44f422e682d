// Reading I2CDef.txt and IOs.txt: file texts as bytes, with the records and
// messages they must give.

#include "filetexts.h"

#include "files/filehandling.h"
#include "support/errors.h"
#include "tests/common/scripteddialogs.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

enum class Kind { ICDef, IO };

struct ReadCase {
    const char *name;
    Kind kind;
    QByteArray content;
    QStringList records;        // recordTexts() of the list afterwards
    QList<int> fault = {};      // {error number, line} of the one fault message
    const char *raised = nullptr; // text of the error that ends the reading
};

void PrintTo(const ReadCase &c, std::ostream *os)
{
    *os << c.name;
}

QByteArray tenPointLines()
{
    QByteArray content;
    for (int n = 1; n <= 10; ++n)
        content += "\"" + QByteArray::number(n) + "\",\"P" + QByteArray::number(n) + "\"\r\n";
    return content;
}

const ReadCase kCases[] = {
    // I2CDef.txt: lines, fields, quoting.
    {"ExampleLine", Kind::ICDef, bytes("\"Beispiel\",\"64\",\"78\"\r\n"), {"Beispiel|64|78"}},
    {"EmptyFile", Kind::ICDef, bytes(""), {}},
    {"CommentAndBlankLinesAreSkipped", Kind::ICDef,
     bytes("Kommentar \"x\",\"1\",\"2\"\r\n\r\n \"a\",\"1\",\"2\"\r\n;\"b\",\"1\",\"2\"\r\n"), {}},
    {"UnquotedNumbersReadAsZero", Kind::ICDef, bytes("\"Name\",64,78\r\n"), {"Name|0|0"}},
    {"NumberSyntax", Kind::ICDef,
     bytes("\"a\",\"$40\",\"0x4e\"\r\n"
           "\"b\",\" 64\",\"64 \"\r\n"
           "\"c\",\"x4F\",\"-2147483648\"\r\n"
           "\"d\",\"\",\"2147483648\"\r\n"
           "\"e\",\"+7\",\"-$10\"\r\n"
           "\"f\",\"0X7fffffff\",\"abc\"\r\n"),
     {"a|64|78", "b|64|0", "c|79|-2147483648", "d|0|0", "e|7|0", "f|2147483647|0"}},
    {"CommaInsideQuotesIsDropped", Kind::ICDef, bytes("\"A,B\",\"1,2\",\"3\"\r\n"), {"AB|12|3"}},
    {"BlanksAfterClosingQuoteAreIgnored", Kind::ICDef, bytes("\"a\" ,\"1\"  ,\"2\" \r\n"),
     {"a|1|2"}},
    {"Windows1252Name", Kind::ICDef, bytes("\"M\xfcller \x80 \xb0" "C\",\"1\",\"2\"\r\n"),
     {QStringLiteral("Müller € °C|1|2")}},
    {"FewerThanThreeFieldsAddNothing", Kind::ICDef, bytes("\"a\",\"1\"\r\n\"b\"\r\n"), {}},

    // Faults: the number of the last fault in the line, the line counted
    // with comments, reading stopped after that line.
    {"BlankBeforeOpeningQuoteIsError2", Kind::ICDef,
     bytes("Kommentar\r\n\"a\", \"1\",\"2\"\r\n\"b\",\"3\",\"4\"\r\n"), {}, {2, 2}},
    {"DoubledQuoteIsError2", Kind::ICDef, bytes("\"a\"\"b\",\"1\",\"2\"\r\n"), {}, {2, 1}},
    {"TrailingCommaIsError3AfterTheRecord", Kind::ICDef,
     bytes("\"a\",\"1\",\"2\",\r\n\"b\",\"3\",\"4\"\r\n"), {"a|1|2"}, {3, 1}},
    {"FourthFieldIsError3", Kind::ICDef,
     bytes("\"x\",\"1\",\"2\"\r\n\"a\",\"1\",\"2\",\"3\"\r\n\"b\",\"3\",\"4\"\r\n"),
     {"x|1|2", "a|1|2"}, {3, 2}},
    {"QuoteOpenAtLineEndIsError1", Kind::ICDef,
     bytes("\"a\",\"1\",\"2\r\n\"b\",\"3\",\"4\"\r\n"), {}, {1, 1}},
    {"LastFaultOfTheLineIsReported", Kind::ICDef, bytes("\"a\" \"b\",\"1\",\"2\r\n"), {}, {1, 1}},
    {"LinesCountCommentsAndBlankLines", Kind::ICDef,
     bytes("Kommentar\r\n\r\n\"a\",\"1\",\"2\"\r\n  eingerückt\r\n\"b\",\"1\",\"2\",\r\n\"c\",\"1\",\"2\"\r\n"),
     {"a|1|2", "b|1|2"}, {3, 5}},

    // Line ends: LF alone as written on Linux, none at the end of the file.
    {"LfOnlyLines", Kind::ICDef, bytes("\"a\",\"1\",\"2\"\n\"b\",\"3\",\"4\"\n"),
     {"a|1|2", "b|3|4"}},
    {"LfOnlyBlankAfterLastQuote", Kind::ICDef, bytes("\"a\" ,\"1\",\"2\" \n"), {"a|1|2"}},
    {"LfOnlyTrailingCommaIsError3", Kind::ICDef, bytes("Kommentar\n\"a\",\"1\",\"2\",\n"),
     {"a|1|2"}, {3, 2}},
    {"LfOnlyQuoteOpenIsError1", Kind::ICDef, bytes("\"a\",\"1\",\"2\n\"b\",\"3\",\"4\"\n"), {},
     {1, 1}},
    {"MixedLineEnds", Kind::ICDef,
     bytes("\"a\",\"1\",\"2\"\r\n\"b\",\"3\",\"4\"\n\"c\",\"5\",\"6\"\r\n"),
     {"a|1|2", "b|3|4", "c|5|6"}},
    {"LastLineWithoutLineEnd", Kind::ICDef, bytes("\"a\",\"1\",\"2\"\r\n\"b\",\"3\",\"4\""),
     {"a|1|2", "b|3|4"}},
    {"QuoteOpenAtEndOfFileIsError1", Kind::ICDef, bytes("\"a\",\"1\",\"2\"\r\n\"b\",\"3\",\"4"),
     {"a|1|2"}, {1, 2}},

    // Ctrl-Z is the end of the file.
    {"CtrlZEndsTheFile", Kind::ICDef,
     bytes("\"a\",\"1\",\"2\"\r\n\x1a\"b\",\"3\",\"4\"\r\n\"c\",\"5\",\"6\"\r\n"), {"a|1|2"}},
    {"CtrlZRightAfterTheLastField", Kind::ICDef, bytes("\"a\",\"1\",\"2\"\x1a\r\n\"b\",\"3\",\"4\"\r\n"),
     {"a|1|2"}},
    {"CtrlZInsideQuotesLeavesTheQuoteOpen", Kind::ICDef, bytes("\"a\x1a\",\"1\",\"2\"\r\n"), {},
     {1, 1}},

    // IOs.txt: the same lines, its own fields.
    {"IoExampleLine", Kind::IO, bytes("\"1\",\"Beispiel\"\r\n"), {"1|Beispiel"}},
    {"IoEmptyFile", Kind::IO, bytes(""), {}},
    {"IoHexNumber", Kind::IO, bytes("\"$A\",\"x\"\r\n\"0x10\",\"y\"\r\n\" -3\",\"z\"\r\n"),
     {"10|x", "16|y", "-3|z"}},
    {"IoLaterFieldsAreNoFault", Kind::IO,
     bytes("\"1\",\"a\",\"b\"\r\n\"2\",\"c\",\"d\",\"e\",\r\n\"3\",\"f\"\r\n"),
     {"1|a", "2|c", "3|f"}},
    {"IoThirdFieldGivesTheKind", Kind::IO,
     bytes("\"1\",\"a\",\"Ausgang\"\r\n\"2\",\"b\",\"Eingang\"\r\n\"3\",\"c\"\r\n"),
     {"1|a|Ausgang", "2|b|Eingang", "3|c"}},
    {"IoOnlyTheTwoKindTextsInTheThirdFieldCount", Kind::IO,
     bytes("\"1\",\"a\",\"ausgang\"\r\n\"2\",\"b\",\"Eingang \"\r\n\"3\",\"c\",\"\",\"Ausgang\"\r\n"
           "\"4\",\"d\",\"Ausgang\",\"Eingang\"\r\n"),
     {"1|a", "2|b", "3|c", "4|d|Ausgang"}},
    {"IoFileOrderNotNumberOrder", Kind::IO, bytes("\"5\",\"a\"\r\n\"1\",\"b\"\r\n"),
     {"5|a", "1|b"}},
    {"IoMoreThanEightAreAllKept", Kind::IO, tenPointLines(),
     {"1|P1", "2|P2", "3|P3", "4|P4", "5|P5", "6|P6", "7|P7", "8|P8", "9|P9", "10|P10"}},
    {"IoOneFieldAddsNothing", Kind::IO, bytes("\"1\"\r\n\"2\",\"b\"\r\n"), {"2|b"}},
    {"IoLfOnlyAndNoLastLineEnd", Kind::IO, bytes("\"1\",\"a\"\n\"2\",\"b\""), {"1|a", "2|b"}},
    {"IoWindows1252Name", Kind::IO, bytes("\"1\",\"T\xfcr \x84zu\x93\"\r\n"),
     {QStringLiteral("1|Tür „zu“")}},
    {"IoFaultNamesThisFileAndLine", Kind::IO,
     bytes("\"1\",\"a\"\r\n\"2\" ,\"b\"\r\n\"3\", \"c\"\r\n\"4\",\"d\"\r\n"), {"1|a", "2|b"}, {2, 3}},
    {"IoQuoteOpenIsError1", Kind::IO, bytes("\"1\",\"a\r\n\"2\",\"b\"\r\n"), {}, {1, 1}},
    {"IoNumberWithLettersEndsTheReading", Kind::IO,
     bytes("\"1\",\"a\"\r\n\"zwei\",\"b\"\r\n\"3\",\"c\"\r\n"), {"1|a"}, {},
     "'zwei' ist kein gültiger Integerwert"},
    {"IoEmptyNumberEndsTheReading", Kind::IO, bytes("\"\",\"a\"\r\n"), {}, {},
     "'' ist kein gültiger Integerwert"},
    {"IoNumberWithTrailingBlankEndsTheReading", Kind::IO, bytes("\"1 \",\"a\"\n"), {}, {},
     "'1 ' ist kein gültiger Integerwert"},
    {"IoFieldAfterAFaultIsNotConverted", Kind::IO, bytes("\"1\" x\"zwei\",\"b\"\r\n"), {}, {2, 1}},
};

class ReadingDefinitionFiles : public ::testing::TestWithParam<ReadCase> {
protected:
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
};

TEST_P(ReadingDefinitionFiles, GivesItsRecordsAndMessages)
{
    const ReadCase &c = GetParam();
    const QString path = dir.filePath(c.kind == Kind::ICDef ? "I2CDef.txt" : "IOs.txt");
    writeBytes(path, c.content);

    QStringList records;
    QString raised;
    try {
        if (c.kind == Kind::ICDef) {
            QList<TICDef> list;
            Read_ICDef_File(path, list);
            records = recordTexts(list);
        } else {
            QList<TIO> list;
            try {
                Read_IO_File(path, list);
            } catch (const ConvertError &e) {
                raised = e.message();
            }
            records = recordTexts(list);
        }
    } catch (const BrevatelError &e) {
        FAIL() << "unexpected error " << e.what();
    }

    EXPECT_EQ(records, c.records);
    const QStringList expectedMessages = c.fault.isEmpty()
                                             ? QStringList()
                                             : QStringList{faultMessage(c.fault[0], path, c.fault[1])};
    EXPECT_EQ(dialogs->messages, expectedMessages);
    EXPECT_EQ(raised, c.raised ? QString::fromUtf8(c.raised) : QString());
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadingDefinitionFiles, ::testing::ValuesIn(kCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(ReadingDefinitionFiles, MissingFileIsReportedAndAddsNothing)
{
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    const QString icPath = dir.filePath("I2CDef.txt");
    const QString ioPath = dir.filePath("IOs.txt");
    QDir(dir.path()).mkdir("IOs.txt"); // a folder is no file either

    QList<TICDef> definitions;
    QList<TIO> points;
    Read_ICDef_File(icPath, definitions);
    Read_IO_File(ioPath, points);

    EXPECT_TRUE(definitions.isEmpty());
    EXPECT_TRUE(points.isEmpty());
    EXPECT_EQ(dialogs->messages, (QStringList{icPath + " ist nicht vorhanden!",
                                              ioPath + " ist ein Ordner, keine Datei!"}));
}

TEST(ReadingDefinitionFiles, HowFarTheReadingGotIsTold)
{
    const struct {
        const char *name;
        QByteArray content;
        bool whole;
        int faultLine;
    } cases[] = {
        {"read whole", "Kommentar\r\n\"1\",\"a\"\r\n", true, 0},
        {"a fault stops it", "\"1\",\"a\"\r\n\"2\" \"b\"\r\n\"3\",\"c\"\r\n", false, 2},
        {"a number that is none stops it", "\"1\",\"a\"\r\n\"zwei\",\"b\"\r\n", false, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        ScriptedDialogsScope dialogs;
        const QString path = dir.filePath("IOs.txt");
        writeBytes(path, c.content);
        QList<TIO> points;
        ReadEnd end;
        try {
            Read_IO_File(path, points, &end);
        } catch (const ConvertError &) {
        }
        EXPECT_EQ(end.whole, c.whole);
        EXPECT_EQ(end.faultLine, c.faultLine);
        if (c.whole) {
            EXPECT_NO_THROW(refuseToReplace(end));
        } else {
            EXPECT_THROW(refuseToReplace(end), FileError);
        }
    }
}

// Far beyond any list, and never read: the message names the file.
TEST(ReadingDefinitionFiles, AHugeFileIsRefusedNamingIt)
{
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    const QString path = dir.filePath("I2CDef.txt");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(65 * 1024 * 1024)); // sparse
    }
    QList<TICDef> list;
    ReadEnd end;
    try {
        Read_ICDef_File(path, list, &end);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), path + QStringLiteral(" ist größer als 64 MB und wird nicht gelesen"));
    }
    EXPECT_FALSE(end.whole);
    EXPECT_THROW(refuseToReplace(end), FileError);
}

TEST(ReadingDefinitionFiles, RecordsAreAppendedToWhatTheListHolds)
{
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    const QString path = dir.filePath("I2CDef.txt");
    writeBytes(path, bytes("\"b\",\"3\",\"4\"\r\n"));

    QList<TICDef> list{{"a", 1, 2}};
    Read_ICDef_File(path, list);

    EXPECT_EQ(recordTexts(list), (QStringList{"a|1|2", "b|3|4"}));
}

// A file that opens but whose reading fails: the kernel refuses to read the
// unmapped first page of a process's memory.
TEST(ReadingDefinitionFiles, ReadFailureRaisesAccessDenied)
{
    ScriptedDialogsScope dialogs;
    QList<TIO> list;
    try {
        Read_IO_File("/proc/self/mem", list);
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Dateizugriff verweigert"));
    }
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

// A FIFO nobody writes into would block the start for ever, a device may
// never end: neither is opened for reading.
TEST(ReadingDefinitionFiles, NoRegularFileRaisesAccessDeniedUnread)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("IOs.txt");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, QStringLiteral("/dev/zero")}) {
        ScriptedDialogsScope dialogs;
        QList<TIO> points;
        QList<TICDef> definitions;
        EXPECT_THROW(Read_IO_File(path, points), FileError);
        try {
            Read_ICDef_File(path, definitions);
            FAIL() << "no error";
        } catch (const FileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Dateizugriff verweigert"));
        }
        EXPECT_TRUE(points.isEmpty() && definitions.isEmpty());
        EXPECT_TRUE(dialogs->messages.isEmpty());
    }
}

TEST(ReadingDefinitionFiles, UnreadableFileRaisesAccessDenied)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    QTemporaryDir dir;
    ScriptedDialogsScope dialogs;
    const QString path = dir.filePath("I2CDef.txt");
    writeBytes(path, bytes("\"a\",\"1\",\"2\"\r\n"));
    QFile::setPermissions(path, QFileDevice::WriteOwner);

    QList<TICDef> list;
    EXPECT_THROW(Read_ICDef_File(path, list), FileError);
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

} // namespace
