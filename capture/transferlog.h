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
// The levels come from LineLevels: what the master released and then sensed;
// the bus decoder (i2cdecoder.h), which the simulated chips read the wires
// with too, turns them into events.
// A transfer's line is written once its stop is settled, which is at the
// next line operation or when the port closes.

#include "capture/busevent.h"
#include "capture/i2cdecoder.h"
#include "capture/linelevels.h"
#include "port/lineobserver.h"

#include <QString>
#include <functional>
#include <vector>

// One transfer's events as one line of the log (the bus monitor saves its
// transfers in this form too).
QString transferLogLine(const std::vector<BusEvent> &events);

// A LineObserver that writes each transfer as one line. Stray clocks
// between transfers belong to none and are not written.
class TransferLog : public LineObserver, private I2cDecoder::Listener {
public:
    using Sink = std::function<void(const QString &line)>;
    // The wiring says which port lines carry SDA and SCL.
    explicit TransferLog(Sink sink, const AdapterWiring &wiring = {});

    void lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time) override;
    void lineSensed(uint32_t status, std::chrono::nanoseconds time) override;
    void linesClosed() override;

private:
    void busEvent(const BusEvent &event) override;
    void write();

    Sink m_sink;
    I2cDecoder m_decoder;
    LineLevels m_levels;
    std::vector<BusEvent> m_transfer; // the open transfer's events so far
};
