// The Python module brevatel: smbus2's SMBus and i2c_msg on a Brevatel bus,
// and the chip layer as Python objects (chips.cpp).

#include "python/smbus.h"

#include "chips/smbus.h"
#include "sim/busdescription.h"
#include "sim/simulatedbus.h"

#include <pybind11/stl.h>

#include <QProcess>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// Consulted by open() only when SMBus was given no bus keywords; the same name labels the errors
// about its value.
constexpr const char *kBusVariable = "BREVATEL_BUS";
// The one flag bit i2cRdwr accepts: set, the message is a read; clear, a write.
constexpr uint16_t kReadFlag = 0x0001; // I2C_M_RD

// Applies Python's str(), so an object that is not a string is converted rather than refused;
// pathOf puts the stricter os.fspath in front of it.
QString text(const py::handle &s)
{
    return QString::fromStdString(py::str(s).cast<std::string>());
}

// A path as str or os.PathLike.
QString pathOf(const py::handle &path)
{
    // os.fspath raises TypeError for anything that is neither a string nor path-like, so port=1
    // fails here instead of becoming a path named "1".
    return text(py::module_::import("os").attr("fspath")(path));
}

// Refuses a value before narrowing it: uint8_t(256) would silently become 0. The name in what
// tells the caller which argument was wrong.
uint8_t byteArgument(long value, const char *what)
{
    if (value < 0 || value > 0xFF)
        throw py::value_error(std::string(what) + " must be 0 to 255");
    return uint8_t(value);
}

// The callers split the result low byte first, as SMBus sends words: 0x1234 goes out as 0x34, then
// 0x12.
uint16_t wordArgument(int value)
{
    if (value < 0 || value > 0xFFFF)
        throw py::value_error("value must be 0 to 65535");
    return uint16_t(value);
}

// Expects the length of the data alone, so callers check before they put the register or the count
// byte in front.
void checkBlockLength(size_t length)
{
    if (length > size_t(chips::kBlockMax))
        throw py::value_error("Data length cannot exceed 32 bytes");
}

// Gives Python a list of integers 0 to 255, not a bytes object; block reads and iteration over an
// i2c_msg both use it.
py::list listOf(const std::vector<uint8_t> &bytes)
{
    py::list list;
    for (const uint8_t b : bytes)
        list.append(int(b));
    return list;
}

// One SMBus transaction on the 7-bit address: the bytes written after its
// address, then what it reads; with pec as SMBus::pec says (never for the
// I2C block transfers).
std::vector<uint8_t> exchange(SMBus &self, int address, std::vector<uint8_t> written, chips::smbus::Read read,
                              bool pecApplies = true)
{
    // The address is checked before the bus is asked for, so a bad address is reported as such
    // even when the bus is closed.
    const chips::I2cAddress a = address7(address);
    PyBus &bus = self.open_bus();
    const bool pec = self.pec && pecApplies;
    // Captures by reference, since the result is needed before this function goes on. It handles
    // C++ values only, because the work runs without Python's global lock.
    auto work = [&](I2CBus &i2c) { return chips::smbus::transaction(i2c, a.writeByte(), written, read, pec); };
    // Stays true for a transaction that only writes, so checkAnswered below has an effect only
    // after a read.
    bool answers = true;
    const chips::smbus::Reply reply =
        read.kind == chips::smbus::Read::Kind::None ? bus.run(work) : bus.runRead(a, answers, work);
    // The order decides which error Python sees: an interrupt, a held line, a refused count or a
    // missing acknowledge first, then a wrong PEC, and last a chip that stopped answering after
    // the read.
    bus.check(reply, a, written);
    PyBus::checkAnswered(answers, a);
    // Reached only when both checks let the reply pass, which is why callers index the one or two
    // bytes of a fixed read without testing the size.
    return reply.outcome.bytes;
}

// i2c_msg: one message of a combined transfer, as smbus2 has it.
struct I2cMsg {
    // Not checked here, and Python can rewrite it along with flags; i2cRdwr validates both at the
    // time of the transfer.
    int addr = 0;
    uint16_t flags = 0;
    // For a write, the bytes to send. For a read, its size is the number of bytes wanted and its
    // zeros are placeholders until i2cRdwr replaces them. A string holds zero bytes too and
    // converts directly to Python bytes.
    std::string buf;

