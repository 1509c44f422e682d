// Every file brevatel-i2c writes (the memory image of eeprom read, --trace,
// --log) against the targets a user's machine may give it: a full disk, a
// folder, a FIFO nobody reads, a link and a dangling link. A failure names
// the file, ends with exit code 1 and leaves the old file byte for byte and
// no temporary file; a link stays a link.

#include "tests/cli/tooltesting.h"
#include "tests/common/filebytes.h"
#include "tests/common/filesizelimit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {

struct Writer {
    const char *name;
    // The command line with FILE standing for the target.
    QStringList args;
};

const Writer kWriters[] = {
    {"image", {"eeprom", "read", "0x50", "FILE"}},
    {"hex image", {"eeprom", "read", "0x50", "FILE.hex"}},
    {"trace", {"--trace", "FILE", "eeprom", "read", "0x50", "-"}},
    {"log", {"--log", "FILE", "eeprom", "read", "0x50", "-"}},
};

enum class Target { FullDisk, Folder, Fifo, Link, DanglingLink };

struct Case {
    const char *name;
    Target target;
};

const Case kCases[] = {
    {"full disk", Target::FullDisk}, {"folder", Target::Folder}, {"FIFO", Target::Fifo},
    {"link", Target::Link},          {"dangling link", Target::DanglingLink},
};

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

class OutputFiles : public ::testing::TestWithParam<std::tuple<Writer, Case>> {
protected:
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    const QByteArray old = "the old file\n";
};

TEST(OutputFile, InAFolderThatIsNotThereSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bilder/x.bin");
    ToolBus bus;
    const ToolRun r = bus.run({"eeprom", "read", "0x50", path});
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "brevatel-i2c: Datei " + path + " kann nicht erstellt werden: Verzeichnis nicht vorhanden\n");
}

TEST_P(OutputFiles, NoOldFileIsLostAndNoFailureGoesUnsaid)
{
    const auto &[writer, c] = GetParam();
    const QString leaf = writer.args.contains("FILE.hex") ? "out.hex" : "out";
    const QString path = dir.filePath(leaf);
    QStringList args = writer.args;
    args.replaceInStrings(QRegularExpression("^FILE(\\.hex)?$"), path);
    // Every message adds the system's reason.
    auto because = [](int error) {
        return QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('\n');
    };
    const QString cannotCreate = "brevatel-i2c: Datei " + path + " kann nicht erstellt werden";
    const QString cannotWrite = "brevatel-i2c: In " + path + " kann nicht geschrieben werden";

    ToolBus bus;
    switch (c.target) {
    case Target::FullDisk: {
        writeBytes(path, old);
        ToolRun r;
        {
            FileSizeLimit limit(64);
            r = bus.run(args);
        }
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, cannotWrite + because(EFBIG));
        EXPECT_EQ(fileBytes(path), old);
        EXPECT_EQ(entries(), QStringList{leaf});
        break;
    }
    case Target::Folder: {
        ASSERT_TRUE(QDir(dir.path()).mkdir(leaf));
        const ToolRun r = bus.run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, cannotCreate + because(EISDIR));
        EXPECT_TRUE(QFileInfo(path).isDir());
        EXPECT_EQ(entries(), QStringList{leaf});
        break;
    }
    case Target::Fifo: {
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        const ToolRun r = bus.run(args);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, cannotCreate + because(ENXIO)); // nobody reads it: refused, not waited for
        struct stat st {};
        ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)); // never replaced by a file
        EXPECT_EQ(entries(), QStringList{leaf});
        break;
    }
    case Target::Link:
    case Target::DanglingLink: {
        const QString target = dir.filePath("target");
        if (c.target == Target::Link)
            writeBytes(target, old);
        ASSERT_TRUE(QFile::link(target, path));
        const ToolRun r = bus.run(args);
        EXPECT_EQ(r.code, 0) << r.err.toStdString();
        EXPECT_EQ(r.err, QString());
        EXPECT_TRUE(QFileInfo(path).isSymLink());
        const QByteArray written = fileBytes(target);
        EXPECT_NE(written, old);
        EXPECT_FALSE(written.isEmpty());
        EXPECT_EQ(entries(), (QStringList{leaf, "target"}));
        break;
    }
    }
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Writer, Case>> &info)
{
    std::string name = std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return name;
}

// Results on standard output redirected to a file on a full disk: the
// message and exit code 1, never 0 with an empty file.
TEST(StandardOutput, AFullDiskIsAFailure)
{
    const QStringList commands[] = {
        {"get", "-y", "0x4f", "0"},
        {"detect"},
        {"eeprom", "read", "0x50", "-"},
        {"temp", "0x4f", "--watch", "--csv"},
    };
    for (const QStringList &command : commands) {
        SCOPED_TRACE(command.join(' ').toStdString());
        QTemporaryDir dir;
        QFile file(dir.filePath("out.txt"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString err;
        QTextStream out(&file), errors(&err);
        ToolBus bus;
        ToolIo io;
        io.out = &out;
        io.err = &errors;
        io.simulation = bus.bus;
        io.adjustBus = [](I2CBus &i2c) {
            i2c.setPorts(nullptr);
            i2c.setTurnLength(BusTurnLength::zero());
        };
        int code = -1;
        {
            FileSizeLimit limit(0);
            code = runI2cTool(QStringList{"brevatel-i2c", "--simulate"} + command, io);
        }
        errors.flush();
        EXPECT_EQ(code, 1);
        EXPECT_EQ(err, "brevatel-i2c: In - kann nicht geschrieben werden\n");
    }
}

// The program itself, its standard output redirected to a file at the file
// size limit: the failed write is seen, not lost in a buffer at the exit.
TEST(StandardOutput, TheProgramAtTheFileSizeLimit)
{
    QTemporaryDir dir;
    QProcess tool;
    tool.setStandardOutputFile(dir.filePath("out.txt"));
    {
        FileSizeLimit limit(0); // inherited by the program, SIGXFSZ ignored too
        tool.start(QStringLiteral(BREVATEL_I2C_PROGRAM), {"--simulate", "get", "-y", "0x4f", "0"});
        ASSERT_TRUE(tool.waitForStarted(10000));
    }
    ASSERT_TRUE(tool.waitForFinished(10000));
    EXPECT_EQ(tool.exitCode(), 1);
    EXPECT_EQ(tool.readAllStandardError(), "brevatel-i2c: In - kann nicht geschrieben werden\n");
}

INSTANTIATE_TEST_SUITE_P(WritersAndTargets, OutputFiles,
                         ::testing::Combine(::testing::ValuesIn(kWriters), ::testing::ValuesIn(kCases)), caseName);

} // namespace
