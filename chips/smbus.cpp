/*
 * Builds an SMBus transaction as one or two bus messages, hands them to transfer(), then checks
 * and strips the PEC. The covered list grows alongside the messages, so the CRC runs over the
 * bytes in the order the bus carries them.
 */
#include "chips/smbus.h"

namespace chips::smbus {

// Works bit by bit from the top: for the single byte 0x01 and crc 0, seven shifts give 0x80, and
// the eighth drops that bit and leaves 0x07.
uint8_t crc8(std::span<const uint8_t> bytes, uint8_t crc)
{
    for (const uint8_t b : bytes) {
        crc = uint8_t(crc ^ b);
        for (int bit = 0; bit < 8; ++bit)
            crc = uint8_t(crc & 0x80 ? (crc << 1) ^ 0x07 : crc << 1);
    }
    return crc;
}

Reply transaction(I2CBus &bus, uint8_t address, std::span<const uint8_t> written, Read read, bool pec)
{
    const bool reads = read.kind != Read::Kind::None;
    std::vector<Message> messages;
    std::vector<uint8_t> covered; // every byte the PEC covers, in bus order
    if (!written.empty() || !reads) {
        messages.push_back(Message::writeTo(address, written));
        covered.push_back(address);
        covered.insert(covered.end(), written.begin(), written.end());
        if (pec && !reads && !written.empty())
            messages.back().data.push_back(crc8(covered));
    }
    if (reads) {
        Message m = Message::readFrom(address, read.kind == Read::Kind::Fixed ? read.length : 0);
        m.countFirst = read.kind == Read::Kind::Block;
        // For a block this is the byte after the counted ones: a count of 4 makes transfer()
        // return 1 + 4 + 1 bytes.
        m.length += pec ? 1 : 0;
        covered.push_back(m.addressByte);
        messages.push_back(std::move(m));
    }

    Reply reply{transfer(bus, messages), false};
    std::vector<uint8_t> &bytes = reply.outcome.bytes;
    if (!reply.outcome.ok() || !reads)
        return reply;
    if (pec) {
        if (!bytes.empty())
            covered.insert(covered.end(), bytes.begin(), bytes.end() - 1);
        if (bytes.empty() || crc8(covered) != bytes.back()) {
            reply.pecMismatch = true;
            bytes.clear();
            return reply;
        }
        bytes.pop_back();
    }
    // The count goes only now, because the PEC check above covers it.
    if (read.kind == Read::Kind::Block && !bytes.empty())
        bytes.erase(bytes.begin());
    return reply;
}

} // namespace chips::smbus
