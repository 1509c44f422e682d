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
//
// The cable test also finds out how the inputs follow the outputs: where a
// read does not yet show the driven level it reads again, until it does or
// the sampler's bound has passed. Inputs that follow late make the bus
// sample by AfterClockEdge until the port is opened again; a line that never
// follows fails, after the bound.

#include "bus/i2cbus.h"

#include <chrono>

struct LineCheck {
    enum class Failure {
        None,
        StaysLow,       // reads low driven and released: shorted to ground, or no supply on the chips' side
        StaysHigh,      // reads high even while driven low: the line does not reach the adapter's input
        NotFollowing,   // reads the opposite of its output: a broken wire, a wrong wiring or polarity
        NoInputChanges, // neither input changed in the whole test, whatever was driven
        NotIdle,        // the released bus reads low after the test: something holds the line
    };
    Failure failure = Failure::None;
    BusLine line = BusLine::Sda; // with a failure: the first line that failed
    bool sdaHigh = false;        // with NoInputChanges: the levels the inputs kept
    bool sclHigh = false;
    // The longest an input took to show a driven level; 0: at once.
    std::chrono::nanoseconds lag{0};

    bool ok() const { return failure == Failure::None; }
    bool late() const { return lag.count() > 0; }
};

// Check_Cable's line sequence, naming the first line that failed: SDA low,
// sensed; released, sensed (also after it did not read low, which tells a
// line stuck high from one that reads the opposite); then the same for SCL,
// which is tested even when SDA failed. Where a read does not show the
// driven level, it is read again until it does or the bound has passed.
// Forgets a wait fault of the bus before and sets its sampler by what it
// finds. Leaves both lines low.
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
