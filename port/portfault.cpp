/*
 * Turns an errno value into text, decoding strerror's locale-encoded bytes for Qt.
 */
#include "port/portfault.h"

#include <cstring>

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
