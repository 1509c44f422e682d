#pragma once
// What the bus monitor saves of its recording: the line operations as a
// waveform trace in the form of --trace (vcdtrace.h), which PulseView and
// sigrok-cli read. Its transfers it saves as the transfer log's lines
// (transferLogLine in transferlog.h).

#include "bus/busrecorder.h"

#include <QString>
#include <cstdint>

// The operations first..end-1 replayed into a VcdTrace at path: the same
// signals, times and levels as a trace of that stretch of the run would
// have had. The reason when the file could not be written ("Datei %s kann
// nicht erstellt werden", "In %s kann nicht geschrieben werden"), else
// empty. The file is replaced only once it is whole.
QString writeRecordedTrace(const BusRecorder &recorder, uint64_t first, uint64_t end, const QString &path);
