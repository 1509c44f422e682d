// The monitor's recording without any widget: the decoder's events grouped
// into the transfers the transfer log writes, the ring's bound, and nothing
// at all while recording is off.

#include "capture/busrecorder.h"
#include "bus/i2cbus.h"
#include "port/lineobserver.h"
#include "capture/recordexport.h"
#include "capture/transferlog.h"
#include "chips/transfer.h"
#include "sim/simulatedbus.h"
#include "sim/simulation.h"
#include "tests/sim/simtestbus.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// The default simulated bus behind a bus of its own, the default while the
// test runs, watched by a recorder and a transfer log.
class RecordedBus {
public:
    explicit RecordedBus(size_t capacity = BusRecorder::kDefaultCapacity)
        : bus(createDefaultBus(std::make_shared<ManualClock>())),
          recorder(std::make_shared<BusRecorder>(capacity)),
          log(std::make_shared<TransferLog>([this](const QString &line) { logged << line; }))
    {
        i2c.setTurnLength(BusTurnLength::zero());
        i2c.setHandle(std::make_shared<ObservedLines>(bus, std::vector<std::shared_ptr<LineObserver>>{recorder, log}));
        recorder->setRecording(true);
    }

    QStringList recorded() const
    {
        QStringList lines;
        for (const RecordedTransfer &t : recorder->transfers())
            lines << transferLogLine(t.events);
        return lines;
    }

    std::shared_ptr<SimulatedBus> bus;
    std::shared_ptr<BusRecorder> recorder;
    std::shared_ptr<TransferLog> log;
    QStringList logged;
    I2CBus i2c{nullptr};
};

// The temperature register of the LM75 at 0x9E, read with a repeated start.
void temperatureRead(I2CBus &bus)
{
    registerRead(bus, 0x9E, 0x00, 2);
}

TEST(BusRecorder, TransfersAreTheTransferLogsLinesWithTheirOperations)
{
    RecordedBus r;
    r.i2c.Check_Cable();
    writeTransfer(r.i2c, 0x40, {0x5A});
    writeTransfer(r.i2c, 0x42, {0x01});
    temperatureRead(r.i2c);
    r.recorder->settle(); // the last stop, before any further operation
    r.i2c.Close_COM();
    ASSERT_EQ(r.recorded(), r.logged);
    ASSERT_EQ(r.recorded().size(), 4);
    EXPECT_EQ(r.recorded()[3], "START / 0x9E W ACK / 0x00 ACK / RESTART / 0x9F R ACK / READ 0x16 ACK / READ 0x80 NACK / STOP");

    const auto &t = r.recorder->transfers();
    EXPECT_FALSE(t[1].failed());
    EXPECT_EQ(t[2].unacknowledged(), 1); // nobody at 0x42: its address byte
    EXPECT_TRUE(t[2].failed());
    EXPECT_FALSE(t[3].failed());         // the master's NACK ends the read
    EXPECT_EQ(t[3].address(), 0x9E);
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].number, i + 1);
        // The start is made by SDA falling while SCL is released; the last
        // operation of a transfer is its stop's release of SDA.
        const LineOperation &first = r.recorder->operation(t[i].firstOperation);
        EXPECT_EQ(first.kind, LineOperation::Kind::Dtr);
        EXPECT_EQ(first.bits, 0);
        EXPECT_EQ(first.time, t[i].start());
        const LineOperation &last = r.recorder->operation(t[i].lastOperation);
        EXPECT_EQ(last.kind, LineOperation::Kind::Dtr);
        EXPECT_EQ(last.bits, 1);
        if (i > 0) {
            EXPECT_GT(t[i].firstOperation, t[i - 1].lastOperation);
        }
    }
}

TEST(BusRecorder, TheRingKeepsTheLastOperationsAndMemoryStaysFlat)
{
    constexpr size_t kCapacity = 20000; // about 90 register reads
    RecordedBus r(kCapacity);
    size_t memoryAfter[2] = {};
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 500; ++i)
            temperatureRead(r.i2c);
        r.recorder->settle();
        memoryAfter[round] = r.recorder->memoryBytes();
    }
    EXPECT_EQ(r.recorder->endOperation() - r.recorder->firstOperation(), kCapacity);
    const auto &t = r.recorder->transfers();
    ASSERT_FALSE(t.empty());
    // The oldest transfers went with their operations; the newest are whole.
    EXPECT_GT(t.front().number, 900u);
    EXPECT_EQ(t.back().number, 1000u);
    EXPECT_GE(t.front().firstOperation, r.recorder->firstOperation());
    EXPECT_LT(t.size(), kCapacity / 200);
    for (int line : {LineLevels::kSda, LineLevels::kScl}) {
        const auto &levels = r.recorder->levels(line);
        ASSERT_GE(levels.size(), 2u);
        EXPECT_LE(levels[0].time, r.recorder->operation(r.recorder->firstOperation()).time);
        EXPECT_GT(levels[1].time, r.recorder->operation(r.recorder->firstOperation()).time);
    }
    // As much after a thousand reads as after five hundred: the bound, not
    // the run's length, decides.
    EXPECT_LE(memoryAfter[1], memoryAfter[0] + memoryAfter[0] / 50);
    EXPECT_LT(memoryAfter[1], kCapacity * 64);
}

