#pragma once
// The bus scan without any widget: the cable test, then one probe of every
// address byte, each answering write address named from the chip definitions
// and routed to the address selector of its page. The System page shows the
// result; anything else may run the scan and use it the same way.

#include "app/pageregistry.h"
#include "bus/buscheck.h"
#include "files/filehandling.h"
#include "support/progress.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

class I2CBus;

// Where the scan puts an answering address: the object name of a page's
// address selector and the address bytes routed to it, as the pages'
// registry gives them. Only even bytes reach the routing, so 0x70 alone
// stands for the Display page and 0x9E for the sensor.
inline constexpr auto kScanRoutes = scanRoutesOfPages();

// The route of an address byte: an index into kScanRoutes, or -1.
int scanRouteOf(int32_t address);

// One row of the scan's list.
struct ScanRow {
    int number;      // running number of the answering address, from 1
    QString slave;   // name of the first definition that holds the address
    uint8_t address; // the write address byte
};

struct BusScanResult {
    bool cableOk = false;
    // What the cable test found: the line that failed, or how late the
    // inputs follow.
    LineCheck cable;
    // The rest is filled only when the cable test passed.
    QList<ScanRow> rows;
    // The entries of each selector, in kScanRoutes order, as two upper-case
    // hexadecimal digits.
    std::array<QStringList, kScanRoutes.size()> selectorEntries;
};

enum class ScanOutcome {
    CableFailed,
    NoSlave,     // no even address answered
    AllAnswered, // all 128 even addresses answered: no chip pulls that
    Found,
};
ScanOutcome scanOutcome(const BusScanResult &result);

// On bus: Check_Cable, then, if it passed, a probe (chips::probe: I2C_Start(10),
// I2C_WriteByte(a), I2C_Stop) for every a from 0 to 255, odd bytes included
// (a chip that answers its read address only is thereby seen on the bus but
// not listed). An acknowledged odd address is followed by one byte read
// without acknowledge before the stop, which ends the read the chip began.
// Each definition whose range holds an answering even address routes it
// once; an address held by none is listed under the last definition's name,
// or kUnknownChipName when there are no definitions, and routed nowhere.
// A null list counts as empty. progress hears the share of the 256 probes
// done, every whole percent once, the last 100 after the last probe; not
// at all when the cable test fails. The cable test and the probes are one
// scan to the bus's line observer (ScanSpan). stop is asked before each probe: once
// it answers true the scan ends there, after the probe in progress and its
// stop condition, with what it found so far (the program is ending).
BusScanResult Scan_Bus(I2CBus &bus, const QList<TICDef> *definitions, const ProgressReport &progress = {},
                       const std::function<bool()> &stop = {});
