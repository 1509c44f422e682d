// brevatel.chips: the chips Brevatel's pages work with, as Python objects
// on an SMBus, through the chip layer the window and brevatel-i2c use.

#include "python/smbus.h"

#include "chips/eeprom.h"
#include "cli/outcometext.h"
#include "chips/lm75.h"
#include "chips/pcf8574.h"
#include "chips/pcf8576.h"
#include "chips/pcf8591.h"

#include <pybind11/stl.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <optional>
#include <span>
#include <string>

namespace {

// A chip at a 7-bit address of an SMBus, which it keeps open.
struct Chip {
    Chip(py::object bus, int address) : bus(std::move(bus)), address(address7(address))
    {
        // The parameter bus hides the member and has been moved from, so the test must name
        // this->bus. It runs before a derived constructor's own checks, and open_bus() relies on
        // it for its cast.
        if (!py::isinstance<SMBus>(this->bus))
            throw py::type_error("bus must be a brevatel.SMBus");
    }
    // As brevatel-i2c's chip commands do: a chip kind's transaction sent to
    // an address that kind cannot be strapped to would write a register
    // pointer or a control byte into whatever answers there.
    void guard(bool force, const char *kind, std::span<const chips::AddressRange> ranges) const
    {
        // The test goes by address alone and asks the chip nothing: LM75 and PCF8591 both default
        // to 0x48, so it cannot tell one from the other there.
        if (!force && !chips::anyHolds(ranges, address))
            throw py::value_error((notKindAddressText(address, kind, ranges) + QStringLiteral("; force=True erzwingt sie"))
                                      .toStdString());
    }
    PyBus &open_bus() { return this->bus.cast<SMBus &>().open_bus(); }
    uint8_t addressByte() const { return address.writeByte(); }

    template <class Work>
    chips::Outcome run(Work &&work, const std::vector<uint8_t> &written = {})
    {
        // written is used for the check below only; work sends its own bytes, so callers must keep
        // the two in step.
        PyBus &b = open_bus();
        const chips::Outcome outcome = b.run([&](I2CBus &i2c) { return work(i2c); });
        b.check(outcome, address, written);
        return outcome;
    }
    // A read, whose data count only while the chip answers after it.
    template <class Work>
    chips::Outcome reading(Work &&work, const std::vector<uint8_t> &written = {})
    {
        PyBus &b = open_bus();
        bool answers = true;
        const chips::Outcome outcome = b.runRead(address, answers, [&](I2CBus &i2c) { return work(i2c); });
        b.check(outcome, address, written);
        // Checked second, so a failed transfer is reported ahead of a missing answer. Callers
        // index the returned bytes without testing ok(), so both checks have to raise rather than
        // return on failure.
        PyBus::checkAnswered(answers, address);
        return outcome;
    }

