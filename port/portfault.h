#pragma once
// Why a port could not be opened, in the system's terms; what the port map
// and the serial lines both report.

#include <QString>

// Why a port could not be opened, in the system's terms.
struct OpenFault {
    int error = 0;        // errno of the open (ENOENT, EBUSY, EACCES, ...); 0: none
    QString device;       // the device as it was named; empty when unknown
    qint64 holderPid = 0; // EBUSY: the process named in the port's lock file
    QString holder;       // and its command name, when it still runs

    OpenFault() = default;
    OpenFault(int error, QString device) : error(error), device(std::move(device)) {}
    explicit operator bool() const { return error != 0; }
};

// The system's words for an error number (strerror), in the user's locale.
QString systemErrorText(int error);
