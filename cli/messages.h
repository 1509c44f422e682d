#pragma once
// Combined transfers in i2ctransfer's message syntax: several messages in
// one transfer, joined by repeated starts, ended by one stop.
//
//     w2@0x50 0x00 0x10 r4      write 0x00 0x10 to 0x50, then read 4 bytes back
//
// A message is {r|w}LENGTH[@ADDRESS] (7-bit address; without one the
// previous message's); a write message is followed by its LENGTH data
// bytes. A data byte may end in '=' (repeat it to the message's end), '+'
// (count up from it) or '-' (count down). The transfer itself is
// chips::transfer.

#include "chips/transfer.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

// The messages, or nullopt with *error saying what is wrong with which
// argument. Addresses outside allowed are refused.
std::optional<std::vector<chips::Message>> parseMessages(const QStringList &args, chips::AddressRange allowed,
                                                         QString *error);
