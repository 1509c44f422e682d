/*
 * Replays recorded line operations into a VcdTrace that writes through the caller's sink, and
 * tells whether the sink took and stored it all.
 */
#include "capture/recordexport.h"

#include "capture/vcdtrace.h"

#include <algorithm>

namespace {
// The caller's sink, which outlives the trace so that the caller can say why
// it failed.
class BorrowedSink final : public ByteSink {
public:
    explicit BorrowedSink(ByteSink &sink) : m_sink(sink) {}
    bool write(QByteArrayView bytes) override { return m_sink.write(bytes); }
    bool commit() override { return m_sink.commit(); }

private:
    ByteSink &m_sink;
};
} // namespace

bool writeRecordedTrace(const BusRecorder &recorder, uint64_t first, uint64_t end, ByteSink &sink)
{
    const std::shared_ptr<VcdTrace> trace = VcdTrace::create(std::make_unique<BorrowedSink>(sink));
    // Clamped to the recorder's own range; when nothing is left the loop is skipped, and finish()
    // still stores a trace of the idle lines.
    first = std::max(first, recorder.firstOperation());
    end = std::min(end, recorder.endOperation());
    for (uint64_t s = first; s < end; ++s) {
        const LineOperation &op = recorder.operation(s);
        switch (op.kind) {
        case LineOperation::Kind::Dtr:
            trace->lineDriven(ModemOutput::Dtr, op.bits != 0, op.time);
            break;
        case LineOperation::Kind::Rts:
            trace->lineDriven(ModemOutput::Rts, op.bits != 0, op.time);
            break;
        case LineOperation::Kind::Sensed:
            // Bit 0 is CTS and bit 1 is DCD, so 2 gives DCD alone.
            trace->lineSensed(((op.bits & 1) ? ModemStatus::Cts : 0) | ((op.bits & 2) ? ModemStatus::Dcd : 0),
                              op.time);
            break;
        }
    }
    // Has to come before failed(): the last write and the commit happen here.
    trace->finish();
    return !trace->failed();
}