    static I2cMsg read(int address, int length)
    {
        // The upper bound is that of the 16-bit length in Linux's i2c_msg. Length 0 can be
        // created, but i2cRdwr refuses to run such a read.
        if (length < 0 || length > 0xFFFF)
            throw py::value_error("length must be 0 to 65535");
        return I2cMsg{address, kReadFlag, std::string(size_t(length), '\0')};
    }
    static I2cMsg write(int address, const py::handle &data)
    {
        // The data are copied, so changing the caller's list afterwards does not change the
        // message.
        const std::vector<uint8_t> bytes = bytesOf(data, "buf");
        return I2cMsg{address, 0, std::string(bytes.begin(), bytes.end())};
    }
    py::bytes bytes() const { return py::bytes(buf); }
};

// Works in three steps: check and convert every message, run them as one transfer, then share the
// bytes read among the read messages. A bad third message therefore raises before the first one
// has reached the bus.
void i2cRdwr(SMBus &self, const py::args &args)
{
    // Runs parallel to messages: the same index means the same message, which the error path
    // relies on. The pointers stay valid because args holds a reference to each Python object
    // until the call returns.
    std::vector<I2cMsg *> msgs;
    std::vector<chips::Message> messages;
    for (const py::handle &arg : args) {
        if (!py::isinstance<I2cMsg>(arg))
            throw py::type_error("i2c_rdwr takes i2c_msg messages");
        I2cMsg &msg = arg.cast<I2cMsg &>();
        const chips::I2cAddress a = address7(msg.addr);
        // Any bit besides the read flag is refused rather than ignored: 0x0011 leaves 0x0010 after
        // the mask, and the error then shows all flags as 0x0011.
        if ((msg.flags & ~kReadFlag) != 0)
            raiseOSError(EOPNOTSUPP, QStringLiteral("i2c_msg: Flags 0x%1 kann der Adapter nicht").arg(msg.flags, 4, 16, QLatin1Char('0')));
        const bool read = msg.flags & kReadFlag;
        // A read of no byte would leave the chip sending its first one.
        if (read && msg.buf.empty())
            raiseOSError(EOPNOTSUPP, QStringLiteral("i2c_msg: ein Lesen braucht mindestens ein Byte"));
        // A write sends these bytes; a read uses only their number.
        const std::vector<uint8_t> data(msg.buf.begin(), msg.buf.end());
        messages.push_back(read ? chips::Message::readFrom(a.writeByte(), int(data.size()))
                                : chips::Message::writeTo(a.writeByte(), data));
        msgs.push_back(&msg);
    }
    // A call without messages succeeds without touching the bus, even when it is closed.
    if (messages.empty())
        return;
    PyBus &bus = self.open_bus();
    const chips::Outcome outcome = bus.run([&](I2CBus &i2c) { return chips::transfer(i2c, messages); });
    if (!outcome.ok()) {
        // A negative index means the failure belongs to no particular message. Converted to size_t
        // it would be far out of range, so the first message stands in for the error text.
        const size_t failed = outcome.message >= 0 ? size_t(outcome.message) : 0;
        bus.check(outcome, address7(msgs[failed]->addr), messages[failed].data);
    }
    // outcome.bytes holds the bytes of all reads back to back, and at is where the next read's
    // share starts. With a read of 2, a write and a read of 3, the reads get bytes 0 to 1 and 2 to
    // 4; the write is skipped without moving at.
    size_t at = 0;
    for (I2cMsg *msg : msgs) {
        if (!(msg->flags & kReadFlag))
            continue;
        // Replaces the contents by as many bytes as before, so the size added to at on the next
        // line is still the length that was requested.
        msg->buf.assign(outcome.bytes.begin() + long(at), outcome.bytes.begin() + long(at + msg->buf.size()));
        at += msg->buf.size();
    }
}

