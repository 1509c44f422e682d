"""Brevatel's I2C bus from Python: smbus2's SMBus and i2c_msg on the serial
adapter or the simulated one, and the chips Brevatel knows (brevatel.chips)."""

import os
from types import TracebackType
from typing import Callable, Iterable, Iterator, Optional, Sequence, Union

from . import chips as chips

_Path = Union[str, os.PathLike[str]]
_Bytes = Union[Sequence[int], bytes, bytearray, str]

class i2c_msg:
    """One message of i2c_rdwr: a write of its bytes or a read of len bytes."""

    addr: int
    """The 7-bit address."""
    flags: int
    """I2C_M_RD (1) for a read; no other flag is supported (EOPNOTSUPP)."""
    @property
    def len(self) -> int: ...
    @property
    def buf(self) -> bytes:
        """The bytes written, or read once i2c_rdwr has run."""
    @staticmethod
    def read(address: int, length: int) -> i2c_msg:
        """A read of length bytes from the 7-bit address; i2c_rdwr fills it."""
    @staticmethod
    def write(address: int, buf: _Bytes) -> i2c_msg:
        """A write of buf (a list of integers, bytes, or a str) to the 7-bit address."""
    def __len__(self) -> int: ...
    def __bytes__(self) -> bytes: ...
    def __iter__(self) -> Iterator[int]: ...

class Simulation:
    """The simulated adapter of SMBus(simulate=...): what its chips saw, recorded from the open on."""

    recording: bool
    """Whether the transcript and the chips' bytes grow; False for a long run."""
    adapter: str
    """direct, live, cached, frozen or cdc, as the bus description's adapter line; set between transfers."""
    def transcript(self) -> list[str]:
        """The bus events since the last clear, one a line: 'START', '0x90 W ACK', 'READ 0x19 NACK', 'STOP'."""
    def received(self, address: int) -> bytes:
        """The bytes the chip at the 7-bit address received since the last clear."""
    def clear(self) -> None:
        """Forgets the transcript and the bytes received."""

class SMBus:
    """An I2C bus on Brevatel's adapter, with smbus2's methods.

    SMBus(port="/dev/ttyUSB0"), SMBus(simulate=True) or SMBus(simulate="bus.txt") open that
    bus with the bus options of both programs (wiring=, trace=, log=, verbose= too); the
    adapter's wiring is the one wiring= gives, else the one stored in QUORAN.ini. SMBus(1) (any
    number or path) opens the bus that the environment variable BREVATEL_BUS names with bus
    options, such as BREVATEL_BUS=--simulate or BREVATEL_BUS='--port /dev/ttyUSB0'.

    Errors are OSError with the errno of a Linux I2C adapter: ENXIO address not acknowledged,
    EIO data byte not acknowledged, a dead bus, a failed line call or a chip that no longer
    answers its address after a read (its data do not count), ETIMEDOUT a wait for a
    lagging input past its bound, EBADMSG wrong PEC, EPROTO block count above 32, EOPNOTSUPP
    what the adapter cannot do, and the port's own (ENOENT, EBUSY, EACCES). Ctrl-C ends a
    transfer with a stop and raises KeyboardInterrupt.
    """

    force: bool
    pec: int
    """1: a PEC after each write, and the one read checked (EBADMSG)."""
    def __init__(
        self,
        bus: Union[int, str, None] = None,
        force: bool = False,
        *,
        port: Optional[_Path] = None,
        simulate: Union[bool, _Path, None] = None,
        wiring: Optional[str] = None,
        trace: Optional[_Path] = None,
        log: Optional[_Path] = None,
        verbose: bool = False,
    ) -> None: ...
    def open(self, bus: Union[int, str]) -> None:
        """Opens the bus: the one of the keyword arguments given to SMBus, else the one BREVATEL_BUS names."""
    def close(self) -> None:
        """Closes the port and stores the trace and the log."""
    def __enter__(self) -> SMBus: ...
    def __exit__(
        self,
        exc_type: Optional[type[BaseException]],
        exc_val: Optional[BaseException],
        exc_tb: Optional[TracebackType],
    ) -> None: ...
    def enable_pec(self, enable: bool = True) -> None: ...
    @property
    def simulation(self) -> Optional[Simulation]:
        """The simulated adapter, also after close, or None on a real port."""
    def write_quick(self, i2c_addr: int, force: Optional[bool] = None) -> None: ...
    def read_byte(self, i2c_addr: int, force: Optional[bool] = None) -> int: ...
    def write_byte(self, i2c_addr: int, value: int, force: Optional[bool] = None) -> None: ...
    def read_byte_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> int: ...
    def write_byte_data(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> None: ...
    def read_word_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> int:
        """Two bytes, the low byte first."""
    def write_word_data(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> None:
        """The low byte first."""
    def process_call(self, i2c_addr: int, register: int, value: int, force: Optional[bool] = None) -> int: ...
    def read_block_data(self, i2c_addr: int, register: int, force: Optional[bool] = None) -> list[int]:
        """The count byte first (at most 32, else EPROTO), then that many bytes."""
    def write_block_data(self, i2c_addr: int, register: int, data: _Bytes, force: Optional[bool] = None) -> None: ...
    def block_process_call(
        self, i2c_addr: int, register: int, data: _Bytes, force: Optional[bool] = None
    ) -> list[int]: ...
    def read_i2c_block_data(self, i2c_addr: int, register: int, length: int, force: Optional[bool] = None) -> list[int]:
        """length bytes (at most 32) after the register, without count byte or PEC."""
    def write_i2c_block_data(
        self, i2c_addr: int, register: int, data: _Bytes, force: Optional[bool] = None
    ) -> None: ...
    def i2c_rdwr(self, *i2c_msgs: i2c_msg) -> None:
        """The messages joined by repeated starts, one stop at the end; each read message is filled."""
    def trace(self, path: Optional[_Path] = None) -> None:
        """A waveform trace (VCD) of the bus from now on; None ends and stores the one begun before."""
    def transfer_log(self, callback: Optional[Callable[[str], object]] = None) -> None:
        """callback(line) with each transfer from now on: 'START / 0x90 W ACK / 0x40 ACK / STOP'.

        A transfer's line comes once the line operation after its stop settles it (the next
        transfer's, or the close)."""
