# What each of smbus2's transfers puts on the bus, in the simulated
# chips' transcript.
import errno

import pytest

from brevatel import SMBus
from conftest import crc8


def bus_events(call, pec=False):
    with SMBus(1) as bus:
        bus.read_byte(0x20)  # the bus check, out of the way
        bus.pec = int(pec)
        bus.simulation.clear()
        try:
            value = call(bus)
        except OSError as e:
            value = e.errno
        return value, " / ".join(bus.simulation.transcript())


# After a read that went through, the probe that shows the chip still
# answers (a vanished chip reads as 0xFF), as brevatel-i2c makes it.
EEPROM_PROBE = " / START / 0xA0 W ACK / STOP"


@pytest.mark.parametrize("call, value, events", [
    (lambda b: b.write_quick(0x20), None, "START / 0x40 W ACK / STOP"),
    (lambda b: b.read_byte(0x20), 0xF0, "START / 0x41 R ACK / READ 0xF0 NACK / STOP / START / 0x40 W ACK / STOP"),
    (lambda b: b.write_word_data(0x50, 0x30, 0x1234), None,
     "START / 0xA0 W ACK / 0x30 ACK / 0x34 ACK / 0x12 ACK / STOP"),
    (lambda b: b.read_word_data(0x50, 0x10), 0xAA03,
     "START / 0xA0 W ACK / 0x10 ACK / RESTART / 0xA1 R ACK / READ 0x03 ACK / READ 0xAA NACK / STOP" + EEPROM_PROBE),
    (lambda b: b.write_block_data(0x50, 0x30, [7, 8]), None,
     "START / 0xA0 W ACK / 0x30 ACK / 0x02 ACK / 0x07 ACK / 0x08 ACK / STOP"),
    (lambda b: b.read_block_data(0x50, 0x10), [0xAA, 0xBB, 0xCC],
     "START / 0xA0 W ACK / 0x10 ACK / RESTART / 0xA1 R ACK / READ 0x03 ACK / READ 0xAA ACK / READ 0xBB ACK"
     " / READ 0xCC NACK / STOP" + EEPROM_PROBE),
    # A count above 32 is not acknowledged: the read ends there.
    (lambda b: b.read_block_data(0x50, 0x14), errno.EPROTO,
     "START / 0xA0 W ACK / 0x14 ACK / RESTART / 0xA1 R ACK / READ 0x21 NACK / STOP"),
    (lambda b: b.read_block_data(0x50, 0x0F), [],
     "START / 0xA0 W ACK / 0x0F ACK / RESTART / 0xA1 R ACK / READ 0x00 NACK / STOP" + EEPROM_PROBE),
    (lambda b: b.read_i2c_block_data(0x50, 0x11, 2), [0xAA, 0xBB],
     "START / 0xA0 W ACK / 0x11 ACK / RESTART / 0xA1 R ACK / READ 0xAA ACK / READ 0xBB NACK / STOP" + EEPROM_PROBE),
])
def test_each_transfer_on_the_bus(bus_file, call, value, events):
    assert bus_events(call) == (value, events)


def test_process_calls_write_then_read_after_a_repeated_start(bus_file):
    value, events = bus_events(lambda b: b.process_call(0x50, 0x0E, 0x0201))
    assert events.startswith("START / 0xA0 W ACK / 0x0E ACK / 0x01 ACK / 0x02 ACK / RESTART / 0xA1 R ACK / READ ")
    assert events.count("READ") == 2 and 0 <= value <= 0xFFFF
    block, events = bus_events(lambda b: b.block_process_call(0x50, 0x20, [0x99]))
    # The count byte and 0x99 go to the EEPROM's counter 0x20 and 0x21, which
    # then stands at the block of 0x22.
    assert events == ("START / 0xA0 W ACK / 0x20 ACK / 0x01 ACK / 0x99 ACK / RESTART / 0xA1 R ACK / READ 0x02 ACK"
                      " / READ 0x11 ACK / READ 0x22 NACK / STOP" + EEPROM_PROBE)
    assert block == [0x11, 0x22]


def test_pec_follows_a_write_and_is_read_after_a_read(bus_file):
    _, events = bus_events(lambda b: b.write_byte_data(0x50, 0x30, 0x44), pec=True)
    assert events == "START / 0xA0 W ACK / 0x30 ACK / 0x44 ACK / 0x%02X ACK / STOP" % crc8([0xA0, 0x30, 0x44])
    value, events = bus_events(lambda b: b.read_byte_data(0x50, 0x18), pec=True)
    assert value == 0x5A and events.endswith("READ 0x5A ACK / READ 0x%02X NACK / STOP" % crc8([0xA0, 0x18, 0xA1, 0x5A])
                                        + EEPROM_PROBE)
    # No PEC on a quick command or an I2C block transfer, as on Linux.
    assert bus_events(lambda b: b.write_quick(0x20), pec=True)[1] == "START / 0x40 W ACK / STOP"
    assert bus_events(lambda b: b.read_i2c_block_data(0x50, 0x18, 1), pec=True)[1].count("READ") == 1
