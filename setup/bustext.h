#pragma once
// Both programs' words for what the cable test, the bus check and the bus's
// waits found: which line, what it did, and the likely cause. A converter is
// named as the cause only where the port shows which it is (its driver, as
// port/portdriver.h reads it); elsewhere the same readings keep the cable
// as the likely cause.

#include "bus/adapter.h"
#include "bus/buscheck.h"

#include <QString>

// What the cable test or the bus check found, as the window's status line
// and the command line show it after their captions: "SDA bleibt low, wenn
// DTR die Leitung loslässt (Kurzschluss ...)". For inputs that follow late,
// how late ("Eingänge folgen bis zu 1,2 ms verspätet (...)"); empty for a
// test that passed with inputs that follow at once. driver is the port's
// driver, empty where it shows none.
// wiring names the outputs and inputs.
QString lineCheckFinding(const LineCheck &check, const AdapterWiring &wiring, const QString &driver = {});

// The released bus read low after a transfer (or after the bus check).
QString heldLineText(BusLine line);

// A wait for a line past the bound of the adapter's sampler.
QString waitFaultText(const WaitFault &fault, const Adapter &adapter);
