#pragma once
// What an adapter is, as one value a bus is made from: how it wires SDA and
// SCL to the four modem lines and with which polarity, the timing its
// pauses must meet, and how its inputs are sampled. Nothing else states
// these facts again: the bus, the cable test, the bus monitor's waveform,
// the simulated adapter and the benchmarks all read them here.

#include "port/modemlines.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <optional>

// One bus line on the port: the output that drives it and the status bit
// that senses it, each with its polarity. Not inverted: an asserted output
// releases the line (high), a status bit on reads the line high. An adapter
// whose level shifters have one transistor a line inverts one or both.
struct LineWiring {
    ModemOutput output = ModemOutput::Dtr;
    uint32_t senseBit = ModemStatus::Cts;
    bool outputInverted = false; // asserted pulls the line low
    bool senseInverted = false;  // the bit on reads the line low

    // The output's state that leaves the line at `released` (high).
    constexpr bool outputFor(bool released) const { return released != outputInverted; }
    // The line's level in a status word.
    constexpr bool levelIn(uint32_t status) const { return ((status & senseBit) == senseBit) != senseInverted; }
    // The status bit as it reads for the line at `high`.
    constexpr uint32_t statusFor(bool high) const { return high != senseInverted ? senseBit : 0; }
    // The line's level for the output at `asserted`.
    constexpr bool releasedBy(bool asserted) const { return asserted != outputInverted; }

    friend constexpr bool operator==(const LineWiring &, const LineWiring &) = default;
};

// Which port lines carry the bus. By default DTR drives SDA, RTS drives SCL,
// CTS senses SDA, DCD senses SCL, asserted = high.
struct AdapterWiring {
    LineWiring sda{ModemOutput::Dtr, ModemStatus::Cts};
    LineWiring scl{ModemOutput::Rts, ModemStatus::Dcd};

    bool isDefault() const { return *this == AdapterWiring{}; }
    // The wiring's status word for the two bus levels.
    constexpr uint32_t statusFor(bool sdaHigh, bool sclHigh) const { return sda.statusFor(sdaHigh) | scl.statusFor(sclHigh); }
    // Which bus line an output drives: the SDA line's output, else SCL.
    constexpr bool drivesSda(ModemOutput output) const { return output == sda.output; }

    friend constexpr bool operator==(const AdapterWiring &, const AdapterWiring &) = default;
};

// A port line's name as the wiring text writes it: "dtr", "rts"; "cts",
// "dcd", "dsr", "ri" for a status bit (empty for none of them).
QString outputName(ModemOutput output);
QString inputName(uint32_t senseBit);

// The wiring as the --wiring option and the [Adapter] section write it:
// "sda=dtr,scl=rts,sense-sda=cts,sense-scl=dcd", then ",invert=LINES" with
// the inverted port lines joined by '+' (dtr, rts, cts, dcd, dsr, ri; sda
// and scl stand for both lines of that bus line) when any is.
QString wiringText(const AdapterWiring &wiring);
// The wiring a text names; parts left out keep their default. Empty, and
// *error set to the German reason, for a text it cannot read or a wiring
// that puts both bus lines on one output or one input.
std::optional<AdapterWiring> parseWiring(const QString &text, QString *error = nullptr);

// The I2C standard-mode figures every pause is made to meet, and the pause
// that meets them.
struct BusTiming {
    using Picoseconds = std::chrono::duration<int64_t, std::pico>;

    int maxSclHz = 100'000;
    std::chrono::nanoseconds sclLow{4700};
    std::chrono::nanoseconds sclHigh{4000};
    std::chrono::nanoseconds startHold{4000};
    std::chrono::nanoseconds repeatedStartSetup{4700};
    std::chrono::nanoseconds stopSetup{4000};
    std::chrono::nanoseconds dataSetup{250};
    std::chrono::nanoseconds busFree{4700};

    // The time one turn of Bus_Delay's count stands for: 5.5 ns, so that
    // Bus_Delay(transferFactor) lasts 5.5 us and every phase above stays
    // above its minimum even when the line calls themselves take no time.
    Picoseconds turnLength{5500};
    // The factor every transaction starts with (I2C_Start(10)), and the
    // least the bus check pauses with.
    int32_t transferFactor = 10;
};

// How an input sample is taken.
enum class SampleMethod {
    SingleRead,     // one status read per sample: inputs that follow at once
    AfterClockEdge, // inputs that lag: after driving SCL, read until SCL shows
                    // it; SDA from the read that showed SCL high
};

// The bus consults this at every clock edge and sample; the cable test
// sets it at run time (I2CBus::setSampler) by what it finds.
struct Sampler {
    SampleMethod method = SampleMethod::SingleRead;
    // The longest a wait for a line to show a level may last.
    std::chrono::nanoseconds waitBound = std::chrono::milliseconds(50);

    friend constexpr bool operator==(const Sampler &, const Sampler &) = default;
};

struct Adapter {
    AdapterWiring wiring;
    BusTiming timing;
    Sampler sampler;
};

// The standard timing, for whoever has no adapter at hand (the waveform's
// minimums, the benchmarks' figures).
inline constexpr BusTiming kStandardTiming{};
