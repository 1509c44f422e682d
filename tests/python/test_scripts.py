# Scripts written for smbus2, run with only their import changed: the
# values they get are brevatel-i2c's, and the simulated chips receive the
# bytes they send.
import textwrap

SENSORS = textwrap.dedent("""
    from smbus2 import SMBus

    with SMBus(1) as bus:
        raw = bus.read_word_data(0x4F, 0)
        temperature = ((raw & 0xFF) << 8 | raw >> 8) / 256   # the LM75 sends its MSB first
        bus.write_byte(0x48, 0x44)                             # PCF8591: four inputs, auto-increment
        bus.read_byte(0x48)                                    # the stale conversion
        codes = [bus.read_byte(0x48) for _ in range(4)]
        pins = bus.read_byte(0x20)
        bus.write_byte_data(0x20, 0x0F, 0xF0)
""")

EEPROM = textwrap.dedent("""
    from smbus2 import SMBus, i2c_msg
    import time

    bus = SMBus(1)
    bus.write_i2c_block_data(0x50, 0x40, [1, 2, 3, 4])
    time.sleep(0.005)                                          # the write cycle
    write = i2c_msg.write(0x50, [0x40])
    read = i2c_msg.read(0x50, 4)
    bus.i2c_rdwr(write, read)
    back = list(read)
    block = bus.read_i2c_block_data(0x50, 0x10, 4)
    smbus_block = bus.read_block_data(0x50, 0x10)
    bus.close()
""")


def run_script(source):
    names = {}
    exec(compile(source.replace("from smbus2 import", "from brevatel import"), "script", "exec"), names)
    return names


def test_sensor_script_reads_what_brevatel_i2c_reads(bus_file, i2c_tool):
    names = run_script(SENSORS)
    assert names["temperature"] == float(i2c_tool("temp", "0x4f")[0]) == 21.5
    assert names["raw"] == 0x8015  # 0x15 0x80 on the bus, low byte first
    assert names["codes"] == [int(c) for c in i2c_tool("adc", "0x48")] == [128, 64, 0, 255]
    assert names["pins"] == 0xF0
    sim = names["bus"].simulation
    assert sim.received(0x48) == bytes([0x44])
    assert sim.received(0x20) == bytes([0x0F, 0xF0])
    assert sim.received(0x4F) == bytes([0x00])


def test_eeprom_script_writes_and_reads_back(bus_file, i2c_tool):
    names = run_script(EEPROM)
    assert names["back"] == [1, 2, 3, 4]
    assert names["block"] == [int(b, 16) for b in i2c_tool("transfer", "-y", "w1@0x50", "0x10", "r4")] == [3, 0xAA, 0xBB, 0xCC]
    assert names["smbus_block"] == [0xAA, 0xBB, 0xCC]
    sim = names["bus"].simulation
    assert sim.received(0x50) == bytes([0x40, 1, 2, 3, 4, 0x40, 0x10, 0x10])
    # The combined transfer: one start, a repeated start, one stop.
    transcript = sim.transcript()
    i = transcript.index("0x40 ACK", transcript.index("0x01 ACK"))
    assert transcript[i - 2:i + 7] == ["START", "0xA0 W ACK", "0x40 ACK", "RESTART", "0xA1 R ACK",
                                       "READ 0x01 ACK", "READ 0x02 ACK", "READ 0x03 ACK", "READ 0x04 NACK"]
