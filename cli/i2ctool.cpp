#include "cli/i2ctool.h"

#include "bus/i2csiou.h"
#include "bus/ports.h"
#include "chips/transfer.h"
#include "cli/busoptions.h"
#include "cli/imagefile.h"
#include "cli/messages.h"
#include "chips/eeprom24c02.h"
#include "chips/lm75.h"
#include "chips/pcf8574.h"
#include "chips/pcf8576.h"
#include "chips/pcf8591.h"
#include "files/filehandling.h"
#include "pages/i2cdisplay.h"
#include "support/text1252.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>
#include <chrono>
#include <cmath>
#include <set>

namespace {

const QString kProgram = QStringLiteral("brevatel-i2c");

// The addresses the Linux tools allow without -a: 0x00 to 0x07 and 0x78 to
// 0x7F are reserved (general call, CBUS, high-speed codes, 10-bit).
constexpr int kFirstRegular = 0x08;
constexpr int kLastRegular = 0x77;

QString hex2(int v)
{
    return QStringLiteral("0x%1").arg(v, 2, 16, QLatin1Char('0'));
}
QString hexUpper(int v)
{
    return QString::number(v, 16).rightJustified(2, QLatin1Char('0')).toUpper();
}

// "0x50 (Adressbytes A0/A1)": the 7-bit address with the two bytes on the bus.
QString addressText(uint8_t address)
{
    return QStringLiteral("%1 (Adressbytes %2/%3)")
        .arg(hex2(address), hexUpper(address << 1), hexUpper((address << 1) | 1));
}

// The one line that says which byte was not acknowledged.
QString nackText(uint8_t address, const chips::Outcome &outcome, const std::vector<uint8_t> &data = {})
{
    switch (outcome.nack) {
    case chips::Nack::Address:
        return QStringLiteral("%1 antwortet nicht: Adressbyte %2 nicht bestätigt")
            .arg(hex2(address), hexUpper(address << 1));
    case chips::Nack::ReadAddress:
        return QStringLiteral("%1 antwortet nicht: Leseadressbyte %2 nicht bestätigt")
            .arg(hex2(address), hexUpper((address << 1) | 1));
    case chips::Nack::Data: {
        QString byte;
        if (outcome.dataIndex >= 0 && size_t(outcome.dataIndex) < data.size())
            byte = QStringLiteral(" (%1)").arg(hex2(data[size_t(outcome.dataIndex)]));
        return QStringLiteral("%1: Datenbyte %2%3 nicht bestätigt")
            .arg(addressText(address))
            .arg(outcome.dataIndex + 1)
            .arg(byte);
    }
    case chips::Nack::None:
        break;
    }
    return {};
}

struct Command;

// One command's run: its options and arguments, and where its words go.
struct Run {
    const Command &command;
    ToolIo &io;
    QCommandLineParser &parser;
    QStringList args;
    bool yes = false;
    bool all = false;

