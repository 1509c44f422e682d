#include "capture/recordexport.h"

#include "capture/vcdtrace.h"

#include <algorithm>

QString writeRecordedTrace(const BusRecorder &recorder, uint64_t first, uint64_t end, std::unique_ptr<ByteSink> sink)
{
    const std::shared_ptr<VcdTrace> trace = VcdTrace::create(std::move(sink));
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
            trace->lineSensed(((op.bits & 1) ? ModemStatus::Cts : 0) | ((op.bits & 2) ? ModemStatus::Dcd : 0),
                              op.time);
            break;
        }
    }
    trace->finish();
    return trace->failure();
}