// The bus options of SMBus's keyword arguments, as both programs take them.
std::optional<QStringList> keywordOptions(const py::object &port, const py::object &simulate, const py::object &wiring,
                                          const py::object &trace, const py::object &log, bool verbose)
{
    // Builds the same option list that a command line would give, so open() can send keywords and
    // the environment variable through one parser. Each path or wiring is its own list element, so
    // spaces in it need no quoting.
    QStringList args;
    if (!simulate.is_none()) {
        // A bool is tested before a path is assumed: True gives the bare option, False adds
        // nothing, and anything else must be the path of a bus description, attached with an
        // equals sign.
        if (py::isinstance<py::bool_>(simulate)) {
            if (simulate.cast<bool>())
                args << QStringLiteral("--simulate");
        } else {
            args << QStringLiteral("--simulate=") + pathOf(simulate);
        }
    }
    if (!port.is_none())
        args << QStringLiteral("--port") << pathOf(port);
    if (!wiring.is_none())
        args << QStringLiteral("--wiring") << text(wiring);
    if (!trace.is_none())
        args << QStringLiteral("--trace") << pathOf(trace);
    if (!log.is_none())
        args << QStringLiteral("--log") << pathOf(log);
    if (verbose)
        args << QStringLiteral("-v");
    // No value rather than an empty list tells open() to use the environment variable.
    // simulate=False on its own ends here too, as if no keyword had been given.
    if (args.isEmpty())
        return std::nullopt;
    return args;
}

} // namespace

chips::I2cAddress address7(int address)
{
    // Must come before the general range check, which would otherwise report these as ValueError.
    // They are possible I2C addresses that the adapter cannot send. An address given in its
    // shifted form, such as 0x90 for 0x48, also lands here.
    if (address >= 0x80 && address <= 0x3FF)
        raiseOSError(EOPNOTSUPP, QStringLiteral("0x%1: 10-Bit-Adressen kann der Adapter nicht").arg(address, 3, 16, QLatin1Char('0')));
    if (address < 0 || address > 0x7F)
        throw py::value_error("i2c_addr must be a 7-bit address, 0 to 0x7f");
    return chips::I2cAddress(uint8_t(address));
}

// Accepts a string, or anything iterable that yields integers, such as a list or a bytes object.
// The name in what goes into the error messages.
std::vector<uint8_t> bytesOf(const py::handle &data, const char *what)
{
    std::vector<uint8_t> bytes;
    if (py::isinstance<py::str>(data)) {
        // Goes by code point, not by UTF-8 byte: U+00E9 becomes the single byte 0xE9, while U+20AC
        // is refused instead of turning into three bytes.
        for (const char32_t c : py::str(data).cast<std::u32string>()) {
            if (c > 0xFF)
                throw py::value_error(std::string(what) + ": a character beyond 255");
            bytes.push_back(uint8_t(c));
        }
        return bytes;
    }
    for (const py::handle &item : data) {
        // Refuses floats and nested strings before the C conversion. Python's bool is an integer
        // type, so True passes as 1.
        if (!py::isinstance<py::int_>(item))
            throw py::type_error(std::string(what) + " must hold integers");
        // An integer beyond a C long is beyond a byte too, and no cast error.
        int overflow = 0;
        const long value = PyLong_AsLongAndOverflow(item.ptr(), &overflow);
        bytes.push_back(byteArgument(overflow ? -1 : value, what));
    }
    return bytes;
}

// What an SMBus block write sends after the address: the register, the
// count byte, then the block (at most 32 bytes).
std::vector<uint8_t> blockWithCount(int reg, py::handle data)
{
    std::vector<uint8_t> bytes = bytesOf(data, "data");
    checkBlockLength(bytes.size());
    // The count is taken before the insertion, so it covers the data alone: register 0x10 with
    // data 1, 2, 3 gives 0x10, 3, 1, 2, 3. The length check above keeps it within a byte, and
    // empty data give a count of 0.
    bytes.insert(bytes.begin(), {byteArgument(reg, "register"), uint8_t(bytes.size())});
    return bytes;
}

