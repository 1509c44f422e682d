#include "sim/simulation.h"

#include "sim/busdescription.h"
#include "sim/simulatedbus.h"

std::shared_ptr<SimulatedBus> createDefaultBus(std::shared_ptr<const Clock> clock)
{
    auto bus = std::make_shared<SimulatedBus>(std::move(clock));
    applyBusDescription(*bus, defaultBusDescription());
    return bus;
}

Simulation createSimulation(const QString &descriptionFile)
{
    std::shared_ptr<SimulatedBus> bus;
    if (descriptionFile.isEmpty()) {
        bus = createDefaultBus();
    } else {
        bus = std::make_shared<SimulatedBus>();
        const QString error = loadBusDescription(*bus, descriptionFile);
        if (!error.isEmpty())
            return {nullptr, error};
    }
    // Nobody reads the transcript in the program, and it would grow for as
    // long as the program runs.
    bus->setRecording(false);
    return {bus, {}};
}
