#pragma once
// The bus tested before it is trusted, as a bit-banging driver may test its
// bus before it registers it: each line must follow when driven low and when
// released (the cable's loop-back), and the released bus must read idle.
//
// Every line operation here pauses at least with the adapter's transfer
// factor (BusTiming::transferFactor),
// whatever the last I2C_Start set (the first test after start-up runs before
// any transfer, with the factor 0): a sensed line read right after it was
// driven can still show the old level behind the adapter's level shifters
// and the cable, and the recovery clocks keep the standard's timing. The
// factor in force comes back afterwards; the line sequence is the same.

#include "bus/i2cbus.h"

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
LineCheck cableCheck(I2CBus &bus);

// The check before a program's first transaction: cableCheck(); when it
// passed, nine clocks with SDA released and a stop, which end the transfer
// the cable test leaves open for every chip (an address byte 0xFF that nobody
// acknowledges), then both lines sensed, released. A failed cable test sends
// nothing more. Leaves the bus idle when it passed.
LineCheck checkBus(I2CBus &bus);

// Nine clocks with SDA released and a stop: ends whatever transfer a chip
// may think is running, so that it waits for the next start.
void releaseBus(I2CBus &bus);
