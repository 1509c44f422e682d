"""The chips Brevatel's pages work with, on an SMBus, through the chip layer
the window and brevatel-i2c use. Errors as SMBus raises them."""

from typing import Callable, Optional, Sequence, Union

from . import SMBus

_Progress = Optional[Callable[[int, int], object]]

class LM75:
    """Temperature sensor (LM75 kind)."""
    def __init__(self, bus: SMBus, address: int = 0x48, *, force: bool = False) -> None: ...
    def temperature(self) -> float:
        """The temperature in degrees Celsius, in steps of 0.5."""

class PCF8591:
    """8-bit AD/DA converter (PCF8591 kind)."""
    def __init__(self, bus: SMBus, address: int = 0x48, *, force: bool = False) -> None: ...
    def read(self) -> list[int]:
        """The codes of the four inputs AIN0 to AIN3 (0 to 255, in steps of Uref / 256)."""
    def write(self, code: int) -> None:
        """Drives the analog output with Uref x code / 256."""

class PCF8574:
    """8-bit IO expander (PCF8574 kind)."""
    def __init__(self, bus: SMBus, address: int = 0x20, *, force: bool = False) -> None: ...
    def read(self) -> int:
        """Releases all pins (0xff) and reads them."""
    def write(self, value: int) -> None:
        """Sets the pins: a 0 bit drives its pin low."""

class PCF8576:
    """LCD segment driver (PCF8576) with the eight-character glass."""
    def __init__(self, bus: SMBus, address: int = 0x38, *, force: bool = False) -> None: ...
    def show(self, text: str) -> None:
        """Shows text right-aligned on the eight positions."""

class EEPROM:
    """Serial EEPROM of the 24C family, 24C01 to 24C1024 and 24LC1025.

    Its type cannot be detected without writing; writing with the wrong type is destructive
    (a 24C02 written as a 24C32 takes the second address byte as data)."""
    @property
    def size(self) -> int:
        """The bytes it holds."""
    @property
    def page(self) -> int:
        """The bytes one write may take at most."""
    @property
    def type(self) -> str: ...
    def __init__(self, bus: SMBus, address: int = 0x50, *, type: str = "24C02", page: int = 0) -> None: ...
    def read(self, offset: int = 0, length: Optional[int] = None, progress: _Progress = None) -> bytes:
        """length bytes (by default to the end) from offset on; progress(done, total) on the way."""
    def write(
        self, data: Union[bytes, bytearray, Sequence[int]], offset: int = 0, progress: _Progress = None
    ) -> None:
        """Writes data from offset on page by page, waiting out each write cycle (ETIMEDOUT when one never ends)."""
