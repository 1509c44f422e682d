#pragma once
// The simulated adapter behind --simulate: open-drain SDA and SCL with
// simulated chips on them, seen by the program only through the four modem
// lines. The bus itself, its chips and its transcript: simulatedbus.h.

#include "port/modemlines.h"

#include <QString>
#include <memory>

class SimulatedBus;

struct Simulation {
    std::shared_ptr<ModemLines> lines; // empty when the description was refused
    QString error;                     // why, naming the line of the file
};

// The default bus when descriptionFile is empty (IO expander at 0x40, AD/DA
// converter at 0x90, LCD driver at 0x70, temperature sensor at 0x9E, EEPROM
// at 0xA0, with values to read), else the bus the file describes. The bus
// runs on the steady clock and records no transcript.
Simulation createSimulation(const QString &descriptionFile);

// The default bus as createSimulation("") makes it, but recording its
// transcript, on the clock given (the steady clock when empty): for tests.
std::shared_ptr<SimulatedBus> createDefaultBus(std::shared_ptr<const class Clock> clock = nullptr);
