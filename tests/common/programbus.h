#pragma once
// The program's bus for one test of the window: a bus of the test's own.

#include "bus/i2cbus.h"

// The window's bus for one test: a bus of the test's own, handed to the
// window, at its start-up state with pauses of no length, and without any
// port until the test maps one. Declared before whatever the test builds on
// it, so it goes last.
class ProgramBus {
public:
    ProgramBus() { m_bus.setTurnLength(BusTurnLength::zero()); }
    I2CBus &bus() { return m_bus; }

private:
    I2CBus m_bus{nullptr};
};
