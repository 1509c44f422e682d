#include "app/busscan.h"

#include "bus/i2cbus.h"
#include "chips/transfer.h"
#include "support/conversions.h"

int scanRouteOf(int32_t address)
{
    for (size_t i = 0; i < kScanRoutes.size(); ++i) {
        if (kScanRoutes[i].first <= address && address <= kScanRoutes[i].last)
            return int(i);
    }
    return -1;
}

ScanOutcome scanOutcome(const BusScanResult &result)
{
    if (!result.cableOk)
        return ScanOutcome::CableFailed;
    if (result.rows.isEmpty())
        return ScanOutcome::NoSlave;
    if (result.rows.size() == 128)
        return ScanOutcome::AllAnswered;
    return ScanOutcome::Found;
}

BusScanResult Scan_Bus(I2CBus &bus, const QList<TICDef> *definitions, const ProgressReport &progress,
                       const std::function<bool()> &stop)
{
    // The cable test and the probes are one piece of work for a watcher.
    const ScanSpan span(bus);
    BusScanResult result;
    // Check_Cable, keeping what it found.
    result.cable = cableCheck(bus);
    result.cableOk = result.cable.ok() && !bus.faulted();
    if (!result.cableOk)
        return result;

    const QList<TICDef> none;
    const QList<TICDef> &defs = definitions ? *definitions : none;
    ProgressSteps probes(progress, 256);
    for (int a = 0; a <= 255; ++a) {
        if (stop && stop())
            break;
        // An odd byte is a read address: a chip that answers it is seen on
        // the bus but not listed (its read is ended inside the probe).
        if (chips::probe(bus, uint8_t(a)) && a % 2 == 0) {
            // Every definition that holds the address routes it, later ones
            // too, though only the first one's name is listed.
            const int route = scanRouteOf(a);
            for (const TICDef &d : defs) {
                if (route >= 0 && d.AdrMin <= a && a <= d.AdrMax)
                    result.selectorEntries[size_t(route)] << ByteToHex(uint8_t(a));
            }
            result.rows << ScanRow{int(result.rows.size()) + 1, chipNameOf(defs, a), uint8_t(a)};
        }
        probes.done(a + 1);
    }
    return result;
}
