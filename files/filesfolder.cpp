#include "files/filesfolder.h"

#include "files/filereader.h"
#include "files/filewriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const char *const kShippedFiles[] = {"I2CDef.txt", "IOs.txt"};
// Far beyond the shipped files.
constexpr qint64 kMaxShippedFile = 1024 * 1024;

QString withSeparator(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}
} // namespace

QString installedDataFolder(const QString &programFolder)
{
    // BREVATEL_DATA_FROM_BIN: the install's data folder seen from its
    // program folder, "../share/brevatel" unless configured otherwise.
    const QString folder =
        QDir::cleanPath(withSeparator(programFolder) + QStringLiteral(BREVATEL_DATA_FROM_BIN));
    return QFileInfo(folder + QStringLiteral("/I2CDef.txt")).isFile() ? withSeparator(folder) : QString();
}

QString userConfigFolder()
{
    return withSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation))
        + QStringLiteral("brevatel/");
}

QString filesFolder(const QString &programFolder)
{
    const QString program = withSeparator(programFolder);
    const QString shipped = installedDataFolder(program);
    // Asked of the system (access()), so a read-only mount counts as not
    // writable also for root.
    if (shipped.isEmpty() && QFileInfo(program).isWritable())
        return program;

    const QString folder = userConfigFolder();
    // Made for the user alone, as the base directory rules ask of a
    // folder an application creates there.
    if (!QFileInfo(folder).isDir()
        && !(QDir().mkpath(QFileInfo(QDir::cleanPath(folder)).path())
             && QDir().mkdir(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner)))
        return folder;
    const QString source = shipped.isEmpty() ? program : shipped;
    for (const char *name : kShippedFiles) {
        const QString target = folder + QLatin1String(name);
        // Only where there is none yet, through the one writer: the copy
        // takes the name only once it is complete.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (const auto shippedBytes = readRegularFile(source + QLatin1String(name), kMaxShippedFile))
            FileWriter::writeFile(target, *shippedBytes);
    }
    return folder;
}

QString filesFolder()
{
    return filesFolder(QCoreApplication::applicationDirPath());
}
