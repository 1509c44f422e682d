// The one file writer: a regular file replaced only once all of it is
// written, a FIFO or device written straight into, a failure that leaves
// the old file and no temporary file behind. And the reader beside it,
// which reads only a regular file.

#include "filetexts.h"

#include "files/filereader.h"
#include "files/filewriter.h"
#include "tests/common/filesizelimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class Writing : public ::testing::Test {
protected:
    // Every name in the folder, hidden ones (a temporary file) included.
    QStringList entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir dir;
    QString path = dir.filePath("out.txt");
    const QByteArray old = "old contents\r\n";
};

TEST_F(Writing, CreatesAndReplacesARegularFile)
{
    EXPECT_EQ(FileWriter::writeFile(path, "first"), QString());
    EXPECT_EQ(fileBytes(path), "first");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0640), 0);

    EXPECT_EQ(FileWriter::writeFile(path, "second"), QString());
    EXPECT_EQ(fileBytes(path), "second");
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u); // the old file's permissions are kept
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

TEST_F(Writing, TheOldFileStaysUntilTheCommit)
{
    writeBytes(path, old);
    FileWriter file(path);
    ASSERT_TRUE(file.open());
    ASSERT_TRUE(file.write(QByteArray(200 * 1024, 'x'))); // more than one block
    EXPECT_EQ(fileBytes(path), old);
    ASSERT_TRUE(file.commit());
    EXPECT_EQ(fileBytes(path), QByteArray(200 * 1024, 'x'));
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

TEST_F(Writing, AnUncommittedWriterLeavesTheOldFile)
{
    writeBytes(path, old);
    {
        FileWriter file(path);
        ASSERT_TRUE(file.open());
        ASSERT_TRUE(file.write("new"));
    }
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

// A full disk, as the file size limit makes it: at the commit of a small
// file, and in the middle of a long stream, where the first block that does
// not fit fails the writer and removes its temporary file at once.
TEST_F(Writing, AFullDiskKeepsTheOldFile)
{
    writeBytes(path, old);
    {
        FileSizeLimit limit(64);
        EXPECT_EQ(FileWriter::writeFile(path, QByteArray(100, 'x')), "In " + path + " kann nicht geschrieben werden");
    }
    EXPECT_EQ(fileBytes(path), old);
    EXPECT_EQ(entries(), QStringList{"out.txt"});

    FileSizeLimit limit(100 * 1024);
    FileWriter file(path);
    ASSERT_TRUE(file.open());
    bool written = true;
    int blocks = 0;
    for (; blocks < 10 && written; ++blocks)
        written = file.write(QByteArray(32 * 1024, 'y'));
    EXPECT_FALSE(written);
    EXPECT_LT(blocks, 10);
    EXPECT_TRUE(file.failed());
    EXPECT_EQ(file.message(), "In " + path + " kann nicht geschrieben werden");
    EXPECT_EQ(entries(), QStringList{"out.txt"}); // gone before the end
    EXPECT_FALSE(file.write("more"));
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(fileBytes(path), old);
}

TEST_F(Writing, TargetsThatCannotBeCreated)
{
    const QString missing = dir.filePath("fehlt/out.txt");
    EXPECT_EQ(FileWriter::writeFile(missing, "x"), "Datei " + missing + " kann nicht erstellt werden");

    const QString folder = dir.filePath("ordner");
    ASSERT_TRUE(QDir(dir.path()).mkdir("ordner"));
    FileWriter file(folder);
    EXPECT_FALSE(file.open());
    EXPECT_EQ(file.error().message(), "Datei " + folder + " kann nicht erstellt werden");
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(entries(), QStringList{"ordner"});
}

TEST_F(Writing, ALinkStaysALink)
{
    const QString target = dir.filePath("target.txt");
    writeBytes(target, old);
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_EQ(FileWriter::writeFile(path, "new"), QString());
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(fileBytes(target), "new");

    // A dangling link makes the file it names.
    const QString dangling = dir.filePath("dangling");
    const QString named = dir.filePath("named.txt");
    ASSERT_TRUE(QFile::link(named, dangling));
    EXPECT_EQ(FileWriter::writeFile(dangling, "made"), QString());
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(fileBytes(named), "made");
    EXPECT_EQ(entries(), (QStringList{"dangling", "named.txt", "out.txt", "target.txt"}));
}

TEST_F(Writing, AFifoIsWrittenStraightInto)
{
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    // Nobody reads: refused, not waited for.
    EXPECT_EQ(FileWriter::writeFile(fifo, "x"), "Datei " + fifo + " kann nicht erstellt werden");

    QByteArray received;
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // Held open so that the reader does not see the end before the writer
    // has even opened the FIFO.
    const int keeper = ::open(QFile::encodeName(fifo).constData(), O_WRONLY);
    ASSERT_GE(keeper, 0);
    std::thread drain([&] {
        ::fcntl(reader, F_SETFL, 0);
        char chunk[4096];
        for (ssize_t n; (n = ::read(reader, chunk, sizeof chunk)) != 0;) {
            if (n > 0)
                received.append(chunk, n);
        }
    });
    {
        FileWriter file(fifo);
        EXPECT_TRUE(file.open());
        EXPECT_TRUE(file.write("through "));
        EXPECT_TRUE(file.write("the fifo"));
        EXPECT_TRUE(file.commit());
    }
    // The reader sees the end once no writer holds the FIFO open.
    ::close(keeper);
    drain.join();
    ::close(reader);
    EXPECT_EQ(received, "through the fifo");
    EXPECT_TRUE(QFileInfo(fifo).exists());
    EXPECT_FALSE(QFileInfo(fifo).isFile());
    EXPECT_EQ(entries(), QStringList{"fifo"});
}

TEST_F(Writing, ADeviceIsNeverReplaced)
{
    for (const char *device : {"/dev/null", "/dev/stdout"}) {
        SCOPED_TRACE(device);
        // Standard output may be a terminal, a pipe or a file a shell
        // opened: whichever, it is written into, never replaced.
        struct stat before {};
        ASSERT_EQ(stat(device, &before), 0);
        EXPECT_EQ(FileWriter::writeFile(QString::fromLatin1(device), ""), QString());
        struct stat after {};
        ASSERT_EQ(stat(device, &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    // A device that takes no bytes.
    struct stat full {};
    if (stat("/dev/full", &full) == 0 && S_ISCHR(full.st_mode)) {
        EXPECT_EQ(FileWriter::writeFile("/dev/full", "x"), "In /dev/full kann nicht geschrieben werden");
    }
}

TEST_F(Writing, DashIsStandardOutputOnlyWhenAskedFor)
{
    const QString was = QDir::currentPath();
    QDir::setCurrent(dir.path());
    EXPECT_EQ(FileWriter::writeFile("-", "a file"), QString());
    QDir::setCurrent(was);
    EXPECT_EQ(fileBytes(dir.filePath("-")), "a file");

    QDir::setCurrent(dir.path());
    FileWriter out("-", FileWriter::Dash::StandardOutput);
    EXPECT_EQ(out.path(), "-");
    ASSERT_TRUE(out.open());
    EXPECT_TRUE(out.commit());
    QDir::setCurrent(was);
    EXPECT_EQ(fileBytes(dir.filePath("-")), "a file");
}

} // namespace

namespace {

// What the readers of IOs.txt, I2CDef.txt, QUORAN.ini and a bus description
// take: a regular file up to a bound, and nothing that could block or never
// end.
TEST(ReadingARegularFile, RefusesWhatIsNoRegularFileUnread)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file.txt");
    writeBytes(file, "1234567890");
    const QString fifo = dir.filePath("fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir.filePath("gone"), dir.filePath("dangling")));
    ASSERT_TRUE(QFile::link(file, dir.filePath("link")));

    const struct {
        QString path;
        qint64 bound;
        ReadRefusal why;
    } cases[] = {
        {file, 10, ReadRefusal::None},
        {dir.filePath("link"), 10, ReadRefusal::None},
        {file, 9, ReadRefusal::TooLarge},
        {dir.filePath("none"), 10, ReadRefusal::Missing},
        {dir.filePath("dangling"), 10, ReadRefusal::Missing},
        {dir.path(), 10, ReadRefusal::Folder},
        {fifo, 10, ReadRefusal::NotRegular},
        {"/dev/zero", 10, ReadRefusal::NotRegular},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        ReadRefusal why = ReadRefusal::Unreadable;
        const std::optional<QByteArray> read = readRegularFile(c.path, c.bound, &why);
        EXPECT_EQ(why, c.why);
        EXPECT_EQ(read.has_value(), c.why == ReadRefusal::None);
        if (read) {
            EXPECT_EQ(*read, "1234567890");
        }
    }
}

} // namespace
