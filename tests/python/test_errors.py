# Every failure is the OSError a Linux I2C adapter gives, with the errno
# smbus2 scripts test for and Brevatel's message.
import errno
import os
import pty

import pytest

import brevatel
from brevatel import SMBus, i2c_msg


@pytest.mark.parametrize("fault, call, code, words", [
    ("", lambda bus: bus.read_byte(0x11), errno.ENXIO, "0x11 antwortet nicht"),
    ("fault vanish 0x40 after=1", lambda bus: bus.write_byte_data(0x20, 1, 2), errno.EIO, "Datenbyte 1"),
    ("fault sda-stuck-low", lambda bus: bus.read_byte(0x20), errno.EIO, "Kabeltest: SDA"),
    # A chip that vanished in the middle reads as 0xFF: its data do not count.
    ("fault vanish 0x9E after=3", lambda bus: brevatel.chips.LM75(bus, 0x4F).temperature(), errno.EIO,
     "nach dem Lesen nicht mehr"),
    ("fault vanish 0xA0 after=4", lambda bus: bus.read_i2c_block_data(0x50, 0, 8), errno.EIO,
     "nach dem Lesen nicht mehr"),
    ("fault unplug after=200", lambda bus: brevatel.chips.EEPROM(bus).read(), errno.EIO, "TIOCM"),
    ("", lambda bus: setattr(bus, "pec", 1) or bus.read_byte_data(0x50, 0x1A), errno.EBADMSG, "PEC"),
    ("", lambda bus: bus.read_block_data(0x50, 0x14), errno.EPROTO, "Blocklänge"),
    ("", lambda bus: bus.read_byte(0x150), errno.EOPNOTSUPP, "10-Bit"),
    ("", lambda bus: bus.i2c_rdwr(_ten_bit(i2c_msg.write(0x50, [0]))), errno.EOPNOTSUPP, "Flags"),
])
def test_each_failure_has_its_errno(faulty_bus, fault, call, code, words):
    faulty_bus(fault)
    with SMBus(1) as bus:
        with pytest.raises(OSError) as raised:
            call(bus)
    assert raised.value.errno == code
    assert words in raised.value.strerror


def _ten_bit(msg):
    msg.flags = 0x0010  # I2C_M_TEN
    return msg


def test_a_right_pec_is_checked_and_dropped(bus_file):
    with SMBus(1) as bus:
        bus.pec = 1
        assert bus.read_byte_data(0x50, 0x18) == 0x5A


def test_without_brevatel_bus_nothing_opens(monkeypatch):
    monkeypatch.delenv("BREVATEL_BUS", raising=False)
    with pytest.raises(FileNotFoundError) as raised:
        SMBus(1)
    assert "BREVATEL_BUS" in raised.value.strerror and "simulate=" in raised.value.strerror


def test_the_port_errors_come_as_they_are(tmp_path):
    with pytest.raises(OSError) as missing:
        SMBus(port=str(tmp_path / "ttyUSB9"))
    assert missing.value.errno == errno.ENOENT
    assert missing.value.filename == str(tmp_path / "ttyUSB9")
    # A pseudo-terminal stands in for a port that another bus holds.
    master, slave = pty.openpty()
    try:
        with SMBus(port=os.ttyname(slave)) as bus:
            with pytest.raises(OSError) as busy:
                SMBus(port=os.ttyname(slave))
        assert busy.value.errno == errno.EBUSY
        # The with block closed the port: it opens again, and the closed bus
        # does nothing more.
        SMBus(port=os.ttyname(slave)).close()
        with pytest.raises(OSError) as closed:
            bus.read_byte(0x20)
        assert closed.value.errno == errno.EBADF
    finally:
        os.close(master)
        os.close(slave)


def test_bad_arguments_are_refused_before_the_bus(bus_file, monkeypatch):
    with SMBus(1) as bus:
        for call in (lambda: bus.write_i2c_block_data(0x50, 0, [0] * 33),
                     lambda: bus.write_byte_data(0x20, 0, 256),
                     lambda: bus.read_i2c_block_data(0x50, 0, 33)):
            with pytest.raises(ValueError):
                call()
        # Wrong types and integers of any size are Python's own errors,
        # never a C++ cast error.
        for call, error in ((lambda: bus.write_i2c_block_data(0x50, 0, [2 ** 70]), ValueError),
                            (lambda: brevatel.chips.EEPROM(bus).write([-2 ** 70]), ValueError),
                            (lambda: brevatel.chips.EEPROM(bus).read(length="8"), TypeError),
                            (lambda: brevatel.chips.EEPROM(bus).read(length=2 ** 70), TypeError),
                            (lambda: brevatel.chips.LM75("bus", 0x4F), TypeError),
                            # A page cut otherwise would cross the chip's pages.
                            (lambda: brevatel.chips.EEPROM(bus, page=24), ValueError),
                            (lambda: brevatel.chips.EEPROM(bus, page=512), ValueError)):
            with pytest.raises(error):
                call()
        assert bus.simulation.transcript() == []
    monkeypatch.setenv("BREVATEL_BUS", "--simulate --frobnicate")
    with pytest.raises(ValueError, match="BREVATEL_BUS: unbekannte Option: --frobnicate"):
        SMBus(1)


def test_the_wiring_option_wires_the_adapter(tmp_path):
    inverting = tmp_path / "inverting.bus"
    inverting.write_text("adapter wiring invert=dtr\nLM75 0x9E temperature=21.5\n")
    with SMBus(simulate=inverting) as bus:
        with pytest.raises(OSError) as raised:
            bus.read_byte(0x4F)
        assert raised.value.errno == errno.EIO and "Kabeltest" in raised.value.strerror
    with SMBus(simulate=inverting, wiring="invert=dtr") as bus:
        assert bus.read_byte_data(0x4F, 0) == 0x15


def test_a_converter_that_stops_reporting_times_out(tmp_path):
    lagging = tmp_path / "cached.bus"
    lagging.write_text("adapter cached\nlag 0.2ms\nLM75 0x9E temperature=21.5\n")
    with SMBus(simulate=lagging) as bus:
        assert bus.read_byte_data(0x4F, 0) == 0x15
        bus.simulation.adapter = "frozen"
        with pytest.raises(OSError) as raised:
            bus.read_byte_data(0x4F, 0)
    assert raised.value.errno == errno.ETIMEDOUT
    assert "abgebrochen" in raised.value.strerror
