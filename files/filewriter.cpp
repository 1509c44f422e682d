#include "files/filewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

// Writes are gathered into blocks of this size before they go to the
// temporary file: a trace makes many small writes.
constexpr qsizetype kBlock = 64 * 1024;

// Whether the name leads to a file the kernel names for an open file
// (/dev/stdout, /dev/fd/N, /proc/self/fd/N): its target may be a pipe or a
// file a shell opened, which must be written into and never replaced.
bool isOpenFileName(const QString &path)
{
    QFileInfo step(path);
    for (int depth = 0; depth < 40; ++depth) {
        if (step.absolutePath().startsWith(QLatin1String("/proc/"))
            || QFileInfo(step.absolutePath()).canonicalFilePath().startsWith(QLatin1String("/proc/")))
            return true;
        if (!step.isSymLink())
            return false;
        step.setFile(step.symLinkTarget());
    }
    return false;
}

// Whether the target exists and is no regular file (nor a folder, which
// cannot be written at all): a FIFO, a device, a socket.
bool isSpecialFile(const QString &path)
{
    const QFileInfo info(path); // follows links
    return isOpenFileName(path) || (info.exists() && !info.isFile() && !info.isDir());
}

// The target opened for writing straight into. On Unix without waiting: a
// FIFO that nobody reads is refused (ENXIO), and a terminal line is not
// waited on for its carrier; the writes that follow wait as usual.
std::unique_ptr<QFile> openStraight(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0
        || !file->open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
#else
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
        return nullptr;
#endif
    return file;
}

} // namespace

FileWriter::FileWriter(const QString &path, Dash dash) : m_given(path), m_dash(dash)
{
    m_path = isStandardOutput() ? m_given : QFileInfo(m_given).absoluteFilePath();
}

FileWriter::~FileWriter() = default; // an uncommitted QSaveFile removes its temporary file

bool FileWriter::isStandardOutput() const
{
    return m_dash == Dash::StandardOutput && m_given == QLatin1String("-");
}

bool FileWriter::open()
{
    if (m_file || failed())
        return !failed();
    if (isStandardOutput()) {
        // What went to standard output through stdio before comes first;
        // then the descriptor itself, so that each write's count is that of
        // the bytes the system took, not of stdio's buffer.
        std::fflush(stdout);
        auto out = std::make_unique<QFile>();
        constexpr int kStandardOutput = 1;
        if (!out->open(kStandardOutput, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle))
            return fail(Failure::CannotCreate);
        m_file = std::move(out);
    } else if (isSpecialFile(m_given)) {
        m_file = openStraight(m_given);
        if (!m_file)
            return fail(Failure::CannotCreate);
    } else {
        // Unbuffered, so that the count each write returns is that of the
        // bytes the system took: a short write (a full disk, the file size
        // limit) is no error to the file layer, which would otherwise put
        // the cut-short file in place.
        auto save = std::make_unique<QSaveFile>(m_given);
        if (!save->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return fail(Failure::CannotCreate);
        m_file = std::move(save);
        m_replaces = true;
    }
    return true;
}

bool FileWriter::write(QByteArrayView bytes)
{
    if (!m_file || failed() || m_committed)
        return false;
    if (!m_replaces) // a terminal or a FIFO shows each write as it comes
        return writeOut(bytes);
    m_buffer.append(bytes);
    if (m_buffer.size() < kBlock)
        return true;
    const bool written = writeOut(m_buffer);
    m_buffer.clear();
    return written;
}

bool FileWriter::writeOut(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return true;
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        return fail(Failure::CannotWrite);
    return true;
}

bool FileWriter::commit()
{
    if (!m_file || failed() || m_committed)
        return !failed() && m_committed;
    if (!writeOut(m_buffer))
        return false;
    m_buffer.clear();
    if (m_replaces) {
#ifdef Q_OS_UNIX
        // QSaveFile asks for the flush to disk but does not look at its
        // outcome; an I/O error shows only here.
        if (::fsync(m_file->handle()) != 0 && errno != EINVAL)
            return fail(Failure::CannotWrite);
#endif
        if (!static_cast<QSaveFile *>(m_file.get())->commit())
            return fail(Failure::CannotWrite);
    } else {
        m_file->close();
    }
    m_committed = true;
    return true;
}

bool FileWriter::fail(Failure failure)
{
    const int systemError = errno;
    m_failure = failure;
    if (!isStandardOutput() && !QFileInfo(m_path).absoluteDir().exists())
        m_reason = QStringLiteral("Verzeichnis nicht vorhanden");
    else if (!isStandardOutput() && QFileInfo(m_path).isDir())
        m_reason = QString::fromLocal8Bit(std::strerror(EISDIR));
    else if (m_file && m_file->error() != QFileDevice::NoError)
        m_reason = m_file->errorString();
    else
        m_reason = QString::fromLocal8Bit(std::strerror(systemError));
    m_buffer.clear();
    m_file.reset(); // a temporary file goes with its QSaveFile
    return false;
}

QString FileWriter::message() const
{
    return failed() ? error().message() : QString();
}

FileError FileWriter::error() const
{
    return m_failure == Failure::CannotCreate ? FileError::cannotCreate(m_path, m_reason)
                                              : FileError::cannotWrite(m_path, m_reason);
}

QString FileWriter::messageWithReason() const
{
    if (!failed())
        return {};
    return m_reason.isEmpty() ? message() : message() + QStringLiteral(": ") + m_reason;
}

QString FileWriter::writeFile(const QString &path, QByteArrayView bytes, Dash dash, bool withReason)
{
    FileWriter file(path, dash);
    if (!file.open() || !file.write(bytes) || !file.commit())
        return withReason ? file.messageWithReason() : file.message();
    return {};
}

void FileWriter::saveFile(const QString &path, QByteArrayView bytes)
{
    FileWriter file(path);
    if (!file.open() || !file.write(bytes) || !file.commit())
        throw file.error();
}
