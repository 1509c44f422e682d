// Writing IOs.txt: what Write_IO_File leaves must read back into the records
// it wrote, and a failed write must leave the old file alone.

#include "filetexts.h"

#include "files/filehandling.h"
#include "support/errors.h"
#include "tests/common/filesizelimit.h"
#include "tests/common/scripteddialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <sys/resource.h>

namespace {

class WritingIoFile : public ::testing::Test {
protected:
    QList<TIO> readBack()
    {
        QList<TIO> list;
        Read_IO_File(path, list);
        return list;
    }
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }

    QTemporaryDir dir;
    QString path = dir.filePath("IOs.txt");
    ScriptedDialogsScope dialogs;
};

TEST_F(WritingIoFile, RecordsReadBackUnchanged)
{
    const QList<TIO> points{
        {1, "Bit1"},
        {-5, QStringLiteral("Müller")},
        {INT_MIN, QStringLiteral("€ 5")},
        {INT_MAX, ""},
        {0, "  Blanks  "},
        {7, QStringLiteral("ÄÖÜäöüß°µ")},
        {8, QStringLiteral("Ÿ…‰ „x“")},
        {9, "IO9"},
    };
    Write_IO_File(path, points);

    EXPECT_EQ(recordTexts(readBack()), recordTexts(points));
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_EQ(entries(), QStringList{"IOs.txt"});
}

TEST_F(WritingIoFile, WritesQuotedWindows1252FieldsInCrLfLines)
{
    Write_IO_File(path, {{1, "Bit1", ""}, {-5, QStringLiteral("Tür €"), ""}, {2, "x", "Ausgang"}, {3, "y", "Eingang"}});

    EXPECT_EQ(fileBytes(path),
              bytes("Namen der IO-Punkte, je Zeile \"Nummer\",\"Name\",\"Ausgang\" oder \"Eingang\"\r\n"
                    "\"1\",\"Bit1\"\r\n"
                    "\"-5\",\"T\xfcr \x80\"\r\n"
                    "\"2\",\"x\",\"Ausgang\"\r\n"
                    "\"3\",\"y\",\"Eingang\"\r\n"));
}

TEST_F(WritingIoFile, KindsReadBackAndReadersOfTwoFieldsStillGetTheNames)
{
    const QList<TIO> points{{1, "Motor", "Ausgang"}, {2, "Taster", "Eingang"}, {3, "ohne Art", ""}};
    Write_IO_File(path, points);
    EXPECT_EQ(recordTexts(readBack()), QStringList({"1|Motor|Ausgang", "2|Taster|Eingang", "3|ohne Art"}));

    // A reader that knows only two fields sees the names as before.
    QStringList twoFields;
    for (const QByteArray &line : fileBytes(path).split('\n')) {
        const QList<QByteArray> fields = line.trimmed().split(',');
        if (line.startsWith('"') && fields.size() >= 2)
            twoFields << QString::fromLatin1(fields[0] + "|" + fields[1]).remove(QLatin1Char('"'));
    }
    EXPECT_EQ(twoFields, QStringList({"1|Motor", "2|Taster", "3|ohne Art"}));
}

TEST_F(WritingIoFile, NamesTheFileCannotHoldAreStoredAsTheyReadBack)
{
    const struct {
        QString name;
        QString stored;
    } cases[] = {
        {QStringLiteral("Taster \"Start\""), QStringLiteral("Taster 'Start'")},
        {QStringLiteral("Motor links, vorne"), QStringLiteral("Motor links; vorne")},
        {QStringLiteral("\"1\",\"x\""), QStringLiteral("'1';'x'")},
        {QStringLiteral("\"\""), QStringLiteral("''")},
        {QStringLiteral(","), QStringLiteral(";")},
        {QStringLiteral("a\r\nb\nc"), QStringLiteral("a  b c")},
        {QStringLiteral("vor") + QChar(0x1A) + QStringLiteral("nach"), QStringLiteral("vor nach")},
        {QStringLiteral("Ω 😀 Ä"), QStringLiteral("? ? Ä")},
    };
    QList<TIO> points;
    QList<TIO> stored;
    int number = 1;
    for (const auto &c : cases) {
        EXPECT_EQ(storableIoName(c.name), c.stored);
        points.append({number, c.name});
        stored.append({number, c.stored});
        ++number;
    }

    Write_IO_File(path, points);

    EXPECT_EQ(recordTexts(readBack()), recordTexts(stored));
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(WritingIoFile, EmptyListReadsBackEmptyWithoutMessage)
{
    Write_IO_File(path, {});

    EXPECT_TRUE(readBack().isEmpty());
    EXPECT_TRUE(dialogs->messages.isEmpty());
}

TEST_F(WritingIoFile, ReplacesTheOldFile)
{
    writeBytes(path, bytes("\"1\",\"alt1\"\r\n\"2\",\"alt2\"\r\n\"3\",\"alt3\"\r\n"));

    Write_IO_File(path, {{4, "neu"}});

    EXPECT_EQ(recordTexts(readBack()), QStringList{"4|neu"});
    EXPECT_EQ(entries(), QStringList{"IOs.txt"});
}

TEST_F(WritingIoFile, FolderThatDoesNotExistRaisesCannotCreate)
{
    const QString missing = dir.filePath("fehlt/IOs.txt");
    try {
        Write_IO_File(missing, {{1, "a"}});
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), "Datei " + missing + " kann nicht erstellt werden");
    }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(WritingIoFile, FailedWriteRaisesCannotWriteAndKeepsTheOldFile)
{
    const QByteArray old = bytes("\"1\",\"alt\"\r\n");
    writeBytes(path, old);

    try {
        FileSizeLimit limit(64);
        Write_IO_File(path, {{1, QString(200, QLatin1Char('x'))}});
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_EQ(e.message(), "In " + path + " kann nicht geschrieben werden");
    }
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(entries(), QStringList{"IOs.txt"});
}

} // namespace
