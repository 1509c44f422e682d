#pragma once
// A trace's bytes into a file through the one file writer: the old file is
// replaced only once the new one is whole.

#include "capture/bytesink.h"
#include "files/filewriter.h"

class FileSink final : public ByteSink {
public:
    explicit FileSink(const QString &path) : m_file(path) {}
    // Creates the file; false when it cannot (file() says why).
    bool open() { return m_file.open(); }
    bool write(QByteArrayView bytes) override { return m_file.write(bytes); }
    bool commit() override { return m_file.commit(); }
    // Why a write or the commit failed: the message for a message box with
    // the system's reason as its detail (error()), or one line for a
    // terminal (messageWithReason()).
    const FileWriter &file() const { return m_file; }

private:
    FileWriter m_file;
};