// Can be called again on the same object: it ends the old bus, chooses the options and builds a
// new PyBus. If a step throws, the object is left closed, since bus is assigned only after a
// successful construction.
void SMBus::open()
{
    // Comes first so that the old port is released before the same one may be opened again. It
    // also turns PEC off. If storing the old trace or log fails, the exception ends this open; a
    // second call finds no old bus and goes on.
    close();
    // close() leaves the simulation in place so that scripts can still inspect it; only a new open
    // drops it.
    simulation.reset();
    QStringList args;
    if (keywordOptions) {
        args = *keywordOptions;
    } else {
        // Read at each open, not at import, so a script can set os.environ first. An empty value
        // counts as unset.
        const char *value = std::getenv(kBusVariable);
        if (!value || !*value)
            raiseOSError(ENOENT, QStringLiteral("kein Bus: SMBus(n) öffnet den Bus, den die Umgebungsvariable %1 mit "
                                                "Bus-Optionen nennt (%1=--simulate, %1='--port /dev/ttyUSB0'); "
                                                "oder SMBus(port=\"/dev/ttyUSB0\"), SMBus(simulate=True), "
                                                "SMBus(simulate=\"bus.txt\")")
                                     .arg(QLatin1String(kBusVariable)));
        // Splits at spaces and honours double quotes, so --port /dev/ttyUSB0 becomes two
        // arguments.
        args = QProcess::splitCommand(QString::fromLocal8Bit(value));
    }
    // The second argument is only the label in front of a parse error, so the user sees whether
    // the keywords or the variable caused it.
    const BusOptions options = parseBusArguments(args, keywordOptions ? QStringLiteral("SMBus") : QLatin1String(kBusVariable));
    bus = std::make_unique<PyBus>(options);
    // Shared with the bus, so the simulation outlives it; empty on a real port.
    simulation = bus->simulation();
}

// Calling it on a closed object raises nothing and only resets PEC.
void SMBus::close()
{
    pec = false;
    if (!bus)
        return;
    // Takes the bus out of the object before closing it. If close() throws because a trace or log
    // could not be stored, the SMBus already counts as closed, and a transfer log callback that
    // uses it during the closing gets EBADF.
    std::unique_ptr<PyBus> closing = std::move(bus);
    closing->close();
}

// The gate for transfers, trace and transfer_log. The reference is valid only as long as this
// SMBus keeps its bus, so it must not be stored beyond a call.
PyBus &SMBus::open_bus()
{
    if (!bus || !bus->isOpen())
        raiseOSError(EBADF, QStringLiteral("SMBus ist nicht geöffnet"));
    return *bus;
}

