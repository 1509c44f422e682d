// The chips of the window's pages, each with the page's own transaction:
// the temperature sensor, the AD/DA converter, the LCD driver, the IO
// expander.

#include "chips/lm75.h"
#include "chips/pcf8574.h"
#include "chips/pcf8576.h"
#include "chips/pcf8591.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcometext.h"
#include "readings/readings.h"

#include <QTextStream>
#include <chrono>
#include <cmath>

namespace {

// --- Watching ----------------------------------------------------------------

constexpr double kShortestInterval = 0.1;  // seconds
// watchOptions() quotes both bounds as text in its message, and the help of kWatchOptions repeats
// them, so a changed limit has to change in all three places.
constexpr double kLongestInterval = 3600.0;

// --watch, --interval and --csv as one command takes them.
struct Watch {
    bool on = false;
    // Independent of on: --csv without --watch prints the header and one line.
    bool csv = false;
    // The value used when --interval is absent; the help text promises the same one second.
    std::chrono::milliseconds interval{1000};
};

// Reads the options before the bus is touched. nullopt means the command line was refused: usage()
// has then given its message and *code holds kExitRefused. On success *code is left alone.
std::optional<Watch> watchOptions(Run &r, int *code)
{
    Watch w;
    w.on = r.isSet("watch");
    w.csv = r.isSet("csv");
    if (r.isSet("interval")) {
        const auto seconds = parseDecimal(r.value("interval"));
        if (!w.on) {
            *code = r.usage(QStringLiteral("--interval gilt nur mit --watch"));
            return std::nullopt;
        }
        // An unreadable number and one outside the limits get the same answer, which quotes the
        // text as typed.
        if (!seconds || *seconds < kShortestInterval || *seconds > kLongestInterval) {
            *code = r.usage(QStringLiteral("--interval muss 0,1 bis 3600 Sekunden sein: %1").arg(r.value("interval")));
            return std::nullopt;
        }
        // Rounds to whole milliseconds, so 0.1 becomes 100 and a product that lands just under a
        // whole number is not cut down by one.
        w.interval = std::chrono::milliseconds(std::llround(*seconds * 1000.0));
    }
    return w;
}

// Reads once, or again and again with --watch until Ctrl-C, which ends the
// watch after a stop on the bus with kExitDone. read() answers the line to
// print (plain or CSV), or nullopt with *code set when it failed.
template <typename Read>
int watchOrOnce(Run &r, const Watch &w, const QString &csvHeader, Read read)
{
    // Only gathered here. The header goes out with the first line's publish(), so it is held back
    // as well when the port failed during the first reading.
    if (w.csv)
        r.out() << csvHeader;
    for (;;) {
        int code = kExitDone;
        const std::optional<QString> line = read(&code);
        if (!line) {
            // Under --watch an interruption is the normal end, so its code becomes kExitDone.
            // Every other code, a chip that stopped answering for instance, still ends the watch
            // as a failure.
            if (w.on && code == kExitInterrupted)
                return kExitDone;
            return code;
        }
        r.out() << *line;
        // Publishing inside the loop brings each line out as soon as it is read, and stops the
        // watch at the first port fault or unwritable output.
        if (const int unusable = r.publish())
            return unusable;
        if (!w.on)
            return kExitDone;
        // The interval is passed on after the reading, so the time on the bus comes on top of it.
        // Without a wait function, or when it answers false, the watch ends as done; --watch then
        // gives a single reading.
        if (!r.io.wait || !r.io.wait(w.interval))
            return kExitDone;
    }
}

// Run::confirmAnswering for a reading; a Ctrl-C before it ends a watch quietly.
int confirmReading(Run &r, const Watch &w)
{
    // Tested here first because confirmAnswering() would answer the same stop with a message on
    // standard error.
    if (w.on && chips::stopRequested())
        return kExitInterrupted;
    return r.confirmAnswering();
}

// The time stamp of a CSV line; 0 when the run was given no clock.
qint64 nowMsecs(const Run &r)
{
    return r.io.nowMsecs ? r.io.nowMsecs() : 0;
}

// --- The chips -------------------------------------------------------------

int runTemp(Run &r)
{
    int code = 0;
    const auto w = watchOptions(r, &code);
    if (!w)
        return code;
    if (const int unusable = r.ensureBus())
        return unusable;
    return watchOrOnce(r, *w, readings::TemperatureReading::csvHeader(), [&](int *failed) -> std::optional<QString> {
        // Taken before the transaction, so the stamp is the start of the reading and does not
        // include the time of the confirming probe.
        const qint64 when = nowMsecs(r);
        const chips::Outcome o = chips::lm75::readRegister(r.bus, r.address.writeByte(), chips::lm75::kTemperature);
        // Run::failed() prints its message and returns the exit code. It is passed by for an
        // interrupted watch, which has to end without a word. The register pointer goes along as
        // the data sent, for the text about a missing acknowledge.
        if (!o.ok()) {
            // Ctrl-C in the middle of a read ends a watch quietly.
            *failed = o.interrupted && w->on ? kExitInterrupted : r.failed(o, {chips::lm75::kTemperature});
            return std::nullopt;
        }
        if (const int vanished = confirmReading(r, *w)) {
            *failed = vanished;
            return std::nullopt;
        }
        // The bytes are used only after both the outcome and the probe were good; a chip that
        // vanished during the read would otherwise yield a believable temperature from 0xFF bytes.
        const double degrees = chips::lm75::toDegrees(o.bytes[0], o.bytes[1]);
        if (w->csv)
            return readings::TemperatureReading{when, degrees}.csvLine();
        // QString::number() ignores the locale, so the output has a decimal point (25.5) even
        // though the messages are German.
        return QString::number(degrees, 'f', 1) + QLatin1Char('\n');
    });
}

// The converter's control byte for the commands: the four inputs single
// ended, the channel advancing after each conversion, the analog output on
// (as the ADDA page always sends it; its code is kept).
uint8_t converterControl()
{
    // The one source for adc and dac. If adc sent a byte that switches the output off, a reading
    // would end the voltage dac had set.
    return chips::pcf8591::kPageControl;
}

// One reading is two transfers, the control byte and then the inputs, followed by the probe of
// confirmReading(). The result is raw codes, not volts, since this command takes no reference
// voltage.
int runAdc(Run &r)
{
    int code = 0;
    const auto w = watchOptions(r, &code);
    if (!w)
        return code;
    if (const int unusable = r.ensureBus())
        return unusable;
    const uint8_t addressByte = r.address.writeByte();
    return watchOrOnce(r, *w, readings::InputsReading::csvHeader(), [&](int *failed) -> std::optional<QString> {
        const qint64 when = nowMsecs(r);
        const std::vector<uint8_t> control{converterControl()};
        chips::Outcome o = chips::writeTransfer(r.bus, addressByte, control);
        // The read replaces the outcome only after a successful write, so the test below sees
        // whichever transfer failed first.
        if (o.ok())
            o = chips::pcf8591::readInputs(r.bus, addressByte);
        // The control byte is named only when a data byte was refused; for a refused address there
        // is no data to report.
        if (!o.ok()) {
            *failed = o.interrupted && w->on ? kExitInterrupted
                                             : r.failed(o, o.nack == chips::Nack::Data ? control : std::vector<uint8_t>{});
            return std::nullopt;
        }
        if (const int vanished = confirmReading(r, *w)) {
            *failed = vanished;
            return std::nullopt;
        }
        if (w->csv) {
            readings::InputCodes codes{};
            // Copies exactly as many codes as the CSV line has fields, so o.bytes must hold at
            // least that many.
            std::copy_n(o.bytes.begin(), codes.size(), codes.begin());
            return readings::InputsReading{when, codes}.csvLine();
        }
        // Plain output is one line of decimal codes parted by blanks, such as 0 128 255 17.
        QStringList codes;
        for (uint8_t b : o.bytes)
            codes << QString::number(b);
        return codes.join(QLatin1Char(' ')) + QLatin1Char('\n');
    });
}

// Settles everything the command line can decide first, then asks, then checks the bus. A wrong
// voltage or a "no" therefore sends nothing.
int runDac(Run &r)
{
    const auto uout = parseDecimal(r.args[1]);
    // Kept as text so that the messages show the reference as typed; the default runs through the
    // same parsing as a given value. The 5 also stands in the help of kDacOptions.
    const QString urefText = r.isSet("uref") ? r.value("uref") : QStringLiteral("5");
    const auto uref = parseDecimal(urefText);
    if (!uout)
        return r.usage(QStringLiteral("keine Spannung: %1").arg(r.args[1]));
    if (!uref)
        return r.usage(QStringLiteral("keine Referenzspannung: %1").arg(urefText));
    // A voltage out of range is refused, not replaced by the nearest code.
    const chips::pcf8591::OutputCode out = chips::pcf8591::outputCode(*uout, *uref);
    if (!out.ok() || out.aboveReference)
        return r.usage(QStringLiteral("%1 V liegt nicht zwischen 0 V und der Referenz %2 V").arg(r.args[1], urefText));
    if (auto refused = r.refuseWrite(QStringLiteral("Ausgangscode %1 an %2").arg(out.code).arg(addressText(r.address))))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    const chips::Outcome o = chips::pcf8591::writeControl(r.bus, r.address.writeByte(), converterControl(), out.code);
    // Both bytes in the order they are sent, so that the message can name the one not
    // acknowledged.
    if (!o.ok())
        return r.failed(o, {converterControl(), out.code});
    r.out() << out.code << '\n';
    return kExitDone;
}

// Translates the whole text before asking or sending, so one character without segments refuses
// the command and the display keeps what it shows.
int runLcd(Run &r)
{
    namespace lcd = chips::pcf8576;
    Fill_Segment_Table();
    // UTF-32 makes each code point one element; in UTF-16 a character beyond 0xFFFF would be two
    // halves, and the message below could name only one of them.
    const std::u32string text = r.args[1].toStdU32String();
    const auto pairs = lcd::textSegments(text);
    if (!pairs) {
        // textSegments() says only that it failed, so the text is searched again for the first
        // character to name. The question mark stands in when none is found, as the end iterator
        // must not be read.
        const auto bad = std::find_if(text.begin(), text.end(), [](char32_t c) { return segmentIndexOf(c) < 0; });
        const char32_t c = bad == text.end() ? U'?' : *bad;
        return r.usage(QStringLiteral("das Zeichen %1 hat keine Segmente").arg(QString::fromUcs4(&c, 1)));
    }
    if (auto refused = r.refuseWrite(QStringLiteral("\"%1\" an %2").arg(r.args[1], addressText(r.address))))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    // The Display page's settings as it opens; no symbols.
    const auto &commands = lcd::kOpeningCommands;
    const auto display = lcd::displayBytes(*pairs, 0, 0);
    const chips::Outcome o = lcd::sendFrame(r.bus, r.address.writeByte(), commands, display);
    if (!o.ok())
        return r.failed(o, std::vector<uint8_t>(commands.begin(), commands.end()));
    return kExitDone;
}

// The number of arguments picks the direction: ADR alone reads the pins, ADR BYTE writes the
// latch. Both change the outputs, so both go through refuseWrite().
int runIo(Run &r)
{
    int code = 0;
    const uint8_t addressByte = r.address.writeByte();
    if (r.args.size() == 1) {
        // Reading the pins releases them all first, as the IO page does: a
        // pin the latch drives low would read low whatever is outside.
        if (auto refused = r.refuseWrite(
                QStringLiteral("Alle Pins von %1 werden losgelassen (0xff) und gelesen").arg(addressText(r.address))))
            return *refused;
        if (const int unusable = r.ensureBus())
            return unusable;
        const chips::Outcome o = chips::pcf8574::readPort(r.bus, addressByte);
        if (!o.ok())
            return r.failed(o, {chips::pcf8574::kAllPinsReleased});
        // A vanished chip reads as 0xFF, the same value as eight high pins. Only this probe tells
        // the two apart, so it comes before the output.
        if (const int vanished = r.confirmAnswering())
            return vanished;
        r.out() << hex2(o.bytes[0]) << '\n';
        return kExitDone;
    }
    // Takes 255, 0xff and 0377 alike; the message for anything else has been given when value is
    // empty.
    const auto value = r.byte(r.args[1], QStringLiteral("BYTE"), &code);
    if (!value)
        return code;
    if (auto refused = r.refuseWrite(QStringLiteral("%1 an %2").arg(hex2(*value), addressText(r.address))))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    const chips::Outcome o = chips::pcf8574::writePort(r.bus, addressByte, *value);
    if (!o.ok())
        return r.failed(o, {*value});
    return kExitDone;
}

// Shared by temp and adc, which ask nothing, hence the -y that is merely accepted. Run::isSet()
// looks names up in this table, so an option missing here counts as not set even if the code asks
// for it.
constexpr OptionSpec kWatchOptions[] = {
    kYesTakenOption,
    kForceOption,
    {"watch", nullptr, "liest immer wieder, bis Strg-C"},
    {"csv", nullptr, "Zeilen wie der Export des Fensters: Zeit;Werte, Kopfzeile zuerst"},
    {"interval", "SEKUNDEN", "mit --watch: Abstand der Lesungen, 0,1 bis 3600 (sonst 1)"},
};
constexpr OptionSpec kDacOptions[] = {
    kYesOption,
    kForceOption,
    {"uref", "V", "Referenzspannung in Volt (sonst 5)"},
};
constexpr OptionSpec kWriteOptions[] = {kYesOption, kForceOption};

// Within 0x48 to 0x4f, shared by the LM75 and the PCF8591, the command
// chosen says which chip is meant.
constexpr ChipKind kLm75{"LM75", chips::kLm75Addresses};
constexpr ChipKind kPcf8591{"PCF8591", chips::kPcf8591Addresses};
constexpr ChipKind kPcf8576{"PCF8576", chips::kPcf8576Addresses};
constexpr ChipKind kPcf8574{"PCF8574", chips::kPcf8574Addresses};

// The three numbers are the fewest arguments, the most, and the index of ADR. The run functions
// rely on them: dac and lcd read args[1] unchecked because two arguments are required, and io
// tells reading from writing by one or two.
const Command kCommands[] = {
    {"temp", "ADR", "Temperatur in °C (LM75)", kWatchOptions, 1, 1, 0, runTemp, &kLm75},
    {"adc", "ADR", "AD/DA-Wandler (PCF8591): die Codes der vier Eingänge", kWatchOptions, 1, 1, 0, runAdc,
     &kPcf8591},
    {"dac", "ADR VOLT", "AD/DA-Wandler: die Ausgangsspannung (Referenz 5 V, wenn nicht --uref)", kDacOptions, 2, 2, 0,
     runDac, &kPcf8591},
    {"lcd", "ADR TEXT", "LCD-Treiber (PCF8576): TEXT auf den acht Stellen", kWriteOptions, 2, 2, 0, runLcd, &kPcf8576},
    {"io", "ADR [BYTE]", "IO-Erweiterung (PCF8574): gibt alle Pins frei und liest sie, oder schreibt BYTE",
     kWriteOptions, 1, 2, 0, runIo, &kPcf8574},
};

} // namespace

// The span points into the static table and stays valid for the whole run of the program.
std::span<const Command> chipCommands()
{
    return kCommands;
}
