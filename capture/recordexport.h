#pragma once
// What the bus monitor saves of its recording: the line operations as a
// waveform trace in the form of --trace (vcdtrace.h), which PulseView and
// sigrok-cli read. Its transfers it saves as the transfer log's lines
// (transferLogLine in transferlog.h).

#include "capture/busrecorder.h"
#include "capture/bytesink.h"

#include <cstdint>

// The operations first..end-1 replayed into a VcdTrace on sink: the same
// signals, times and levels as a trace of that stretch of the run would
// have had. False when the sink could not take or store it (the sink says
// why).
bool writeRecordedTrace(const BusRecorder &recorder, uint64_t first, uint64_t end, ByteSink &sink);
