// brevatel.chips: the chips Brevatel's pages work with, as Python objects
// on an SMBus, through the chip layer the window and brevatel-i2c use.

#include "python/smbus.h"

#include "chips/eeprom24c02.h"
#include "chips/lm75.h"
#include "chips/pcf8574.h"
#include "chips/pcf8576.h"
#include "chips/pcf8591.h"

#include <pybind11/stl.h>

#include <QString>
#include <string>

namespace {

// A chip at a 7-bit address of an SMBus, which it keeps open.
struct Chip {
    Chip(py::object bus, int address) : bus(std::move(bus)), address(address7(address)) {}
    PyBus &open_bus() { return this->bus.cast<SMBus &>().open_bus(); }
    uint8_t addressByte() const { return uint8_t(address << 1); }

    template <class Work>
    chips::Outcome run(Work &&work, const std::vector<uint8_t> &written = {})
    {
        PyBus &b = open_bus();
        const chips::Outcome outcome = b.run([&](I2CBus &) { return work(); });
        b.check(outcome, address, written);
        return outcome;
    }

    py::object bus;
    uint8_t address;
};

struct Lm75 : Chip {
    using Chip::Chip;
    double temperature()
    {
        const auto o = run([&] { return chips::lm75::readRegister(addressByte(), chips::lm75::kTemperature); },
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
    using Chip::Chip;
    void write(int code)
    {
        if (code < 0 || code > 255)
            throw py::value_error("code must be 0 to 255");
        const std::vector<uint8_t> sent{converterControl(), uint8_t(code)};
        run([&] { return chips::pcf8591::writeControl(addressByte(), sent[0], sent[1]); }, sent);
    }
};

struct Pcf8574 : Chip {
    using Chip::Chip;
    int read()
    {
        const auto o = run([&] { return chips::pcf8574::readPort(addressByte()); }, {chips::pcf8574::kAllPinsReleased});
        return o.bytes[0];
    }
    void write(int value)
    {
        if (value < 0 || value > 255)
            throw py::value_error("value must be 0 to 255");
        run([&] { return chips::pcf8574::writePort(addressByte(), uint8_t(value)); }, {uint8_t(value)});
    }
};

struct Pcf8576 : Chip {
    using Chip::Chip;
    void show(const std::u32string &text)
    {
        namespace lcd = chips::pcf8576;
        Fill_Segment_Table();
        const auto pairs = lcd::textSegments(text);
        if (!pairs)
            throw py::value_error("the display cannot show a character of this text");
        const auto &commands = lcd::kOpeningCommands;
        const auto display = lcd::displayBytes(*pairs, 0, 0);
        run([&] { return lcd::sendFrame(addressByte(), commands, display); },
            std::vector<uint8_t>(commands.begin(), commands.end()));
    }
};

// The EEPROM types the chip layer reads and writes.
int eepromSize(const std::string &type)
{
    if (QString::fromStdString(type).compare(QLatin1String("24c02"), Qt::CaseInsensitive) == 0)
        return chips::eeprom24c02::kSize;
    throw py::value_error("unknown EEPROM type: " + type + " (known: 24c02)");
}

struct Eeprom : Chip {
    Eeprom(py::object bus, int address, const std::string &type) : Chip(std::move(bus), address), size(eepromSize(type)) {}

    py::bytes read(const py::object &progress)
    {
        PyBus &b = open_bus();
        const chips::Progress counts = b.callback(progress);
        const chips::Outcome o = b.run([&](I2CBus &) { return chips::eeprom24c02::readMemory(addressByte(), size, counts); });
        b.check(o, address, {chips::eeprom24c02::kFirstWordAddress});
        return py::bytes(reinterpret_cast<const char *>(o.bytes.data()), o.bytes.size());
    }

    void write(const py::handle &data, const py::object &progress)
    {
        const std::vector<uint8_t> bytes = bytesOf(data, "data");
        if (bytes.size() > size_t(size))
            throw py::value_error("data is larger than the EEPROM (" + std::to_string(size) + " bytes)");
        chips::eeprom24c02::Image image(bytes.begin(), bytes.end());
        PyBus &b = open_bus();
        const chips::Progress counts = b.callback(progress);
        const chips::eeprom24c02::ImageOutcome o =
            b.run([&](I2CBus &) { return chips::eeprom24c02::writeImage(addressByte(), image, counts); });
        b.check(o.outcome, address, o.written);
        if (o.stillBusy)
            raiseOSError(ETIMEDOUT, QStringLiteral("0x%1: das EEPROM antwortet nach dem Schreiben nicht wieder")
                                        .arg(address, 2, 16, QLatin1Char('0')));
    }

    int size;
};

} // namespace

void bindChips(py::module_ &module)
{
    py::module_ m = module.def_submodule("chips", "The chips Brevatel's pages work with, on an SMBus.");

    py::class_<Lm75>(m, "LM75", "Temperature sensor (LM75 kind).")
        .def(py::init<py::object, int>(), py::arg("bus"), py::arg("address") = 0x48)
        .def("temperature", &Lm75::temperature, "The temperature in degrees Celsius, in steps of 0.5.");

    py::class_<Pcf8591>(m, "PCF8591", "8-bit AD/DA converter (PCF8591 kind).")
        .def(py::init<py::object, int>(), py::arg("bus"), py::arg("address") = 0x48)
        .def("read", [](Pcf8591 &chip) {
            PyBus &b = chip.open_bus();
            const std::vector<uint8_t> control{converterControl()};
            const chips::Outcome o = b.run([&](I2CBus &) {
                chips::Outcome w = chips::writeTransfer(chip.addressByte(), control);
                return w.ok() ? chips::pcf8591::readInputs(chip.addressByte()) : w;
            });
            b.check(o, chip.address, control);
            return std::vector<int>(o.bytes.begin(), o.bytes.end());
        }, "The codes of the four inputs AIN0 to AIN3 (0 to 255, in steps of Uref / 256).")
        .def("write", &Pcf8591::write, py::arg("code"), "Drives the analog output with Uref x code / 256.");

    py::class_<Pcf8574>(m, "PCF8574", "8-bit IO expander (PCF8574 kind).")
        .def(py::init<py::object, int>(), py::arg("bus"), py::arg("address") = 0x20)
        .def("read", &Pcf8574::read, "Releases all pins (0xff) and reads them.")
        .def("write", &Pcf8574::write, py::arg("value"), "Sets the pins: a 0 bit drives its pin low.");

    py::class_<Pcf8576>(m, "PCF8576", "LCD segment driver (PCF8576) with the eight-character glass.")
        .def(py::init<py::object, int>(), py::arg("bus"), py::arg("address") = 0x38)
        .def("show", &Pcf8576::show, py::arg("text"), "Shows text right-aligned on the eight positions.");

    py::class_<Eeprom>(m, "EEPROM", "Serial EEPROM (24C02 kind).")
        .def(py::init<py::object, int, const std::string &>(), py::arg("bus"), py::arg("address") = 0x50,
             py::kw_only(), py::arg("type") = "24c02")
        .def_readonly("size", &Eeprom::size, "The bytes it holds.")
        .def("read", &Eeprom::read, py::arg("progress") = py::none(),
             "All of its bytes; progress(done, total) is called on the way.")
        .def("write", &Eeprom::write, py::arg("data"), py::arg("progress") = py::none(),
             "Writes data from address 0 page by page, waiting out each write cycle; progress(done, total) is "
             "called after each page.");
}
