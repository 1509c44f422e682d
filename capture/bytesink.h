#pragma once
// Where a trace's bytes go: a file replaced only once it is whole, in the
// program (setup/filesink.h), or a buffer in a test. The capture writes
// through this and knows no file system.

#include <QByteArrayView>
#include <QString>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends bytes. False once anything failed.
    virtual bool write(QByteArrayView bytes) = 0;
    // Stores what was written. False when it could not be.
    virtual bool commit() = 0;
    // Why a write or the commit failed, as the user reads it; empty while
    // nothing failed.
    virtual QString message() const = 0;
};
