#pragma once
// brevatel-i2c's words for what the bus and the chips answered: addresses
// as the Linux tools write them, the byte that was not acknowledged, the
// line the bus check found wrong.

#include "bus/buscheck.h"
#include "chips/eeprom.h"
#include "chips/i2caddress.h"
#include "chips/transfer.h"

#include <QString>
#include <cstdint>
#include <vector>

// "0x4f"
QString hex2(int v);
// "0x50 (Adressbytes A0/A1)": the 7-bit address with its two bytes on the bus.
QString addressText(chips::I2cAddress address);
// "0x48 bis 0x4f oder 0x50 bis 0x57"
QString rangesText(std::span<const chips::AddressRange> ranges);

// The one line for an address outside the range a chip kind can be
// strapped to: "0x20 ist keine LM75-Adresse (0x48 bis 0x4f)"; the caller
// adds how to insist.
QString notKindAddressText(chips::I2cAddress address, const char *kind, std::span<const chips::AddressRange> ranges);

// The one line that says which byte of a transaction with the 7-bit
// address was not acknowledged; data are the bytes written after the
// address, for naming a refused one.
QString nackText(chips::I2cAddress address, const chips::Outcome &outcome, const std::vector<uint8_t> &data = {});

// The one line for a chip that no longer acknowledges its address after a
// read: on the wire a vanished chip reads as 0xFF, so the data do not count.
QString vanishedText(chips::I2cAddress address);

// The one line for what the bus check found ("Kabeltest: ..." for the cable
// test's findings, also inputs that follow late); empty for a bus check that
// passed with inputs that follow at once. wiring and driver as for
// lineCheckFinding.
QString lineCheckText(const LineCheck &check, const AdapterWiring &wiring, const QString &driver = {});

// A cell of an EEPROM: "0x1f", "0x01ff", "0x1ffff".
QString cellText(int at);
// The one line for EEPROM work that stopped in the middle: the line held
// low on the released bus after a read, what the chip did not acknowledge (an address byte with block bits named as it went
// on the bus), or that it stayed busy after a write, and where it stopped
// when that is past first.
QString memoryStopText(const chips::eeprom::Eeprom &chip, const chips::eeprom::MemoryOutcome &o, int first);
