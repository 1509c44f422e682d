#pragma once
// Combined transfers in i2ctransfer's message syntax: several messages in
// one transfer, joined by repeated starts, ended by one stop.
//
//     w2@0x50 0x00 0x10 r4      write 0x00 0x10 to 0x50, then read 4 bytes back
//
// A message is {r|w}LENGTH[@ADDRESS] (7-bit address; without one the
// previous message's); a write message is followed by its LENGTH data
// bytes. A data byte may end in '=' (repeat it to the message's end), '+'
// (count up from it) or '-' (count down).

#include "chips/transfer.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

struct I2cMessage {
    bool read = false;
    uint8_t address = 0;       // 7-bit
    int length = 0;            // bytes to read or write
    std::vector<uint8_t> data; // a write's bytes
};

// The messages, or nullopt with *error saying what is wrong with which
// argument. Addresses outside first..last are refused.
std::optional<std::vector<I2cMessage>> parseMessages(const QStringList &args, int first, int last, QString *error);

struct TransferResult {
    std::vector<std::vector<uint8_t>> reads; // one per read message, in order
    int failedMessage = -1;                  // the message whose byte went unacknowledged
    chips::Outcome outcome;                  // its nack and data index
    bool ok() const { return failedMessage < 0; }
};

// I2C_Start(10), each message (a repeated start before every one after the
// first), I2C_Stop. A byte not acknowledged ends the transfer with a stop.
TransferResult runTransfer(const std::vector<I2cMessage> &messages);

// A number as the Linux tools take it: decimal, 0x hexadecimal or 0 octal.
std::optional<long long> parseNumber(const QString &text);
