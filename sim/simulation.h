#pragma once
// The simulated adapter behind --simulate: open-drain SDA and SCL with
// simulated chips on them, seen by the program only through the four modem
// lines.

#include "bus/modemlines.h"

#include <QString>
#include <memory>

struct Simulation {
    std::shared_ptr<ModemLines> lines; // empty when the description was refused
    QString error;                     // why, naming the line of the file
};

// The default bus when descriptionFile is empty, else the bus the file
// describes.
Simulation createSimulation(const QString &descriptionFile);
