#pragma once
// The transfer log: what went over the bus, decoded from the master's own
// line operations (not from a simulated chip), so that it works on a real
// adapter too. One line per transfer, its events in the transcript form
// joined by " / ":
//
//     START / 0x90 W ACK / 0x40 ACK / RESTART / 0x91 R ACK / READ 0x19 NACK / STOP
//
//     START, RESTART, STOP   start condition, repeated start, stop condition
//     0x90 W ACK             the address byte, its direction, the answer
//     0x40 ACK               a byte the master wrote, the chip's answer
//     READ 0x19 ACK          a byte the master read, the master's answer
//     PARTIAL 101            a byte cut short by a start or stop: its bits
//
// The levels come from LineLevels: what the master released and then sensed.
// A transfer's line is written once its stop is settled, which is at the
// next line operation or when the port closes.

#include "bus/linelevels.h"
#include "bus/lineobserver.h"

#include <QString>
#include <QStringList>
#include <functional>

// Turns the two bus levels into transfers: starts and stops while SCL is
// high, data bits sampled at the rising edge of SCL, the ninth bit the
// acknowledge (low = ACK).
class TransferDecoder {
public:
    using Sink = std::function<void(const QString &transfer)>;
    explicit TransferDecoder(Sink sink) : m_sink(std::move(sink)) {}

    void level(int signal, bool high); // LineLevels::kSda or kScl
    // A transfer still open at the end is passed on as far as it went.
    void finish();

private:
    void condition(bool start);
    void risingEdge();
    void fallingEdge();
    void event(const QString &text);

    Sink m_sink;
    QStringList m_events; // the transfer so far
    bool m_inTransfer = false;
    bool m_sda = true;
    bool m_scl = true;
    int m_edges = 0;      // rising SCL edges in this nine-clock slot
    uint8_t m_shift = 0;  // bits sampled in this slot, newest in bit 0
    bool m_ackLow = false;
    bool m_address = false; // the slot holds the address byte
    bool m_reading = false; // the address byte had bit 0 set
};

// A LineObserver that writes each transfer as one line.
class TransferLog : public LineObserver {
public:
    using Sink = std::function<void(const QString &line)>;
    explicit TransferLog(Sink sink);

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override;
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override;
    void linesClosed() override;

private:
    TransferDecoder m_decoder;
    LineLevels m_levels;
};
