#pragma once
// Where a trace's bytes go: a file replaced only once it is whole, in the
// program (setup/filesink.h), or a buffer in a test. The capture writes
// through this and knows no file system: why a sink failed (the file's name,
// the system's reason) stays with the sink, whose owner words it.

#include <QByteArrayView>

class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Appends bytes. False once anything failed.
    virtual bool write(QByteArrayView bytes) = 0;
    // Stores what was written. False when it could not be.
    virtual bool commit() = 0;
};
