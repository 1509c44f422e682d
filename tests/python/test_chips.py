# The chip layer as Python objects, and the trace and the transfer log a
# script gets as the window does.
import pytest

from brevatel import SMBus
from brevatel.chips import EEPROM, LM75, PCF8574, PCF8576, PCF8591


def test_chips_send_what_the_pages_send(bus_file, i2c_tool):
    lines = []
    with SMBus(1) as bus:
        sim = bus.simulation
        bus.transfer_log(lines.append)
        assert LM75(bus, 0x4F).temperature() == 21.5
        assert PCF8591(bus, 0x48).read() == [128, 64, 0, 255]
        PCF8591(bus, 0x48).write(0x80)
        assert PCF8574(bus, 0x20).read() == 0xF0
        PCF8574(bus, 0x20).write(0x0F)
        PCF8576(bus, 0x38).show("12")
        assert sim.received(0x48) == bytes([0x44, 0x44, 0x80])
        assert sim.received(0x20) == bytes([0xFF, 0x0F])
        lcd = sim.received(0x38)
        assert lcd[:4] == bytes([0xE0, 0xC8, 0xF0, 0x00]) and len(lcd) == 4 + 18
        # "12" on the last two of the eight positions, no symbols.
        assert lcd[4:16] == bytes(12) and lcd[16:20].count(0) < 4 and lcd[20:] == bytes(2)
    # The frame as brevatel-i2c sends it, in its transfer log.
    assert lines[-1].split() == i2c_tool("--log", "-", "lcd", "-y", "0x38", "12")[-len(lines[-1].split()):]


def test_a_chip_kind_refuses_an_address_it_cannot_have_unless_forced(bus_file):
    with SMBus(1) as bus:
        sim = bus.simulation
        sim.clear()
        # An LM75's register pointer would drive the IO expander's pins low.
        with pytest.raises(ValueError, match="0x20 ist keine LM75-Adresse .*force=True"):
            LM75(bus, 0x20)
        with pytest.raises(ValueError, match="PCF8574-Adresse"):
            PCF8574(bus, 0x48)
        assert sim.received(0x20) == b""
        # Forced, it goes out as asked.
        LM75(bus, 0x20, force=True).temperature()
        assert sim.received(0x20) == bytes([0x00])


def test_eeprom_write_and_read_with_progress(bus_file, tmp_path):
    image = bytes(range(256))
    calls = []
    with SMBus(1) as bus:
        eeprom = EEPROM(bus, 0x50, type="24C02")
        eeprom.write(image, progress=lambda done, total: calls.append((done, total)))
        assert calls[-1] == (256, 256) and len(calls) == 32  # a page of 8 at a time
        assert eeprom.read() == image
        with pytest.raises(ValueError, match="inside the EEPROM"):
            eeprom.write(bytes(257))
    with pytest.raises(ValueError, match="unknown EEPROM type: 24c99 .known: 24C01, 24C02"):
        EEPROM(SMBus(1), 0x50, type="24c99")
    with pytest.raises(ValueError, match="a 24C16 cannot be at 0x51"):
        EEPROM(SMBus(1), 0x51, type="24c16")


def test_a_larger_eeprom_in_pages_from_an_offset(tmp_path, monkeypatch):
    bus_file = tmp_path / "big.bus"
    bus_file.write_text("24C256 0xA0 fill=0xFF write_cycle_ms=1\n")
    monkeypatch.setenv("BREVATEL_BUS", "--simulate=%s" % bus_file)
    with SMBus(1) as bus:
        eeprom = EEPROM(bus, 0x50, type="24c256")
        assert (eeprom.size, eeprom.page) == (32768, 64)
        bus.simulation.clear()
        eeprom.write(bytes(range(100)), offset=0xF6)
        # Two-byte word addresses, and no write across a 64-byte page.
        assert bus.simulation.received(0x50) == (bytes([0x00, 0xF6]) + bytes(range(10))
                                                 + bytes([0x01, 0x00]) + bytes(range(10, 74))
                                                 + bytes([0x01, 0x40]) + bytes(range(74, 100)))
        assert eeprom.read(0xF6, 100) == bytes(range(100))
        assert eeprom.read(0x7FFF) == b"\xff"


def test_trace_and_transfer_log(bus_file, tmp_path):
    lines = []
    trace = tmp_path / "run.vcd"
    with SMBus(1) as bus:
        bus.transfer_log(lines.append)
        bus.trace(trace)
        bus.write_byte_data(0x20, 0x01, 0x02)
        bus.trace(None)
        assert "$var wire 1" in trace.read_text()
        bus.read_byte(0x20)
    # The latch 0x02, P0 to P3 held low outside; the read counts once the
    # chip answers its address after it.
    assert lines[-3:] == ["START / 0x40 W ACK / 0x01 ACK / 0x02 ACK / STOP",
                          "START / 0x41 R ACK / READ 0x00 NACK / STOP",
                          "START / 0x40 W ACK / STOP"]