TEST(BusRecorder, NothingIsRecordedWhileOff)
{
    RecordedBus r;
    r.recorder->setRecording(false);
    temperatureRead(r.i2c);
    writeTransfer(r.i2c, 0x40, {0x00});
    EXPECT_EQ(r.recorder->endOperation(), 0u);
    EXPECT_TRUE(r.recorder->transfers().empty());
    // Back on between two transfers: it starts from the idle bus.
    r.recorder->setRecording(true);
    temperatureRead(r.i2c);
    r.recorder->settle();
    ASSERT_EQ(r.recorded().size(), 1);
    EXPECT_EQ(r.recorded()[0], "START / 0x9E W ACK / 0x00 ACK / RESTART / 0x9F R ACK / READ 0x16 ACK / READ 0x80 NACK / STOP");
}

TEST(BusRecorder, ClearingDropsWhatWasRecordedAndGoesOn)
{
    RecordedBus r;
    temperatureRead(r.i2c);
    r.recorder->settle();
    r.recorder->clear();
    EXPECT_TRUE(r.recorder->transfers().empty());
    EXPECT_EQ(r.recorder->firstOperation(), r.recorder->endOperation());
    writeTransfer(r.i2c, 0x40, {0x12});
    r.recorder->settle();
    ASSERT_EQ(r.recorded().size(), 1);
    EXPECT_EQ(r.recorded()[0], "START / 0x40 W ACK / 0x12 ACK / STOP");
    EXPECT_EQ(r.recorder->transfers()[0].number, 2u);
}

TEST(BusRecorder, TheTransfersBetweenAScansMarksAreItsProbesUnansweredNoFailure)
{
    // The recorder as the bus's line observer, as the window sets it.
    auto recorder = std::make_shared<BusRecorder>();
    recorder->setRecording(true);
    I2CBus i2c{nullptr};
    i2c.setTurnLength(BusTurnLength::zero());
    i2c.setHandle(createDefaultBus(std::make_shared<ManualClock>()));
    i2c.setLineObserver(recorder);

    chips::probe(i2c, 0x42); // nobody there, outside a scan: a failure
    {
        const ScanSpan span(i2c);
        chips::probe(i2c, 0x40);
        chips::probe(i2c, 0x42);
        chips::probe(i2c, 0x43);
    }
    {
        const ScanSpan span(i2c);
        chips::probe(i2c, 0x44);
    }
    {
        const ScanSpan span(i2c);
        chips::probe(i2c, 0x46);
        recorder->settle();
        // Switched off and on inside it: the scan ended there.
        recorder->setRecording(false);
        recorder->setRecording(true);
        chips::probe(i2c, 0x48);
    }
    writeTransfer(i2c, 0x42, {0x01});
    recorder->settle();

    const struct {
        uint8_t address;
        uint64_t scan;
        bool unanswered;
        bool failed;
    } expected[] = {
        {0x42, 0, false, true}, {0x40, 1, false, false}, {0x42, 1, true, false}, {0x43, 1, true, false},
        {0x44, 2, true, false}, {0x46, 3, true, false},  {0x48, 0, false, true}, {0x42, 0, false, true},
    };
    const auto &t = recorder->transfers();
    ASSERT_EQ(t.size(), std::size(expected));
    for (size_t i = 0; i < t.size(); ++i) {
        EXPECT_EQ(t[i].address(), expected[i].address) << i;
        EXPECT_EQ(t[i].scan, expected[i].scan) << i;
        EXPECT_EQ(t[i].unanswered(), expected[i].unanswered) << i;
        EXPECT_EQ(t[i].failed(), expected[i].failed) << i;
    }
    ASSERT_EQ(recorder->scans().size(), 3u);
    for (const RecordedScan &scan : recorder->scans())
        EXPECT_TRUE(scan.endOperation) << scan.number;
}

} // namespace
