#pragma once
// The one way Brevatel writes a file, so that an old file is replaced only
// after all of the new one is written:
//
//     FileWriter file(path);
//     if (!file.open() || !file.write(bytes) || !file.commit())
//         report(file.message());
//
// A regular file, or a name not yet taken, is written to a temporary file
// beside it, which takes the name in commit() once every write and the
// final flush to disk went through. Any failure on the way (a full disk,
// the file size limit, an I/O error) removes the temporary file at once and
// leaves the old file byte for byte. A symbolic link is followed: the file
// it names is replaced, the link stays a link.
//
// A target that exists and is no regular file (a FIFO, a character device
// such as /dev/null or /dev/stdout, a terminal) is written straight into and
// never replaced. A FIFO that nobody reads is refused rather than waited
// for. With Dash::StandardOutput, "-" is standard output.
//
// Writes are gathered into blocks, so a trace may stream for hours through
// write(); the first block that cannot be written fails the writer, and
// every later call does nothing and returns false.

#include "support/errors.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>

class QFileDevice;

class FileWriter {
public:
    enum class Dash {
        File,           // "-" is a file of that name
        StandardOutput, // "-" is standard output
    };

    explicit FileWriter(const QString &path, Dash dash = Dash::File);
    // Without a successful commit() the temporary file goes, the old file stays.
    ~FileWriter();
    FileWriter(const FileWriter &) = delete;
    FileWriter &operator=(const FileWriter &) = delete;

    // Creates the temporary file (or opens the target that is written
    // straight into). False, with message(), when it cannot.
    bool open();
    // Appends bytes. False once anything failed.
    bool write(QByteArrayView bytes);
    // Writes what is gathered, flushes it to disk and puts the file in
    // place. False, with message(), when any of it failed.
    bool commit();

    bool failed() const { return m_failure != Failure::None; }
    // "Datei %s kann nicht erstellt werden" when open() failed, "In %s kann
    // nicht geschrieben werden" when a write or commit() did; %s is path().
    // Empty while nothing failed.
    QString message() const;
    // What the system said of the failure ("No space left on device"; for a
    // folder that is not there "Verzeichnis nicht vorhanden"). Empty while
    // nothing failed.
    const QString &reason() const { return m_reason; }
    // message() and reason(), for a line on a terminal.
    QString messageWithReason() const;
    // The failure as the error a handler raises (support/errors.h), the
    // reason as its detail.
    FileError error() const;
    // The target's full path, as the messages name it ("-" for standard output).
    const QString &path() const { return m_path; }

    // The whole file at once: opens, writes bytes and commits. Empty when
    // done, else the message (with the reason for a terminal when asked).
    static QString writeFile(const QString &path, QByteArrayView bytes, Dash dash = Dash::File, bool withReason = false);
    // The same for a handler: a failure is raised as error().
    static void saveFile(const QString &path, QByteArrayView bytes);

private:
    enum class Failure { None, CannotCreate, CannotWrite };
    bool isStandardOutput() const;
    bool writeOut(QByteArrayView bytes);
    bool fail(Failure failure);

    QString m_given;
    QString m_path;
    Dash m_dash;
    std::unique_ptr<QFileDevice> m_file;
    bool m_replaces = false; // a temporary file that takes the name at commit()
    bool m_committed = false;
    Failure m_failure = Failure::None;
    QString m_reason;
    QByteArray m_buffer;
};
