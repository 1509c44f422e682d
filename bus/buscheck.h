#pragma once
// The bus tested before it is trusted, as a bit-banging driver may test its
// bus before it registers it: each line must follow when driven low and when
// released (the cable's loop-back), and the released bus must read idle.

enum class BusLine { Sda, Scl };

struct LineCheck {
    enum class Failure {
        None,
        NotLow,  // reads high while driven low: the loop-back is broken (cable, adapter)
        NotHigh, // reads low once released: no supply on the chips' side, or held low
        NotIdle, // the released bus reads low after the test: something holds the line
    };
    Failure failure = Failure::None;
    BusLine line = BusLine::Sda; // with a failure: the first line that failed

    bool ok() const { return failure == Failure::None; }
};

// Check_Cable's line sequence, naming the first line that failed: SDA low,
// sensed; released, sensed; then the same for SCL, which is tested even when
// SDA failed. Leaves both lines low.
LineCheck cableCheck();

// The check before a program's first transaction: cableCheck(); when it
// passed, nine clocks with SDA released and a stop, which end the transfer
// the cable test leaves open for every chip (an address byte 0xFF that nobody
// acknowledges), then both lines sensed, released. A failed cable test sends
// nothing more. Leaves the bus idle when it passed.
LineCheck checkBus();

// Nine clocks with SDA released and a stop: ends whatever transfer a chip
// may think is running, so that it waits for the next start.
void releaseBus();
