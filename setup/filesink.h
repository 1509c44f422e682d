#pragma once
// A trace's bytes into a file through the one file writer: the old file is
// replaced only once the new one is whole.

#include "capture/bytesink.h"
#include "files/filewriter.h"

#include <memory>

class FileSink final : public ByteSink {
public:
    // Empty, with *error set ("Datei %s kann nicht erstellt werden"), when
    // the file cannot be created.
    static std::unique_ptr<FileSink> open(const QString &path, QString *error)
    {
        auto sink = std::unique_ptr<FileSink>(new FileSink(path));
        if (!sink->m_file.open()) {
            if (error)
                *error = sink->m_file.message();
            return nullptr;
        }
        return sink;
    }
    bool write(QByteArrayView bytes) override { return m_file.write(bytes); }
    bool commit() override { return m_file.commit(); }
    QString message() const override { return m_file.message(); }

private:
    explicit FileSink(const QString &path) : m_file(path) {}
    FileWriter m_file;
};