    py::object bus;
    chips::I2cAddress address;
};

struct Lm75 : Chip {
    Lm75(py::object bus, int address, bool force) : Chip(std::move(bus), address)
    {
        guard(force, "LM75", chips::kLm75Addresses);
    }
    double temperature()
    {
        const auto o = reading([&](I2CBus &i2c) { return chips::lm75::readRegister(i2c, addressByte(), chips::lm75::kTemperature); },
                           {chips::lm75::kTemperature});
        return chips::lm75::toDegrees(o.bytes[0], o.bytes[1]);
    }
};

// The control byte the ADDA page sends.
constexpr uint8_t converterControl()
{
    return chips::pcf8591::kPageControl;
}

struct Pcf8591 : Chip {
    Pcf8591(py::object bus, int address, bool force) : Chip(std::move(bus), address)
    {
        guard(force, "PCF8591", chips::kPcf8591Addresses);
    }
    void write(int code)
    {
        // Tested before the narrowing to uint8_t, which would turn 256 into 0 and -1 into 255.
        if (code < 0 || code > 255)
            throw py::value_error("code must be 0 to 255");
        const std::vector<uint8_t> sent{converterControl(), uint8_t(code)};
        run([&](I2CBus &i2c) { return chips::pcf8591::writeControl(i2c, addressByte(), sent[0], sent[1]); }, sent);
    }
};

struct Pcf8574 : Chip {
    Pcf8574(py::object bus, int address, bool force) : Chip(std::move(bus), address)
    {
        guard(force, "PCF8574", chips::kPcf8574Addresses);
    }
    // Not a passive read: all pins are released first, because a PCF8574 pin serves as an input
    // only while its latch bit is 1. Pins that an earlier write() pulled low are let go, the lower
    // four after write(0xf0).
    int read()
    {
        const auto o = reading([&](I2CBus &i2c) { return chips::pcf8574::readPort(i2c, addressByte()); }, {chips::pcf8574::kAllPinsReleased});
        return o.bytes[0];
    }
    void write(int value)
    {
        if (value < 0 || value > 255)
            throw py::value_error("value must be 0 to 255");
        run([&](I2CBus &i2c) { return chips::pcf8574::writePort(i2c, addressByte(), uint8_t(value)); }, {uint8_t(value)});
    }
};

struct Pcf8576 : Chip {
    Pcf8576(py::object bus, int address, bool force) : Chip(std::move(bus), address)
    {
        guard(force, "PCF8576", chips::kPcf8576Addresses);
    }
    void show(const std::u32string &text)
    {
        namespace lcd = chips::pcf8576;
        Fill_Segment_Table();
        // Empty when a character cannot be shown; the text is then refused before anything is
        // sent.
        const auto pairs = lcd::textSegments(text);
        if (!pairs)
            throw py::value_error("the display cannot show a character of this text");
        const auto &commands = lcd::kOpeningCommands;
        const auto display = lcd::displayBytes(*pairs, 0, 0);
        run([&](I2CBus &i2c) { return lcd::sendFrame(i2c, addressByte(), commands, display); },
            std::vector<uint8_t>(commands.begin(), commands.end()));
    }
};

// The type of this name, in any case; ValueError naming the family else.
const chips::EepromType &eepromType(const std::string &name)
{
    // Eeprom keeps a pointer to the entry returned, so this has to refer to a lasting table entry,
    // never to a copy.
    if (const chips::EepromType *type = chips::findEepromType(name))
        return *type;
    std::string known;
    for (const chips::EepromType &t : chips::kEepromTypes)
        known += std::string(known.empty() ? "" : ", ") + t.name;
    throw py::value_error("unknown EEPROM type: " + name + " (known: " + known + ")");
}

// Memory work yields a MemoryOutcome, not an Outcome, so read() and write() here go to PyBus
// themselves and use this struct's check() instead of run() and reading(). There is no force
// argument: an address the type cannot have is refused.
struct Eeprom : Chip {
    Eeprom(py::object bus, int address, const std::string &type, int page)
        : Chip(std::move(bus), address), chip{&eepromType(type), addressByte(), page}
    {
        // chip.address is the write byte, the 7-bit address shifted left, while the message gives
        // the 7-bit form: 0x50 is tested as 0xa0.
        if (!chip.type->takesAddressByte(chip.address))
            throw py::value_error(QStringLiteral("a %1 cannot be at %2: its pins do not allow it")
                                      .arg(QLatin1String(chip.type->name))
                                      .arg(hex2(this->address.value()))
                                      .toStdString());
        if (page != 0 && !chips::eeprom::pageFits(page, *chip.type))
            throw py::value_error("page must be a power of two from 1 to " +
                                  std::to_string(chips::eeprom::largestPage(*chip.type)) + " (0: the type's page)");
    }

    // offset and length inside the chip, or ValueError.
    int lengthOf(int offset, std::optional<int> length) const
    {
        // Without a length the rest of the chip is taken: in a 256-byte chip offset 250 gives 6,
        // and an explicit 7 is refused. n is compared with the room left instead of being added to
        // offset, so a huge length cannot overflow the sum. A length of 0 is an error too.
        const int n = length.value_or(chip.size() - offset);
        if (offset < 0 || offset >= chip.size() || n < 1 || n > chip.size() - offset)
            throw py::value_error("offset and length must lie inside the EEPROM (" + std::to_string(chip.size()) +
                                  " bytes)");
        return n;
    }

    // Raises what work that stopped in the middle found: Ctrl-C, an address
    // (ENXIO) or a data byte (EIO) not acknowledged, a line held low after a
    // read (EIO), a write cycle that never ended (ETIMEDOUT).
    void check(PyBus &b, const chips::eeprom::MemoryOutcome &o, int first) const
    {
        if (o.ok())
            return;
        // An interrupt is left to PyBus, which has to raise for it; returning would go on to the
        // errno choice below.
        if (o.outcome.interrupted)
            b.check(o.outcome, address);
        // stillBusy comes first: an EEPROM inside its write cycle does not acknowledge its
        // address, so testing the address first could report a busy chip as absent.
        const int error = o.stillBusy                                                     ? ETIMEDOUT
                          : o.outcome.heldLine || o.outcome.nack == chips::Nack::Data ? EIO
                                                                                        : ENXIO;
        raiseOSError(error, memoryStopText(chip, o, first));
    }

    py::bytes read(int offset, std::optional<int> length, const py::object &progress)
    {
        const int n = lengthOf(offset, length);
        PyBus &b = open_bus();
        const chips::Progress counts = b.callback(progress);
        bool answers = true;
        const chips::eeprom::MemoryOutcome o =
            b.runRead(address, answers, [&](I2CBus &i2c) { return chips::eeprom::read(i2c, chip, offset, n, counts); });
        // Raises for a read that stopped part way, so the caller gets no partial data.
        check(b, o, offset);
        PyBus::checkAnswered(answers, address);
        return py::bytes(reinterpret_cast<const char *>(o.outcome.bytes.data()), o.outcome.bytes.size());
    }

