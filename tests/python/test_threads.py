# The bus works without Python's global lock, one transaction at a time,
# and Ctrl-C ends a transfer with a stop.
import os
import signal
import sys
import threading

import pytest

from brevatel import SMBus
from brevatel.chips import EEPROM, LM75


@pytest.fixture
def short_turns():
    """Short turns between threads, so that the callbacks' waits for the global lock stay short."""
    interval = sys.getswitchinterval()
    sys.setswitchinterval(0.0002)
    yield
    sys.setswitchinterval(interval)


def test_other_threads_run_during_a_long_read(bus_file, short_turns):
    with SMBus(1) as bus:
        bus.read_byte(0x50)  # the bus check, out of the way
        counted = 0
        reading = threading.Event()
        done = threading.Event()

        def count():
            nonlocal counted
            reading.wait()
            while not done.is_set():
                counted += 1

        counter = threading.Thread(target=count)
        counter.start()
        eeprom = EEPROM(bus, 0x50)
        # The progress callback runs with the global lock held: it lets the
        # counter start only once the read is under way.
        contents = eeprom.read(progress=lambda done_, total: reading.set())
        at_end = counted
        done.set()
        counter.join()
    assert len(contents) == 256
    assert at_end > 1000


def test_two_threads_on_one_bus_take_turns(bus_file):
    with SMBus(1) as bus:
        results = []

        def temperatures():
            results.extend(LM75(bus, 0x4F).temperature() for _ in range(20))

        other = threading.Thread(target=temperatures)
        other.start()
        contents = EEPROM(bus, 0x50).read()
        other.join()
        assert results == [21.5] * 20
        assert contents[0x10:0x14] == bytes([3, 0xAA, 0xBB, 0xCC])
        # No transfer began inside another: every start follows a stop.
        events = [e for e in bus.simulation.transcript() if e in ("START", "STOP")]
        assert events == ["START", "STOP"] * (len(events) // 2)


def test_ctrl_c_ends_the_read_with_a_stop(tmp_path):
    # A read long enough that Ctrl-C comes in the middle of it.
    description = tmp_path / "large.bus"
    description.write_text("24C32 0xA0 fill=0x00\nLM75 0x9E temperature=21.5\n")
    with SMBus(simulate=description) as bus:
        begun = threading.Event()
        threading.Thread(target=lambda: (begun.wait(), os.kill(os.getpid(), signal.SIGINT))).start()
        with pytest.raises(KeyboardInterrupt):
            EEPROM(bus, 0x50, type="24c32").read(progress=lambda done, total: begun.set())
        transcript = bus.simulation.transcript()
        reads = [e for e in transcript if e.startswith("READ")]
        assert 16 <= len(reads) < 4096
        assert reads[-1].endswith("NACK") and transcript[-1] == "STOP"
        # The bus goes on working.
        assert LM75(bus, 0x4F).temperature() == 21.5


def test_an_exception_in_a_progress_callback_stops_the_work(bus_file):
    def refuse(done, total):
        raise RuntimeError("enough at %d of %d" % (done, total))

    with SMBus(1) as bus:
        with pytest.raises(RuntimeError, match="enough at 16 of 256"):
            EEPROM(bus, 0x50).read(progress=refuse)
        assert bus.simulation.transcript()[-1] == "STOP"


def test_a_callback_cannot_use_the_bus_its_work_holds(bus_file):
    with SMBus(1) as bus:
        with pytest.raises(RuntimeError, match="mitten in einer Übertragung"):
            EEPROM(bus, 0x50).read(progress=lambda done, total: bus.read_byte(0x20))
        assert bus.read_byte(0x20) == 0xF0
