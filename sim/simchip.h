#pragma once
// The contract between the chips' side of the bus (chipside.h) and a
// simulated chip. A chip's logic depends only on whole bytes and on how a
// transfer ends, never on a line level, so the contract is the bytes: a chip
// is told of its address with the direction and answers with its
// acknowledge, takes written bytes (acknowledging each or not), hands out the
// bytes it sends (a byte to send cannot fail, since the master clocks it out
// whatever it holds), learns the master's acknowledge, and hears how its
// transfer ended. A stop can come at any moment, also inside a byte, and the
// chip must then be ready for the next start.

#include "support/clock.h"

#include <QByteArray>
#include <cstdint>

// How the transfer a chip took part in ended.
enum class TransferEnd : uint8_t {
    Stop,           // a stop right after a whole byte and its acknowledge
    StopInsideByte, // a stop that cut a byte short
    RepeatedStart,  // a start without a stop before it, whoever it addresses
};

class SimChip {
public:
    virtual ~SimChip() = default;

    // The part's name as a description file spells it, such as "PCF8574".
    virtual const char *partName() const = 0;
    // The address bytes (write address, even) its address pins can select.
    virtual uint8_t firstAddress() const = 0;
    virtual uint8_t lastAddress() const = 0;
    // The distance between two of those: 2 unless some pins are missing.
    virtual uint8_t addressStep() const { return 2; }
    bool fitsAddress(uint8_t addressByte) const
    {
        return (addressByte & 1) == 0 && addressByte >= firstAddress() && addressByte <= lastAddress()
               && (addressByte - firstAddress()) % addressStep() == 0;
    }
    // Address-byte bits that carry data rather than the pins' levels: the
    // chip answers at its address with any of them set as well (an EEPROM's
    // block bits); 0 for none.
    virtual uint8_t alsoAnswersAt() const { return 0; }

    // The write address byte it is attached at; 0 before attaching.
    uint8_t address() const { return m_address; }

    // Every byte the master wrote to this chip after its address, in order,
    // acknowledged or not, since attaching or the last clear.
    const QByteArray &received() const { return m_received; }
    void clearReceived() { m_received.clear(); }

    // --- Called by the chips' side of the bus only ----------------------
    // A start or repeated start carried one of this chip's address bytes
    // (with the direction in bit 0); true = ACK.
    bool addressed(uint8_t addressByte)
    {
        m_addressedBy = addressByte;
        return onStart((addressByte & 1) != 0);
    }
    // A byte written to the chip, taken at the end of its eighth clock;
    // true = ACK.
    bool receive(uint8_t byte)
    {
        if (m_recordReceived)
            m_received.append(char(byte));
        return onWrite(byte);
    }
    // The byte the chip starts to send now, at the falling edge that ends
    // the acknowledge clock before it.
    uint8_t transmit() { return onRead(); }
    // The byte from transmit() went out whole; the master acknowledged it
    // (true: it wants another) or not.
    void transmitted(bool masterAck) { onReadDone(masterAck); }
    void finish(TransferEnd how) { onEnd(how); }
    // Supply (re)applied: volatile state to its power-on values; whatever
    // the part keeps without supply (EEPROM cells) stays.
    void powerOn() { onPowerOn(); }

protected:
    virtual bool onStart(bool read) = 0;
    virtual bool onWrite(uint8_t byte) = 0;
    virtual uint8_t onRead() = 0;
    virtual void onReadDone(bool /*masterAck*/) {}
    virtual void onEnd(TransferEnd /*how*/) {}
    virtual void onPowerOn() = 0;

    // The bus's clock; the steady clock while the chip is not attached.
    const Clock &clock() const;
    // The address byte of the transfer the chip takes part in now.
    uint8_t addressedBy() const { return m_addressedBy; }

private:
    friend class SimulatedBus;
    uint8_t m_address = 0;
    uint8_t m_addressedBy = 0;
    bool m_recordReceived = true;
    const Clock *m_clock = nullptr;
    QByteArray m_received;
};