    void write(const py::handle &data, int offset, const py::object &progress)
    {
        const std::vector<uint8_t> bytes = bytesOf(data, "data");
        // Empty data ends here, ahead of the range test, so it succeeds at any offset; lengthOf()
        // would refuse a length of 0.
        if (bytes.empty())
            return;
        // Called for its exception only. The size is capped before the cast to int, since 2^32 + 1
        // bytes would narrow to 1 and pass; INT_MAX is more than the chip holds and is refused.
        lengthOf(offset, int(std::min(bytes.size(), size_t(INT_MAX))));
        // The image is indexed by chip address, so offset default elements go ahead of the data:
        // offset 16 with 3 bytes makes 19 elements, the data at 16 to 18. lengthOf() must come
        // first, as a negative offset would turn into a huge size here.
        chips::eeprom::Image image(static_cast<size_t>(offset));
        image.insert(image.end(), bytes.begin(), bytes.end());
        PyBus &b = open_bus();
        const chips::Progress counts = b.callback(progress);
        const chips::eeprom::MemoryOutcome o =
            b.run([&](I2CBus &i2c) { return chips::eeprom::writeImage(i2c, chip, image, counts); });
        check(b, o, offset);
    }

    chips::eeprom::Eeprom chip;
};

} // namespace

// py::kw_only() makes what follows it named-only, so LM75(bus, 0x48, True) is a TypeError and the
// address check cannot be switched off by a stray positional argument.
void bindChips(py::module_ &module)
{
    py::module_ m = module.def_submodule("chips", "The chips Brevatel's pages work with, on an SMBus.");

    py::class_<Lm75>(m, "LM75", "Temperature sensor (LM75 kind).")
        .def(py::init<py::object, int, bool>(), py::arg("bus"), py::arg("address") = 0x48, py::kw_only(), py::arg("force") = false)
        .def("temperature", &Lm75::temperature, "The temperature in degrees Celsius, in steps of 0.5.");

    py::class_<Pcf8591>(m, "PCF8591", "8-bit AD/DA converter (PCF8591 kind).")
        .def(py::init<py::object, int, bool>(), py::arg("bus"), py::arg("address") = 0x48, py::kw_only(), py::arg("force") = false)
        .def("read", [](Pcf8591 &chip) {
            const std::vector<uint8_t> control{converterControl()};
            // The control write and the read run as one piece of work, so the answer test after it
            // covers both. If the write fails, its outcome is returned and the inputs are not
            // read.
            const chips::Outcome o = chip.reading([&](I2CBus &i2c) {
                chips::Outcome w = chips::writeTransfer(i2c, chip.addressByte(), control);
                return w.ok() ? chips::pcf8591::readInputs(i2c, chip.addressByte()) : w;
            }, control);
            return std::vector<int>(o.bytes.begin(), o.bytes.end());
        }, "The codes of the four inputs AIN0 to AIN3 (0 to 255, in steps of Uref / 256).")
        .def("write", &Pcf8591::write, py::arg("code"), "Drives the analog output with Uref x code / 256.");

    py::class_<Pcf8574>(m, "PCF8574", "8-bit IO expander (PCF8574 kind).")
        .def(py::init<py::object, int, bool>(), py::arg("bus"), py::arg("address") = 0x20, py::kw_only(), py::arg("force") = false)
        .def("read", &Pcf8574::read, "Releases all pins (0xff) and reads them.")
        .def("write", &Pcf8574::write, py::arg("value"), "Sets the pins: a 0 bit drives its pin low.");

    py::class_<Pcf8576>(m, "PCF8576", "LCD segment driver (PCF8576) with the eight-character glass.")
        .def(py::init<py::object, int, bool>(), py::arg("bus"), py::arg("address") = 0x38, py::kw_only(), py::arg("force") = false)
        .def("show", &Pcf8576::show, py::arg("text"), "Shows text right-aligned on the eight positions.");

    // length=None arrives as an empty std::optional through pybind11/stl.h, and read() turns it
    // into the rest of the chip. The page property gives pageSize(), not the constructor's
    // argument, which may be 0.
    py::class_<Eeprom>(m, "EEPROM",
                       "Serial EEPROM of the 24C family, 24C01 to 24C1024 and 24LC1025. Its type cannot be detected "
                       "without writing; writing with the wrong type is destructive (a 24C02 written as a 24C32 "
                       "takes the second address byte as data).")
        .def(py::init<py::object, int, const std::string &, int>(), py::arg("bus"), py::arg("address") = 0x50,
             py::kw_only(), py::arg("type") = chips::kDefaultEepromType.name, py::arg("page") = 0)
        .def_property_readonly("size", [](const Eeprom &e) { return e.chip.size(); }, "The bytes it holds.")
        .def_property_readonly("page", [](const Eeprom &e) { return e.chip.pageSize(); },
                               "The bytes one write may take at most.")
        .def_property_readonly("type", [](const Eeprom &e) { return e.chip.type->name; })
        .def("read", &Eeprom::read, py::arg("offset") = 0, py::arg("length") = py::none(),
             py::arg("progress") = py::none(),
             "length bytes (by default to the end) from offset on; progress(done, total) is called on the way.")
        .def("write", &Eeprom::write, py::arg("data"), py::arg("offset") = 0, py::arg("progress") = py::none(),
             "Writes data from offset on page by page, waiting out each write cycle; progress(done, total) is "
             "called after each write.");
}
