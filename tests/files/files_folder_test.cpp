// Where the files live: beside a program in a folder it can write, else in
// the user's configuration folder, filled from the shipped files without
// overwriting anything there.

#include "files/filehandling.h"
#include "files/filesfolder.h"
#include "support/errors.h"
#include "tests/common/filebytes.h"
#include "tests/common/scripteddialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

void put(const QString &path, const QByteArray &content)
{
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class FilesFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        m_saved = qgetenv("XDG_CONFIG_HOME");
        m_wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
        setConfigHome(root.filePath(QStringLiteral("config")));
    }
    void TearDown() override
    {
        if (m_wasSet)
            qputenv("XDG_CONFIG_HOME", m_saved);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }
    void setConfigHome(const QString &path) { qputenv("XDG_CONFIG_HOME", QFile::encodeName(path)); }
    QString path(const QString &relative) const { return root.filePath(relative); }
    // An installed program: PREFIX/bin beside PREFIX/share/brevatel.
    QString install()
    {
        put(path("usr/share/brevatel/I2CDef.txt"), "\"PCF8574 IO-Erweiterung\",\"0x40\",\"0x4F\"\r\n");
        put(path("usr/share/brevatel/IOs.txt"), "Erklärungen\r\n");
        EXPECT_TRUE(QDir().mkpath(path("usr/bin")));
        return path("usr/bin");
    }

    QTemporaryDir root;

private:
    QByteArray m_saved;
    bool m_wasSet = false;
};

TEST_F(FilesFolder, AWritableFolderOfItsOwnKeepsTheFilesBesideTheProgram)
{
    ASSERT_TRUE(QDir().mkpath(path("build")));
    EXPECT_EQ(filesFolder(path("build")), path("build/"));
    EXPECT_EQ(installedDataFolder(path("build")), QString());
    EXPECT_FALSE(QFileInfo::exists(path("config"))) << "nothing created elsewhere";
}

TEST_F(FilesFolder, AnInstalledProgramGetsTheShippedFilesInTheConfigurationFolder)
{
    const QString bin = install();
    EXPECT_EQ(installedDataFolder(bin), path("usr/share/brevatel/"));
    EXPECT_EQ(userConfigFolder(), path("config/brevatel/"));

    EXPECT_EQ(filesFolder(bin), path("config/brevatel/"));
    EXPECT_EQ(QFileInfo(path("config/brevatel")).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)
        << "the user's alone";
    for (const char *name : {"I2CDef.txt", "IOs.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(fileBytes(path("config/brevatel/") + name), fileBytes(path("usr/share/brevatel/") + name));
    }
    EXPECT_EQ(QDir(path("config/brevatel")).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"I2CDef.txt", "IOs.txt"}))
        << "no temporary file left";

    // What the user changed stays;
    // only a missing file is copied again.
    put(path("config/brevatel/IOs.txt"), "\"1\",\"Taster\"\r\n");
    ASSERT_TRUE(QFile::remove(path("config/brevatel/I2CDef.txt")));
    put(path("config/brevatel/QUORAN.ini"), "[Configuration]\r\nCOMPort=2\r\n");
    EXPECT_EQ(filesFolder(bin), path("config/brevatel/"));
    EXPECT_EQ(fileBytes(path("config/brevatel/IOs.txt")), "\"1\",\"Taster\"\r\n");
    EXPECT_EQ(fileBytes(path("config/brevatel/I2CDef.txt")), fileBytes(path("usr/share/brevatel/I2CDef.txt")));
    EXPECT_EQ(fileBytes(path("config/brevatel/QUORAN.ini")), "[Configuration]\r\nCOMPort=2\r\n");
}

// Without XDG_CONFIG_HOME the folder is ~/.config/brevatel/.
TEST_F(FilesFolder, TheDefaultConfigurationFolderIsInTheHomeFolder)
{
    qunsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(userConfigFolder(), QDir::homePath() + QStringLiteral("/.config/brevatel/"));
}

TEST_F(FilesFolder, AConfigurationFolderThatCannotBeCreatedIsStillTheAnswer)
{
    const QString bin = install();
    put(path("blocker"), "a file where a folder should be");
    setConfigHome(path("blocker/config"));
    const QString folder = filesFolder(bin);
    EXPECT_EQ(folder, path("blocker/config/brevatel/"));
    EXPECT_EQ(fileBytes(path("blocker")), "a file where a folder should be");

    // The files' own messages name the full path.
    ScriptedDialogsScope dialogs;
    QList<TICDef> definitions;
    Read_ICDef_File(folder + QStringLiteral("I2CDef.txt"), definitions);
    EXPECT_EQ(dialogs->messages, QStringList{folder + QStringLiteral("I2CDef.txt ist nicht vorhanden!")});
    try {
        Write_IO_File(folder + QStringLiteral("IOs.txt"), {TIO(1, QStringLiteral("Taster"))});
        ADD_FAILURE() << "written";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().contains(folder + QStringLiteral("IOs.txt"))) << e.what();
    }
}

// A copy that is not installed, in a folder it cannot write (a read-only
// medium), takes its own files along into the configuration folder.
TEST_F(FilesFolder, AReadOnlyCopyTakesItsOwnFilesAlong)
{
    put(path("copy/I2CDef.txt"), "\"LM75 Temperatursensor\",\"0x90\",\"0x9F\"\r\n");
    put(path("copy/IOs.txt"), "\"1\",\"Lampe\"\r\n");
    ASSERT_TRUE(QFile::setPermissions(path("copy"), QFile::ReadOwner | QFile::ExeOwner));
    if (::access(QFile::encodeName(path("copy")).constData(), W_OK) == 0) {
        QFile::setPermissions(path("copy"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "this user can write a read-only folder (root)";
    }
    const QString folder = filesFolder(path("copy"));
    QFile::setPermissions(path("copy"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(folder, path("config/brevatel/"));
    EXPECT_EQ(fileBytes(path("config/brevatel/I2CDef.txt")), fileBytes(path("copy/I2CDef.txt")));
    EXPECT_EQ(fileBytes(path("config/brevatel/IOs.txt")), "\"1\",\"Lampe\"\r\n");
}

} // namespace
