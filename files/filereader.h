#pragma once
// Reading a whole file that Brevatel reads at start (IOs.txt, I2CDef.txt,
// QUORAN.ini, a bus description), without ever waiting on it: only a
// regular file is read. A FIFO would block the reader until someone writes
// into it, and a device such as /dev/zero never ends; both are refused
// before a byte is read. The memory taken is that of the file, up to the
// bound the caller gives.

#include <QByteArray>
#include <QString>
#include <optional>

enum class ReadRefusal {
    None,
    Missing,    // no such file (a dangling link among them)
    Folder,     // a folder of that name
    NotRegular, // a FIFO, a device, a socket
    TooLarge,   // more than the bound
    Unreadable, // cannot be opened or read
};

// The file's bytes, or nothing with *why set.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes, ReadRefusal *why = nullptr);
