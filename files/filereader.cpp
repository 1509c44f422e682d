#include "files/filereader.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

std::optional<QByteArray> refused(ReadRefusal reason, ReadRefusal *why)
{
    if (why)
        *why = reason;
    return std::nullopt;
}

} // namespace

std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, ReadRefusal *why)
{
    if (why)
        *why = ReadRefusal::None;
    const QFileInfo info(path);
    if (!info.exists())
        return refused(ReadRefusal::Missing, why);
    if (info.isDir())
        return refused(ReadRefusal::Folder, why);
    if (!info.isFile())
        return refused(ReadRefusal::NotRegular, why);

    QFile file(path);
    qint64 size = info.size();
#ifdef Q_OS_UNIX
    // Opened without waiting and asked again through the open file: the name
    // may have been given to a FIFO since it was looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return refused(ReadRefusal::Unreadable, why);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return refused(ReadRefusal::NotRegular, why);
    }
    size = st.st_size;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refused(ReadRefusal::Unreadable, why);
    }
#else
    if (!file.open(QIODevice::ReadOnly))
        return refused(ReadRefusal::Unreadable, why);
#endif
    if (size > maxBytes)
        return refused(ReadRefusal::TooLarge, why);

    // As large as the file; one byte more tells a file that grew meanwhile,
    // which is read on up to the bound.
    QByteArray content = file.read(size + 1);
    while (content.size() <= maxBytes && content.size() > size) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, maxBytes + 1 - content.size()));
        if (more.isEmpty())
            break;
        content += more;
    }
    if (file.error() != QFileDevice::NoError)
        return refused(ReadRefusal::Unreadable, why);
    if (content.size() > maxBytes)
        return refused(ReadRefusal::TooLarge, why);
    return content;
}
