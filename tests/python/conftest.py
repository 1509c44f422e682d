# The simulated bus the tests run on, named by BREVATEL_BUS as a script's
# user would name it; no test opens a port of the machine.
import os
import subprocess

import pytest


def crc8(data):
    """SMBus's PEC, written out here to check the module's."""
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = ((crc << 1) ^ 0x07) & 0xFF if crc & 0x80 else (crc << 1) & 0xFF
    return crc


# EEPROM cells (at 7-bit address 0x50) that answer the SMBus reads: a block
# of three at 0x10, a count of 33 at 0x14, a byte with its right PEC at 0x18
# and one with a wrong PEC at 0x1A, and a block of two at 0x22 for a block
# process call that writes 0x20 and 0x21.
BLOCK = [0xAA, 0xBB, 0xCC]
PEC_VALUE = 0x5A
EEPROM_CELLS = {
    0x10: [len(BLOCK)] + BLOCK,
    0x14: [33],
    0x18: [PEC_VALUE, crc8([0xA0, 0x18, 0xA1, PEC_VALUE])],
    0x1A: [PEC_VALUE, crc8([0xA0, 0x1A, 0xA1, PEC_VALUE]) ^ 1],
    0x22: [2, 0x11, 0x22],
}


def describe(tmp_path, extra=""):
    cells = [0] * 0x28
    for at, values in EEPROM_CELLS.items():
        cells[at:at + len(values)] = values
    data = ",".join("%02X" % b for b in cells)
    path = tmp_path / "bus.txt"
    path.write_text(
        "PCF8574 0x40 outside=0xF0\n"
        "PCF8591 0x90 uref=5 ain0=2.5 ain1=1.25 ain2=0 ain3=5\n"
        "PCF8576 0x70\n"
        "LM75 0x9E temperature=21.5\n"
        "24C02 0xA0 fill=0x00 data=0x00:%s write_cycle_ms=1\n%s" % (data, extra))
    return path


@pytest.fixture
def bus_file(tmp_path, monkeypatch):
    """The test bus, named by BREVATEL_BUS as SMBus(1) reads it."""
    path = describe(tmp_path)
    monkeypatch.setenv("BREVATEL_BUS", "--simulate=%s" % path)
    return path


@pytest.fixture
def faulty_bus(tmp_path, monkeypatch):
    """Names the test bus with one more line (a fault) in BREVATEL_BUS."""
    def make(line):
        path = describe(tmp_path, line + "\n")
        monkeypatch.setenv("BREVATEL_BUS", "--simulate=%s" % path)
        return path
    return make


@pytest.fixture
def i2c_tool(bus_file):
    """brevatel-i2c's standard output for these arguments on the same bus, word by word."""
    def run(*args):
        done = subprocess.run([os.environ["BREVATEL_I2C"], "--simulate=%s" % bus_file] + list(args),
                              capture_output=True, text=True, check=True)
        return done.stdout.split()
    return run