PYBIND11_MODULE(brevatel, m)
{
    m.doc() = "Brevatel's I2C bus from Python: smbus2's SMBus and i2c_msg on the serial adapter or the simulated one, "
              "and the chips Brevatel knows (brevatel.chips).";

    py::class_<I2cMsg>(m, "i2c_msg", "One message of i2c_rdwr: a write of its bytes or a read of len bytes.")
        .def_static("read", &I2cMsg::read, py::arg("address"), py::arg("length"),
                    "A read of length bytes from the 7-bit address; i2c_rdwr fills it.")
        .def_static("write", &I2cMsg::write, py::arg("address"), py::arg("buf"),
                    "A write of buf (a list of integers, bytes, or a str) to the 7-bit address.")
        .def_readwrite("addr", &I2cMsg::addr, "The 7-bit address.")
        .def_readwrite("flags", &I2cMsg::flags, "I2C_M_RD (1) for a read.")
        .def_property_readonly("len", [](const I2cMsg &msg) { return msg.buf.size(); }, "The number of bytes.")
        .def_property_readonly("buf", &I2cMsg::bytes, "The bytes written, or read once i2c_rdwr has run.")
        .def("__len__", [](const I2cMsg &msg) { return msg.buf.size(); })
        .def("__bytes__", &I2cMsg::bytes)
        .def("__iter__", [](const I2cMsg &msg) {
            // Iterates over a copied list, so a transfer that refills the message does not disturb
            // a loop already running. Going through uint8_t makes a byte 0xFF come out as 255, not
            // as a negative char.
            return py::iter(listOf(std::vector<uint8_t>(msg.buf.begin(), msg.buf.end())));
        })
        .def("__repr__", [](const I2cMsg &msg) {
            return py::str("i2c_msg({},{},{!r})").format(msg.addr, msg.flags, msg.bytes());
        })
        .def("__str__", [](const I2cMsg &msg) { return msg.bytes().attr("decode")("utf-8", "ignore"); });

    // Held by shared_ptr because the bus, the SMBus object and Python share it; a script can keep
    // its Simulation after the SMBus is gone.
    py::class_<SimulatedBus, std::shared_ptr<SimulatedBus>>(
        m, "Simulation",
        "The simulated adapter of SMBus(simulate=...): what its chips saw, recorded from the open on.")
        .def_property(
            "recording", [](SimulatedBus &sim) { return sim.recording(); },
            [](SimulatedBus &sim, bool on) { sim.setRecording(on); }, "Whether the transcript and the chips' bytes grow.")
        .def_property(
            "adapter", [](SimulatedBus &sim) { return adapterName(sim.adapter()).toStdString(); },
            [](SimulatedBus &sim, const std::string &name) {
                const std::optional<AdapterKind> kind = adapterNamed(QString::fromStdString(name));
                // An unknown name raises before setAdapter, so the adapter in use stays as it was.
                if (!kind)
                    throw py::value_error("unknown adapter " + name + " (known: " + adapterNameList().toStdString() + ")");
                sim.setAdapter(*kind);
            },
            "What stands between the port and the adapter, as the bus description's adapter line names it: direct, "
            "live, cached, frozen or cdc; set between transfers, a converter that changes (stops reporting).")
        .def(
            "transcript",
            [](SimulatedBus &sim) {
                py::list lines;
                for (const QString &line : sim.events())
                    lines.append(line.toStdString());
                return lines;
            },
            "The bus events since the last clear, one a line: 'START', '0x90 W ACK', 'READ 0x19 NACK', 'STOP'.")
        .def(
            "received",
            [](SimulatedBus &sim, int address) {
                // The simulation finds its chips by the address byte of a write, not by the 7-bit
                // address: 0x48 is looked up as 0x90.
                const SimChip *chip = sim.chip(address7(address).writeByte());
                if (!chip)
                    throw py::value_error("no simulated chip at this address");
                // The size is passed explicitly so that zero bytes in the data do not end it; the
                // copy survives a later clear.
                return py::bytes(chip->received().constData(), size_t(chip->received().size()));
            },
            py::arg("address"), "The bytes the chip at the 7-bit address received since the last clear.")
        .def(
            "clear",
            [](SimulatedBus &sim) {
                sim.clearTranscript();
                // addresses() gives the values that chip() takes, so no conversion through
                // address7 is needed here.
                for (const uint8_t a : sim.addresses())
                    sim.chip(a)->clearReceived();
            },
            "Forgets the transcript and the bytes received.");

    // The SMBus methods below follow one path: check the arguments, give exchange the bytes to
    // write and the kind of read, convert the reply. Their unnamed last parameter is force=,
    // accepted and ignored for each call.
    py::class_<SMBus>(m, "SMBus", R"(An I2C bus on Brevatel's adapter, with smbus2's methods.

SMBus(port="/dev/ttyUSB0"), SMBus(simulate=True) or SMBus(simulate="bus.txt") open that bus
with the bus options of both programs (wiring=, trace=, log=, verbose= too); the adapter's
wiring is the one wiring= gives, else the one stored in QUORAN.ini, as for both programs. SMBus(1) (any number or
path, as a Linux script passes it) opens the bus that the environment variable BREVATEL_BUS
names with bus options, such as BREVATEL_BUS=--simulate or BREVATEL_BUS='--port /dev/ttyUSB0'.
The bus is checked (cable test, released bus) before its first transfer. Errors are OSError
with the errno of a Linux I2C adapter: ENXIO address not acknowledged, EIO data byte not
acknowledged or a dead bus or a failed line call or a chip that no longer answers its
address after a read (its data do not count), ETIMEDOUT a wait for a lagging input past its
bound, EBADMSG wrong PEC, EPROTO block count above 32, EOPNOTSUPP what the adapter cannot do,
and the port's own (ENOENT, EBUSY, EACCES). After a failed line call or a timeout the bus stays
failed until it is opened again.
The work runs without Python's global lock, one transaction at a time on a bus; Ctrl-C ends
a transfer with a stop and raises KeyboardInterrupt. force is accepted and has no effect:
no kernel driver holds an address here.)")
        .def(py::init([](py::object bus, bool force, py::object port, py::object simulate, py::object wiring,
                         py::object trace, py::object log, bool verbose) {
                 // Owned by a unique_ptr until it is returned, so an exception from open()
                 // destroys it and Python never gets a half-made object.
                 auto self = std::make_unique<SMBus>();
                 self->force = force;
                 // Kept in the object, so a later open() uses the same keywords again.
                 self->keywordOptions = keywordOptions(port, simulate, wiring, trace, log, verbose);
                 // Only the type of bus is checked; its value selects nothing.
                 if (!bus.is_none() && !py::isinstance<py::int_>(bus) && !py::isinstance<py::str>(bus))
                     throw py::type_error("Unexpected type(bus)");
                 // SMBus() stays closed until open() is called. SMBus(1) opens what the
                 // environment variable names, and SMBus(1, simulate=True) opens the simulation,
                 // because keywords take precedence in open().
                 if (!bus.is_none() || self->keywordOptions)
                     self->open();
                 return self;
             }),
             py::arg("bus") = py::none(), py::arg("force") = false, py::kw_only(), py::arg("port") = py::none(),
             py::arg("simulate") = py::none(), py::arg("wiring") = py::none(), py::arg("trace") = py::none(),
             py::arg("log") = py::none(),
             py::arg("verbose") = false)
        .def(
            "open",
            [](SMBus &self, py::object bus) {
                // Unlike the constructor, this refuses None.
                if (!py::isinstance<py::int_>(bus) && !py::isinstance<py::str>(bus))
                    throw py::type_error("Unexpected type(bus)");
                self.open();
            },
            py::arg("bus"),
            "Opens the bus: the one of the keyword arguments given to SMBus, else the one BREVATEL_BUS names.")
        .def("close", &SMBus::close, "Closes the port and stores the trace and the log.")
        .def("__enter__", [](py::object self) { return self; })
        .def("__exit__", [](SMBus &self, py::args) { self.close(); })
        .def_readwrite("force", &SMBus::force)
        .def_property(
            "pec", [](const SMBus &self) { return int(self.pec); }, [](SMBus &self, int on) { self.pec = on != 0; },
            "SMBus packet error checking: 1 sends a PEC after each write and checks the one read (EBADMSG).")
        .def(
            "enable_pec", [](SMBus &self, bool on) { self.pec = on; }, py::arg("enable") = true)
        .def_property_readonly(
            "simulation", [](SMBus &self) -> py::object {
                if (!self.simulation)
                    return py::none();
                return py::cast(self.simulation);
            },
            "The simulated adapter (brevatel.Simulation), also after close, or None on a real port.")
        .def(
            "write_quick",
            [](SMBus &self, int addr, py::object) { exchange(self, addr, {}, chips::smbus::Read::none()); },
            py::arg("i2c_addr"), py::arg("force") = py::none(), "Quick command: the address alone.")
        .def(
            "read_byte",
            [](SMBus &self, int addr, py::object) {
                return int(exchange(self, addr, {}, chips::smbus::Read::fixed(1))[0]);
            },
            py::arg("i2c_addr"), py::arg("force") = py::none(), "Receive byte: one byte read.")
        .def(
            "write_byte",
            [](SMBus &self, int addr, int value, py::object) {
                exchange(self, addr, {byteArgument(value, "value")}, chips::smbus::Read::none());
            },
            py::arg("i2c_addr"), py::arg("value"), py::arg("force") = py::none(), "Send byte: one byte written.")
        .def(
            "read_byte_data",
            [](SMBus &self, int addr, int reg, py::object) {
                return int(exchange(self, addr, {byteArgument(reg, "register")}, chips::smbus::Read::fixed(1))[0]);
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("force") = py::none(),
            "Read byte: the register written, then one byte read after a repeated start.")
        .def(
            "write_byte_data",
            [](SMBus &self, int addr, int reg, int value, py::object) {
                exchange(self, addr, {byteArgument(reg, "register"), byteArgument(value, "value")},
                         chips::smbus::Read::none());
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("value"), py::arg("force") = py::none(),
            "Write byte: the register and one byte written.")
        .def(
            "read_word_data",
            [](SMBus &self, int addr, int reg, py::object) {
                const auto b = exchange(self, addr, {byteArgument(reg, "register")}, chips::smbus::Read::fixed(2));
                // The shift binds tighter than the bitwise or, and both bytes are widened to int
                // first: 0x34 then 0x12 gives 0x1234.
                return int(b[0] | b[1] << 8);
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("force") = py::none(),
            "Read word: two bytes, the low byte first.")
        .def(
            "write_word_data",
            [](SMBus &self, int addr, int reg, int value, py::object) {
                const uint16_t w = wordArgument(value);
                exchange(self, addr, {byteArgument(reg, "register"), uint8_t(w & 0xFF), uint8_t(w >> 8)},
                         chips::smbus::Read::none());
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("value"), py::arg("force") = py::none(),
            "Write word: the register, then the low byte and the high byte.")
        .def(
            "process_call",
            [](SMBus &self, int addr, int reg, int value, py::object) {
                const uint16_t w = wordArgument(value);
                // Written bytes and a read in one exchange form a single transaction, so no other
                // transfer on this bus can come between the word sent and the answer.
                const auto b = exchange(self, addr, {byteArgument(reg, "register"), uint8_t(w & 0xFF), uint8_t(w >> 8)},
                                        chips::smbus::Read::fixed(2));
                return int(b[0] | b[1] << 8);
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("value"), py::arg("force") = py::none(),
            "Process call: a word written, a word read after a repeated start, low bytes first.")
        .def(
            "read_block_data",
            [](SMBus &self, int addr, int reg, py::object) {
                return listOf(exchange(self, addr, {byteArgument(reg, "register")}, chips::smbus::Read::block()));
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("force") = py::none(),
            "Block read: the count byte first (at most 32, else EPROTO), then that many bytes.")
        .def(
            "write_block_data",
            [](SMBus &self, int addr, int reg, py::handle data, py::object) {
                exchange(self, addr, blockWithCount(reg, data), chips::smbus::Read::none());
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("data"), py::arg("force") = py::none(),
            "Block write: the register, the count byte, then the bytes (at most 32).")
        .def(
            "block_process_call",
            [](SMBus &self, int addr, int reg, py::handle data, py::object) {
                return listOf(exchange(self, addr, blockWithCount(reg, data), chips::smbus::Read::block()));
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("data"), py::arg("force") = py::none(),
            "Block process call: a block written, a block read after a repeated start (count byte first).")
        .def(
            "read_i2c_block_data",
            [](SMBus &self, int addr, int reg, int length, py::object) {
                // At least 1, because a read of no byte would leave the chip sending its first
                // one.
                if (length < 1 || length > chips::kBlockMax)
                    throw py::value_error("Desired block length must be 1 to 32 bytes");
                return listOf(
                    exchange(self, addr, {byteArgument(reg, "register")}, chips::smbus::Read::fixed(length), false));
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("length"), py::arg("force") = py::none(),
            "I2C block read: the register written, then length bytes (at most 32) read, without count byte or PEC.")
        .def(
            "write_i2c_block_data",
            [](SMBus &self, int addr, int reg, py::handle data, py::object) {
                std::vector<uint8_t> bytes = bytesOf(data, "data");
                // Checked before the register goes in front, so 32 data bytes are allowed and 33
                // bytes follow the address.
                checkBlockLength(bytes.size());
                bytes.insert(bytes.begin(), byteArgument(reg, "register"));
                exchange(self, addr, bytes, chips::smbus::Read::none(), false);
            },
            py::arg("i2c_addr"), py::arg("register"), py::arg("data"), py::arg("force") = py::none(),
            "I2C block write: the register, then the bytes (at most 32), without count byte or PEC.")
        .def("i2c_rdwr", &i2cRdwr,
             "Combined transfer: the messages (i2c_msg.read, i2c_msg.write) joined by repeated starts, one stop at the "
             "end; each read message is filled.")
        .def(
            "trace",
            [](SMBus &self, py::object path) { self.open_bus().trace(path.is_none() ? QString() : pathOf(path)); },
            py::arg("path") = py::none(),
            "Writes a waveform trace (VCD, for PulseView and sigrok-cli) of the bus from now on to path; the trace "
            "begun before by this method ends and is stored. None: only that.")
        .def(
            "transfer_log",
            [](SMBus &self, py::object callback) { self.open_bus().transferLog(callback); },
            py::arg("callback") = py::none(),
            "Calls callback(line) with each transfer from now on, as the transfer log writes it: "
            "'START / 0x90 W ACK / 0x40 ACK / STOP', once the line operation after its stop has settled it (the "
            "next transfer's, or the close). None: no more.");

    // Comes last, so the classes above are already registered with pybind11 when the chip bindings
    // are made.
    bindChips(m);
}