    QTextStream &out() const { return *io.out; }
    int usage(const QString &message) const;
    int fail(const QString &message) const
    {
        *io.err << kProgram << ": " << message << '\n';
        io.err->flush();
        return 1;
    }
    int firstAllowed() const { return all ? 0x00 : kFirstRegular; }
    int lastAllowed() const { return all ? 0x7F : kLastRegular; }
    // A 7-bit chip address in the allowed range; nullopt with *code set
    // once the usage message was given. byte() the same for a byte.
    std::optional<uint8_t> address(const QString &text, int *code) const
    {
        const auto v = parseNumber(text);
        if (!v || *v < firstAllowed() || *v > lastAllowed()) {
            *code = usage(QStringLiteral("keine Adresse von %1 bis %2%3: %4")
                              .arg(hex2(firstAllowed()), hex2(lastAllowed()),
                                   all ? QString() : QStringLiteral(" (mit -a 0x00 bis 0x7f)"), text));
            return std::nullopt;
        }
        return uint8_t(*v);
    }
    std::optional<uint8_t> byte(const QString &text, const QString &what, int *code) const
    {
        const auto v = parseNumber(text);
        if (!v || *v < 0 || *v > 255) {
            *code = usage(QStringLiteral("%1 muss 0x00 bis 0xff sein: %2").arg(what, text));
            return std::nullopt;
        }
        return uint8_t(*v);
    }
    // Writes go ahead with -y; on a terminal the user is asked; without a
    // terminal they are refused. The exit code when they may not.
    std::optional<int> refuseWrite(const QString &what) const;
};

struct Command {
    const char *name;
    const char *synopsis;
    const char *summary;
    int minArgs;
    int maxArgs; // -1: any number
    int (*run)(Run &);
};

int Run::usage(const QString &message) const
{
    *io.err << kProgram << ": " << message << '\n'
            << "Aufruf: " << kProgram << ' ' << command.synopsis << '\n';
    io.err->flush();
    return 2;
}

std::optional<int> Run::refuseWrite(const QString &what) const
{
    if (yes)
        return std::nullopt;
    if (!io.terminal || !io.readLine) {
        *io.err << kProgram << ": " << what << ": schreibt auf den Bus, ohne Terminal nur mit -y\n";
        io.err->flush();
        return 2;
    }
    *io.err << what << ". Fortfahren? [j/N] ";
    io.err->flush();
    const QString answer = io.readLine().trimmed().toLower();
    if (answer.startsWith(QLatin1Char('j')) || answer.startsWith(QLatin1Char('y')))
        return std::nullopt;
    return fail(QStringLiteral("abgebrochen"));
}

// --- Probing ----------------------------------------------------------------

// A write probe (start, address byte, stop) as the System page's scan makes
// it; or a read probe whose one byte is ended without acknowledge, so the
// chip lets go of SDA before the stop.
bool probe(uint8_t address, bool readProbe)
{
    I2C_Start(10);
    const uint8_t addressByte = uint8_t(address << 1);
    const bool ack = chips::writeAcked(readProbe ? chips::readAddress(addressByte) : addressByte);
    if (ack && readProbe)
        I2C_ReadByte_NoAck();
    I2C_Stop();
    return ack;
}

// The cable test, then the recovery that ends the transfer it leaves the
// chips in.
bool cableTest()
{
    const bool ok = Check_Cable();
    recoverBus();
    return ok;
}

int runCable(Run &r)
{
    const bool ok = cableTest();
    r.out() << (ok ? "Cable OK" : "Cable Not OK") << '\n';
    return ok ? 0 : 1;
}

int runDetect(Run &r)
{
    int first = r.firstAllowed();
    int last = r.lastAllowed();
    if (r.args.size() == 1)
        return r.usage(QStringLiteral("ERSTE und LETZTE gehören zusammen"));
    if (r.args.size() == 2) {
        const auto a = parseNumber(r.args[0]);
        const auto b = parseNumber(r.args[1]);
        if (!a || !b || *a < r.firstAllowed() || *b > r.lastAllowed() || *a > *b)
            return r.usage(QStringLiteral("kein Bereich von %1 bis %2: %3 %4")
                               .arg(hex2(r.firstAllowed()), hex2(r.lastAllowed()), r.args[0], r.args[1]));
        first = int(*a);
        last = int(*b);
    }
    if (!cableTest())
        return r.fail(QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen!"));

    const bool readProbe = r.parser.isSet(QStringLiteral("r"));
    std::vector<uint8_t> found;
    for (int a = first; a <= last; ++a) {
        if (probe(uint8_t(a), readProbe))
            found.push_back(uint8_t(a));
    }

    if (r.parser.isSet(QStringLiteral("list"))) {
        QList<TICDef> definitions;
        if (!r.io.definitionsFile.isEmpty())
            Read_ICDef_File(r.io.definitionsFile, definitions);
        for (uint8_t a : found) {
            r.out() << hex2(a) << "  " << hexUpper(a << 1) << '/' << hexUpper((a << 1) | 1) << "  "
                    << chipNameOf(definitions, a << 1) << '\n';
        }
        return 0;
    }

    const std::set<uint8_t> answered(found.begin(), found.end());
    r.out() << "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    for (int row = 0; row < 0x80; row += 16) {
        r.out() << QStringLiteral("%1:").arg(row, 2, 16, QLatin1Char('0'));
        for (int c = 0; c < 16; ++c) {
            const int a = row + c;
            if (a < first || a > last)
                r.out() << "   ";
            else if (answered.count(uint8_t(a)))
                r.out() << ' ' << QStringLiteral("%1").arg(a, 2, 16, QLatin1Char('0'));
            else
                r.out() << " --";
        }
        r.out() << '\n';
    }
    return 0;
}

// --- Registers ----------------------------------------------------------

// The register read with a repeated start: pointer, then one byte.
TransferResult registerRead(uint8_t address, uint8_t reg, int n)
{
    return runTransfer({I2cMessage{false, address, 1, {reg}}, I2cMessage{true, address, n, {}}});
}

int runGet(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    if (r.args.size() == 1) {
        const chips::Outcome o = chips::readTransfer(uint8_t(*address << 1), 1);
        if (!o.ok())
            return r.fail(nackText(*address, o));
        r.out() << hex2(o.bytes[0]) << '\n';
        return 0;
    }
    const auto reg = r.byte(r.args[1], QStringLiteral("REG"), &code);
    if (!reg)
        return code;
    const TransferResult t = registerRead(*address, *reg, 1);
    if (!t.ok())
        return r.fail(nackText(*address, t.outcome, {*reg}));
    r.out() << hex2(t.reads[0][0]) << '\n';
    return 0;
}

int runSet(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    std::vector<uint8_t> data;
    for (qsizetype i = 1; i < r.args.size(); ++i) {
        const auto b = r.byte(r.args[i], i == 1 ? QStringLiteral("REG") : QStringLiteral("WERT"), &code);
        if (!b)
            return code;
        data.push_back(*b);
    }
    if (auto refused = r.refuseWrite(QStringLiteral("%1 %2 an %3")
                                         .arg(data.size())
                                         .arg(data.size() == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"))
                                         .arg(addressText(*address))))
        return *refused;
    const chips::Outcome o = chips::writeTransfer(uint8_t(*address << 1), data);
    if (!o.ok())
        return r.fail(nackText(*address, o, data));
    return 0;
}

int runDump(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    int first = 0x00;
    int last = 0xFF;
    if (r.args.size() == 2)
        return r.usage(QStringLiteral("ERSTE und LETZTE gehören zusammen"));
    if (r.args.size() == 3) {
        const auto a = r.byte(r.args[1], QStringLiteral("ERSTE"), &code);
        if (!a)
            return code;
        const auto b = r.byte(r.args[2], QStringLiteral("LETZTE"), &code);
        if (!b)
            return code;
        if (*a > *b)
            return r.usage(QStringLiteral("ERSTE liegt hinter LETZTE"));
        first = *a;
        last = *b;
    }
    // Nobody answering at all is a failure; a single register that fails
    // shows as XX, as in i2cdump.
    const TransferResult check = registerRead(*address, uint8_t(first), 1);
    if (!check.ok() && check.failedMessage == 0 && check.outcome.nack == chips::Nack::Address)
        return r.fail(nackText(*address, check.outcome));
    r.out() << dumpText(first, last, [&](int reg) {
        const TransferResult t = registerRead(*address, uint8_t(reg), 1);
        return t.ok() ? int(t.reads[0][0]) : -1;
    });
    return 0;
}

int runTransferCommand(Run &r)
{
    QString error;
    const auto messages = parseMessages(r.args, r.firstAllowed(), r.lastAllowed(), &error);
    if (!messages)
        return r.usage(error);
    int writes = 0;
    for (const I2cMessage &m : *messages)
        writes += m.read ? 0 : 1;
    if (writes > 0) {
        if (auto refused = r.refuseWrite(QStringLiteral("Übertragung mit %1 %2").arg(writes).arg(writes == 1 ? QStringLiteral("Schreibnachricht") : QStringLiteral("Schreibnachrichten"))))
            return *refused;
    }
    const TransferResult t = runTransfer(*messages);
    for (const auto &bytes : t.reads) {
        QStringList cells;
        for (uint8_t b : bytes)
            cells << hex2(b);
        r.out() << cells.join(QLatin1Char(' ')) << '\n';
    }
    if (!t.ok()) {
        const I2cMessage &m = (*messages)[size_t(t.failedMessage)];
        return r.fail(QStringLiteral("Nachricht %1: %2").arg(t.failedMessage + 1).arg(nackText(m.address, t.outcome, m.data)));
    }
    return 0;
}

// --- EEPROM ---------------------------------------------------------------

constexpr int kEepromPage = 8;

// The memory from word address 0 on: the 24C02's own read when it is the
// whole of one at the usual address, else the same transfers for a part of
// it or another address. Progress goes to a terminal.
std::optional<QByteArray> eepromRead(Run &r, uint8_t address, int size, int *code)
{
    chips::Progress progress;
    if (r.io.terminal) {
        progress = [&r](int done, int total) {
            *r.io.err << "\r" << done << '/' << total << " Bytes" << (done == total ? "\n" : "");
            r.io.err->flush();
        };
    }
    const uint8_t addressByte = uint8_t(address << 1);
    chips::Outcome o;
    if (addressByte == chips::eeprom24c02::kAddress && size == chips::eeprom24c02::kSize) {
        o = chips::eeprom24c02::readContents(progress);
    } else {
        const uint8_t pointer = chips::eeprom24c02::kFirstWordAddress;
        o = chips::writeTransfer(addressByte, std::span(&pointer, 1));
        if (o.ok())
            o = chips::readTransfer(addressByte, size, progress);
    }
    if (!o.ok()) {
        *code = r.fail(nackText(address, o, {chips::eeprom24c02::kFirstWordAddress}));
        return std::nullopt;
    }
    return QByteArray(reinterpret_cast<const char *>(o.bytes.data()), qsizetype(o.bytes.size()));
}

int eepromCompare(Run &r, uint8_t address, const MemoryImage &image, int size)
{
    int code = 0;
    const auto read = eepromRead(r, address, size, &code);
    if (!read)
        return code;
    for (int at = 0; at < size; ++at) {
        if (image[size_t(at)] && uint8_t((*read)[at]) != *image[size_t(at)])
            return r.fail(QStringLiteral("%1: Byte %2 ist %3, erwartet %4")
                              .arg(addressText(address), hex2(at), hex2(uint8_t((*read)[at])), hex2(*image[size_t(at)])));
    }
    return 0;
}

int runEeprom(Run &r)
{
    const QString action = r.args[0];
    if (action != QLatin1String("read") && action != QLatin1String("write") && action != QLatin1String("verify"))
        return r.usage(QStringLiteral("read, write oder verify, nicht %1").arg(action));
    int code = 0;
    const auto address = r.address(r.args[1], &code);
    if (!address)
        return code;
    const QString path = r.args[2];
    int size = 256;
    if (r.parser.isSet(QStringLiteral("size"))) {
        const auto s = parseNumber(r.parser.value(QStringLiteral("size")));
        if (!s || *s < 1 || *s > 256)
            return r.usage(QStringLiteral("--size muss 1 bis 256 sein: %1").arg(r.parser.value(QStringLiteral("size"))));
        size = int(*s);
    }

    if (action == QLatin1String("read")) {
        const auto bytes = eepromRead(r, *address, size, &code);
        if (!bytes)
            return code;
        if (path == QLatin1String("-")) {
            r.out() << dumpText(0, size - 1, [&](int at) { return int(uint8_t((*bytes)[at])); });
            return 0;
        }
        if (const QString error = writeImageFile(path, *bytes); !error.isEmpty())
            return r.fail(error);
        return 0;
    }

    if (path == QLatin1String("-"))
        return r.usage(QStringLiteral("- steht nur beim Lesen für die Standardausgabe"));
    QString error;
    // The whole file is read and checked before the first byte goes out.
    const auto image = readImageFile(path, size, &error);
    if (!image)
        return r.fail(error);

    if (action == QLatin1String("verify"))
        return eepromCompare(r, *address, *image, size);

    if (auto refused = r.refuseWrite(QStringLiteral("%1 in das EEPROM %2").arg(QFileInfo(path).fileName(), addressText(*address))))
        return *refused;
    for (int page = 0; page < size; page += kEepromPage) {
        // Contiguous runs of the image inside this page, one write each.
        for (int at = page; at < std::min(page + kEepromPage, size);) {
            if (!(*image)[size_t(at)]) {
                ++at;
                continue;
            }
            std::vector<uint8_t> data{uint8_t(at)};
            while (at < std::min(page + kEepromPage, size) && (*image)[size_t(at)])
                data.push_back(*(*image)[size_t(at++)]);
            const chips::Outcome o = chips::writeTransfer(uint8_t(*address << 1), data);
            if (!o.ok())
                return r.fail(nackText(*address, o, data));
            // The chip answers again once its write cycle is over.
            if (!chips::pollAcknowledge(uint8_t(*address << 1), chips::eeprom24c02::kWriteCycleBound,
                                        chips::eeprom24c02::kPollInterval))
                return r.fail(QStringLiteral("%1 meldet sich nach dem Schreiben von %2 nicht zurück")
                                  .arg(addressText(*address), hex2(data[0])));
        }
    }
    return eepromCompare(r, *address, *image, size);
}

// --- Chips ----------------------------------------------------------------

int runTemp(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    const bool watch = r.parser.isSet(QStringLiteral("watch"));
    do {
        const chips::Outcome o = chips::lm75::readRegister(uint8_t(*address << 1), chips::lm75::kTemperature);
        if (!o.ok())
            return r.fail(nackText(*address, o, {chips::lm75::kTemperature}));
        r.out() << QString::number(chips::lm75::toDegrees(o.bytes[0], o.bytes[1]), 'f', 1) << '\n';
        r.out().flush();
    } while (watch && r.io.waitSecond && r.io.waitSecond());
    return 0;
}

int runIo(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    const uint8_t addressByte = uint8_t(*address << 1);
    if (r.args.size() == 1) {
        // Reading the pins releases them all first, as the IO page does: a
        // pin the latch drives low would read low whatever is outside.
        if (auto refused = r.refuseWrite(QStringLiteral("Alle Pins von %1 werden losgelassen (0xff) und gelesen")
                                             .arg(addressText(*address))))
            return *refused;
        const chips::Outcome o = chips::pcf8574::readPort(addressByte);
        if (!o.ok())
            return r.fail(nackText(*address, o, {chips::pcf8574::kAllPinsReleased}));
        r.out() << hex2(o.bytes[0]) << '\n';
        return 0;
    }
    const auto value = r.byte(r.args[1], QStringLiteral("BYTE"), &code);
    if (!value)
        return code;
    if (auto refused = r.refuseWrite(QStringLiteral("%1 an %2").arg(hex2(*value), addressText(*address))))
        return *refused;
    const chips::Outcome o = chips::pcf8574::writePort(addressByte, *value);
    if (!o.ok())
        return r.fail(nackText(*address, o, {*value}));
    return 0;
}

// The converter's control byte for the commands: the four inputs single
// ended, the channel advancing after each conversion, the analog output on
// (as the ADDA page always sends it; its code is kept).
uint8_t converterControl()
{
    return chips::pcf8591::controlByte(int(chips::pcf8591::InputProgramming::FourSingleEnded), true, true);
}

int runAdc(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    const uint8_t addressByte = uint8_t(*address << 1);
    const std::vector<uint8_t> control{converterControl()};
    chips::Outcome o = chips::writeTransfer(addressByte, control);
    if (!o.ok())
        return r.fail(nackText(*address, o, control));
    o = chips::pcf8591::readInputs(addressByte);
    if (!o.ok())
        return r.fail(nackText(*address, o));
    QStringList codes;
    for (uint8_t b : o.bytes)
        codes << QString::number(b);
    r.out() << codes.join(QLatin1Char(' ')) << '\n';
    return 0;
}

std::optional<double> volts(const QString &text)
{
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional(v) : std::nullopt;
}

int runDac(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    const auto uout = volts(r.args[1]);
    const QString urefText = r.parser.isSet(QStringLiteral("uref")) ? r.parser.value(QStringLiteral("uref"))
                                                                   : QStringLiteral("5");
    const auto uref = volts(urefText);
    if (!uout)
        return r.usage(QStringLiteral("keine Spannung: %1").arg(r.args[1]));
    if (!uref)
        return r.usage(QStringLiteral("keine Referenzspannung: %1").arg(urefText));
    const chips::pcf8591::OutputCode out = chips::pcf8591::outputCode(*uout, *uref);
    if (!out.ok() || out.aboveReference)
        return r.usage(QStringLiteral("%1 V liegt nicht zwischen 0 V und der Referenz %2 V").arg(r.args[1], urefText));
    if (auto refused = r.refuseWrite(QStringLiteral("Ausgangscode %1 an %2").arg(out.code).arg(addressText(*address))))
        return *refused;
    const chips::Outcome o = chips::pcf8591::writeControl(uint8_t(*address << 1), converterControl(), out.code);
    if (!o.ok())
        return r.fail(nackText(*address, o, {converterControl(), out.code}));
    r.out() << out.code << '\n';
    return 0;
}

int runLcd(Run &r)
{
    int code = 0;
    const auto address = r.address(r.args[0], &code);
    if (!address)
        return code;
    namespace lcd = chips::pcf8576;
    Fill_Segment_Table();
    std::vector<lcd::SegmentPair> pairs;
    for (const char32_t c : r.args[1].toUcs4()) {
        const int index = segmentIndexOf(c);
        if (index < 0)
            return r.usage(QStringLiteral("das Zeichen %1 hat keine Segmente").arg(QString::fromUcs4(&c, 1)));
        if (pairs.size() < size_t(lcd::kPositions))
            pairs.push_back({Segment_Table[size_t(index)].First, Segment_Table[size_t(index)].Second});
    }
    if (auto refused = r.refuseWrite(QStringLiteral("\"%1\" an %2").arg(r.args[1], addressText(*address))))
        return *refused;
    // The Display page's settings as it opens: four backplanes, 1/3 bias,
    // display on, normal power, no blinking; no symbols.
    const auto commands = lcd::commandBytes(lcd::modeSetByte(int(lcd::DriveMode::Mux4), false, true, false),
                                            lcd::blinkByte(int(lcd::BlinkFrequency::Off), false));
    const auto display = lcd::displayBytes(pairs, 0, 0);
    const chips::Outcome o = lcd::sendFrame(uint8_t(*address << 1), commands, display);
    if (!o.ok())
        return r.fail(nackText(*address, o, std::vector<uint8_t>(commands.begin(), commands.end())));
    return 0;
}

const Command kCommands[] = {
    {"cable", "cable", "testet das Adapterkabel: Cable OK / Cable Not OK", 0, 0, runCable},
    {"detect", "detect [-r] [-a] [--list] [ERSTE LETZTE]",
     "sucht Bausteine (Raster wie i2cdetect; --list: eine Zeile je Baustein mit Namen aus I2CDef.txt)", 0, 2,
     runDetect},
    {"get", "get [-a] ADR [REG]", "liest ein Byte, mit REG das Register REG (wiederholter Start)", 1, 2, runGet},
    {"set", "set [-y] [-a] ADR REG [WERT...]", "schreibt REG und die Werte in einer Übertragung", 2, -1, runSet},
    {"dump", "dump [-a] ADR [ERSTE LETZTE]", "liest die Register 0x00 bis 0xff (Layout wie i2cdump)", 1, 3, runDump},
    {"transfer", "transfer [-y] [-a] NACHRICHT [DATEN] [NACHRICHT [DATEN]] ...",
     "Nachrichten wie i2ctransfer (w2@0x50 0x00 0x10 r4), durch wiederholte Starts verbunden", 1, -1,
     runTransferCommand},
    {"eeprom", "eeprom read|write|verify [-y] [--size N] ADR DATEI",
     "24C02-EEPROM: binär, Intel-HEX bei .hex, - für Text auf der Standardausgabe; schreibt in Seiten zu 8 Bytes und prüft",
     3, 3, runEeprom},
    {"temp", "temp ADR [--watch]", "Temperatur in °C (LM75); --watch: einmal je Sekunde", 1, 1, runTemp},
    {"adc", "adc ADR", "AD/DA-Wandler (PCF8591): die Codes der vier Eingänge", 1, 1, runAdc},
    {"dac", "dac [-y] ADR VOLT [--uref V]", "AD/DA-Wandler: die Ausgangsspannung (Referenz 5 V, wenn nicht --uref)", 2, 2,
     runDac},
    {"lcd", "lcd [-y] ADR TEXT", "LCD-Treiber (PCF8576): TEXT auf den acht Stellen", 2, 2, runLcd},
    {"io", "io [-y] ADR [BYTE]", "IO-Erweiterung (PCF8574): gibt alle Pins frei und liest sie, oder schreibt BYTE", 1, 2,
     runIo},
};

QString generalUsage()
{
    QString text = QStringLiteral("Aufruf: %1 [BUS-OPTIONEN] BEFEHL [OPTIONEN] [ARGUMENTE]\n\n"
                                  "Der Bus von der Befehlszeile, Adressen mit 7 Bit wie bei den\n"
                                  "Linux-I2C-Werkzeugen (die IO-Erweiterung am Adressbyte 0x40 ist 0x20).\n\n"
                                  "Befehle:\n")
                       .arg(kProgram);
    for (const Command &c : kCommands)
        text += QStringLiteral("  %1\n      %2\n").arg(QLatin1String(c.synopsis), QString::fromUtf8(c.summary));
    text += QStringLiteral("\nBus-Optionen:\n") + busOptionsUsage() +
            QStringLiteral("  --com N            die Schnittstelle COMN steht für COM1 (COM1 ist %1)\n")
                .arg(SystemPortMap::defaultDevice(1)) +
            QStringLiteral("  --version          Name und Version des Programms\n"
                           "  --help             diese Hilfe; BEFEHL --help die des Befehls\n\n"
                           "Schreibende Befehle fragen am Terminal nach; -y schreibt ohne Frage,\n"
                           "ohne Terminal ist -y nötig. Ende mit 0: erledigt, 1: Bus oder Baustein\n"
                           "gescheitert, 2: Aufruf abgelehnt.\n");
    return text;
}

QString commandUsage(const Command &c)
{
    const struct {
        const char *command;
        const char *lines;
    } own[] = {
        {"detect", "  -r        Leseprobe (Leseadressbyte, ein Byte ohne Bestätigung) statt Schreibprobe\n"
                   "  --list    eine Zeile je gefundenem Baustein: Adresse, Adressbytes, Name\n"},
        {"eeprom", "  --size N  Größe des Speichers in Bytes (1 bis 256, sonst 256)\n"},
        {"temp", "  --watch   einmal je Sekunde, bis Strg-C\n"},
        {"dac", "  --uref V  Referenzspannung in Volt (sonst 5)\n"},
    };
    QString text = QStringLiteral("Aufruf: %1 [BUS-OPTIONEN] %2\n\n%3\n\n"
                                  "  -y        schreibt ohne zu fragen\n"
                                  "  -a        erlaubt auch die Adressen 0x00 bis 0x07 und 0x78 bis 0x7f\n")
                       .arg(kProgram, QLatin1String(c.synopsis), QString::fromUtf8(c.summary));
    for (const auto &o : own) {
        if (qstrcmp(o.command, c.name) == 0)
            text += QString::fromUtf8(o.lines);
    }
    return text;
}

// --com N: the port the window calls COMn (/dev/ttyS(N-1) on Linux) stands
// for the bus port, as --port DEVICE does with its device.
void addComOption(QCommandLineParser &parser)
{
    parser.addOption({QStringLiteral("com"), QString(), QStringLiteral("N")});
}

bool comPort(const QCommandLineParser &parser, BusOptions &bus, QString *error)
{
    if (!parser.isSet(QStringLiteral("com")))
        return true;
    bool ok = false;
    const int n = parser.value(QStringLiteral("com")).toInt(&ok);
    if (!ok || n < 1 || n > 255) {
        *error = QStringLiteral("--com braucht eine Schnittstellennummer ab 1: %1").arg(parser.value(QStringLiteral("com")));
        return false;
    }
    if (!bus.port.isEmpty() || bus.simulate) {
        *error = QStringLiteral("--com und %1 schließen einander aus")
                     .arg(bus.simulate ? QStringLiteral("--simulate") : QStringLiteral("--port"));
        return false;
    }
    bus.port = SystemPortMap::defaultDevice(n);
    return true;
}

void addCommandOptions(QCommandLineParser &parser)
{
    addBusOptions(parser);
    addComOption(parser);
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    parser.addOption({QStringLiteral("y"), QString()});
    parser.addOption({QStringLiteral("a"), QString()});
    parser.addOption({QStringLiteral("r"), QString()});
    parser.addOption({QStringLiteral("list"), QString()});
    parser.addOption({QStringLiteral("size"), QString(), QStringLiteral("N")});
    parser.addOption({QStringLiteral("watch"), QString()});
    parser.addOption({QStringLiteral("uref"), QString(), QStringLiteral("V")});
}

// Bus options may stand before or after the command.
BusOptions mergeBusOptions(BusOptions a, const BusOptions &b)
{
    a.simulate = a.simulate || b.simulate;
    for (auto [to, from] : {std::pair{&a.simulationFile, &b.simulationFile}, std::pair{&a.port, &b.port},
                            std::pair{&a.trace, &b.trace}, std::pair{&a.log, &b.log}}) {
        if (!from->isEmpty())
            *to = *from;
    }
    a.verbose = a.verbose || b.verbose;
    return a;
}

} // namespace

int runI2cTool(const QStringList &rawArgs, ToolIo &io)
{
    QTextStream &out = *io.out;
    QTextStream &err = *io.err;
    auto refuse = [&](const QString &message) {
        err << kProgram << ": " << message << '\n'
            << "Aufruf: " << kProgram << " [BUS-OPTIONEN] BEFEHL ... (--help zeigt alle)\n";
        err.flush();
        return 2;
    };

    QString error;
    const QStringList args = prepareBusArguments(rawArgs, &error);
    if (!error.isEmpty())
        return refuse(error);

    // The options before the command; everything from the command on is its own.
    QCommandLineParser global;
    global.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    global.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    addBusOptions(global);
    addComOption(global);
    global.addOption({{QStringLiteral("h"), QStringLiteral("help")}, QString()});
    global.addOption({QStringLiteral("version"), QString()});
    if (!global.parse(args))
        return refuse(parserError(global));
    if (global.isSet(QStringLiteral("version"))) {
        out << kProgram << ' ' << BREVATEL_VERSION << '\n';
        return 0;
    }
    BusOptions bus = busOptions(global, &error);
    if (!error.isEmpty())
        return refuse(error);
    if (!comPort(global, bus, &error))
        return refuse(error);
    const QStringList rest = global.positionalArguments();
    if (global.isSet(QStringLiteral("help")) || rest.isEmpty()) {
        if (rest.isEmpty() && !global.isSet(QStringLiteral("help")))
            return refuse(QStringLiteral("kein Befehl angegeben"));
        out << generalUsage();
        return 0;
    }

    const Command *command = nullptr;
    for (const Command &c : kCommands) {
        if (rest.first() == QLatin1String(c.name))
            command = &c;
    }
    if (!command)
        return refuse(QStringLiteral("unbekannter Befehl: %1").arg(rest.first()));

    QCommandLineParser parser;
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
    addCommandOptions(parser);
    Run run{*command, io, parser, {}, false, false};
    if (!parser.parse(QStringList{kProgram} + rest.mid(1)))
        return run.usage(parserError(parser));
    if (parser.isSet(QStringLiteral("help"))) {
        out << commandUsage(*command);
        return 0;
    }
    bus = mergeBusOptions(bus, busOptions(parser, &error));
    if (error.isEmpty())
        comPort(parser, bus, &error);
    if (bus.simulate && !bus.port.isEmpty() && error.isEmpty())
        error = QStringLiteral("--simulate und --port schließen einander aus");
    if (!error.isEmpty())
        return run.usage(error);
    run.args = parser.positionalArguments();
    run.yes = parser.isSet(QStringLiteral("y"));
    run.all = parser.isSet(QStringLiteral("a"));
    if (run.args.size() < command->minArgs || (command->maxArgs >= 0 && run.args.size() > command->maxArgs))
        return run.usage(run.args.size() < command->minArgs ? QStringLiteral("zu wenige Argumente")
                                                            : QStringLiteral("zu viele Argumente"));

    BusSetup setup;
    auto verbose = [&err](const QString &line) {
        err << line << '\n';
        err.flush();
    };
    if (const QString problem = setUpBus(bus, setup, io.simulation, verbose); !problem.isEmpty())
        return run.fail(problem);

    Open_COM(1);
    int code;
    if (!defaultBus().handle()) {
        const QString device = bus.simulate ? QStringLiteral("COM1")
                               : !bus.port.isEmpty() ? bus.port
                                                     : SystemPortMap::defaultDevice(1);
        code = run.fail(QStringLiteral("%1 kann nicht geöffnet werden").arg(device));
    } else {
        code = command->run(run);
        Close_COM();
    }
    out.flush();
    for (const QString &problem : setup.finish())
        code = std::max(code, run.fail(problem));
    return code;
}
