// Bus description files (--simulate=FILE).
//
// A plain text file, one statement per line; blank lines and everything
// from a '#' to the end of a line are ignored. Words are separated by blanks;
// part names, keys and fault names are case-insensitive.
//
//   PART ADDRESS [KEY=VALUE ...]     a chip at a write address byte
//   fault KIND                       a fault of the lines (at most one)
//   fault vanish ADDRESS after=N     the chip at ADDRESS vanishes once it has
//                                    taken part in N more bytes
//   fault unplug after=N             from the N-th line call on, every call
//                                    fails with EIO: a USB adapter pulled out
//                                    (at most one line)
//   adapter KIND                     what stands between the port and the
//                                    bus (at most one line): direct (the
//                                    default), live, cached, frozen or cdc,
//                                    as AdapterKind in simulatedbus.h says
//   latency TIME                     each line call takes TIME (at most one
//                                    line), such as 0.5ms or 125us: a USB
//                                    serial converter; 0 to 100 ms. Without
//                                    an adapter line it is the live kind.
//   lag TIME                         how late the status of the cached and
//                                    cdc kinds follows the bus (at most one
//                                    line; 1 ms by default); 0 to 100 ms
//   driver NAME                      the driver the port names, such as
//                                    ch341-uart (at most one line)
//   adapter wiring LEITUNGEN         the simulated adapter wires the bus as
//                                    LEITUNGEN says, in the form of --wiring
//                                    (sda=dtr,scl=rts,sense-sda=cts,
//                                    sense-scl=dcd,invert=sda); at most one
//                                    line
//
// ADDRESS and byte values are hexadecimal with 0x (0x40) or decimal (64).
// Voltages and temperatures are decimal numbers with a point or a comma.
//
// PART is one of the chip kinds in chipkinds.cpp, which also gives the keys
// each kind takes and what they mean.
//
//   fault KIND: no-adapter (CTS and DCD stay off), no-supply (both lines
//   read low), sda-stuck-low, scl-stuck-low.
//
// Only even addresses (write address bytes) are given; each address holds
// one chip. A line that breaks a rule refuses the whole file, and the
// message names the line. Lines end in LF, CR LF or CR alike; a control
// character other than a tab is refused, and so is a file larger than
// kMaxDescriptionBytes, which no description needs, and one that is no
// regular file (a FIFO would block the start, a device such as /dev/zero
// never ends).

#include "sim/busdescription.h"

#include "bus/adapter.h"
#include "files/filereader.h"

#include "sim/chipkinds.h"
#include "sim/descriptionvalues.h"
#include "sim/simulatedbus.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <optional>

namespace {
struct AdapterName {
    const char *name;
    AdapterKind kind;
};
constexpr AdapterName kAdapterNames[] = {
    {"direct", AdapterKind::Direct}, {"live", AdapterKind::Live}, {"cached", AdapterKind::Cached},
    {"frozen", AdapterKind::Frozen}, {"cdc", AdapterKind::Cdc},
};
} // namespace

QString adapterName(AdapterKind kind)
{
    for (const AdapterName &a : kAdapterNames) {
        if (a.kind == kind)
            return QLatin1String(a.name);
    }
    return {};
}

std::optional<AdapterKind> adapterNamed(const QString &name)
{
    for (const AdapterName &a : kAdapterNames) {
        if (name.compare(QLatin1String(a.name), Qt::CaseInsensitive) == 0)
            return a.kind;
    }
    return std::nullopt;
}

QString adapterNameList()
{
    QStringList names;
    for (const AdapterName &a : kAdapterNames)
        names << QLatin1String(a.name);
    return names.join(QStringLiteral(", "));
}

namespace {

class LineError {
public:
    explicit LineError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

uint8_t parseAddress(const QStringList &words, int index)
{
    if (index >= words.size())
        throw LineError(QStringLiteral("die Adresse fehlt"));
    const std::optional<uint8_t> a = parseDescriptionByte(words[index]);
    if (!a)
        throw LineError(QStringLiteral("%1 ist keine Adresse (erwartet etwa 0x40)").arg(quotedWord(words[index])));
    if (*a & 1)
        throw LineError(QStringLiteral("%1 ist eine Leseadresse: anzugeben ist die gerade Schreibadresse")
                            .arg(quotedWord(words[index])));
    return *a;
}

std::pair<QString, QString> splitSetting(const QString &word)
{
    const qsizetype eq = word.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == word.size() - 1)
        throw LineError(QStringLiteral("%1 hat nicht die Form NAME=WERT").arg(quotedWord(word)));
    return {word.left(eq).toLower(), word.mid(eq + 1)};
}

constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

struct ParseState {
    int faultLine = 0;
    int latencyLine = 0;
    int unplugLine = 0;
    int adapterLine = 0;
    int wiringLine = 0;
    int lagLine = 0;
    int driverLine = 0;
    AdapterKind adapter = AdapterKind::Direct; // as the adapter line gave it
};

bool statusLags(AdapterKind kind)
{
    return kind == AdapterKind::Cached || kind == AdapterKind::Cdc;
}

// The after=N of a fault from words[from] on: a count of at least 1.
// counted says what is counted, for the message when it is missing.
int parseAfter(const QStringList &words, int from, const QString &fault, const QString &counted)
{
    int after = 0;
    for (int i = from; i < words.size(); ++i) {
        const auto [key, value] = splitSetting(words[i]);
        if (key != QLatin1String("after"))
            throw LineError(QStringLiteral("unbekannte Angabe %1 bei %2 (möglich: after)").arg(quotedWord(key), fault));
        const std::optional<int> n = parseDescriptionInteger(value);
        if (!n || *n < 1)
            throw LineError(badValueMessage(key, value));
        after = *n;
    }
    if (after == 0)
        throw LineError(QStringLiteral("%1 braucht after=ANZAHL (%2)").arg(fault, counted));
    return after;
}

// "0.5ms", "0,5ms", "125us", "125µs", "0": a time of 0 to 100 ms.
std::optional<std::chrono::nanoseconds> parseLineTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)(ms|us|µs)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<double> value = parseDecimal(m.captured(1));
    const QString unit = m.captured(2).toLower();
    if (!value || (unit.isEmpty() && *value != 0.0))
        return std::nullopt;
    const double ns = *value * (unit == QLatin1String("ms") ? 1e6 : 1e3);
    if (ns > 100e6)
        return std::nullopt;
    return std::chrono::nanoseconds(std::llround(ns));
}

// The first character that has no place in a description, as a refusal.
void refuseControlCharacters(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        const char16_t c = line[i].unicode();
        if ((c < 0x20 && c != u'\t') || c == 0x7F)
            throw LineError(QStringLiteral("unzulässiges Zeichen 0x%1 an Stelle %2")
                                .arg(QString::number(int(c), 16).rightJustified(2, QLatin1Char('0')).toUpper())
                                .arg(i + 1));
    }
}

// The one word after a keyword, refusing a missing one (missing names what
// belongs there) and anything after it.
QString singleWord(const QStringList &words, const QString &missing)
{
    if (words.size() < 2)
        throw LineError(QStringLiteral("nach %1 fehlt %2").arg(words[0].toLower(), missing));
    if (words.size() > 2)
        throw LineError(QStringLiteral("nach %1 %2 folgt nichts mehr, hier steht aber %3")
                            .arg(words[0].toLower(), words[1], quotedWord(words[2])));
    return words[1];
}

std::chrono::nanoseconds lineTime(const QStringList &words, const QString &missing)
{
    const QString word = singleWord(words, missing);
    const std::optional<std::chrono::nanoseconds> time = parseLineTime(word);
    if (!time)
        throw LineError(QStringLiteral("%1 ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)").arg(quotedWord(word)));
    return *time;
}

// A second line of a kind that is allowed once; what names it in the message.
void once(int &line, int lineNumber, const QString &what)
{
    if (line != 0)
        throw LineError(QStringLiteral("nur %1 je Bus; die erste steht in Zeile %2").arg(what).arg(line));
    line = lineNumber;
}

QString lagRefusal(AdapterKind kind)
{
    return QStringLiteral("lag gilt nur für adapter cached und cdc, hier ist adapter %1").arg(adapterName(kind));
}

QString directLatencyRefusal()
{
    return QStringLiteral("adapter direct antwortet ohne Latenz; ein Wandler mit Latenz ist adapter live");
}

void parseLine(SimulatedBus &bus, const QStringList &words, int lineNumber, ParseState &state)
{
    const QString first = words[0].toLower();
    if (first == QLatin1String("latency")) {
        const std::chrono::nanoseconds latency =
            lineTime(words, QStringLiteral("die Zeit je Leitungsaufruf (etwa 0.5ms)"));
        once(state.latencyLine, lineNumber, QStringLiteral("eine Latenz"));
        if (state.adapterLine != 0 && state.adapter == AdapterKind::Direct)
            throw LineError(directLatencyRefusal());
        bus.setLatency(latency);
        return;
    }
    if (first == QLatin1String("lag")) {
        const std::chrono::nanoseconds lag =
            lineTime(words, QStringLiteral("die Verspätung des Status (etwa 1ms)"));
        once(state.lagLine, lineNumber, QStringLiteral("eine Verspätung"));
        if (state.adapterLine != 0 && !statusLags(state.adapter))
            throw LineError(lagRefusal(state.adapter));
        bus.setLag(lag);
        return;
    }
    if (first == QLatin1String("adapter") && words.size() > 1 && words[1].toLower() == QLatin1String("wiring")) {
        if (words.size() < 3)
            throw LineError(QStringLiteral("nach adapter folgt wiring und die Verdrahtung (etwa adapter wiring invert=sda)"));
        if (words.size() > 3)
            throw LineError(QStringLiteral("nach adapter wiring %1 folgt nichts mehr, hier steht aber %2")
                                .arg(words[2], quotedWord(words[3])));
        QString error;
        const std::optional<AdapterWiring> wiring = parseWiring(words[2], &error);
        if (!wiring)
            throw LineError(error);
        if (state.wiringLine != 0)
            throw LineError(QStringLiteral("nur eine Verdrahtung je Bus; die erste steht in Zeile %1")
                                .arg(state.wiringLine));
        state.wiringLine = lineNumber;
        bus.setWiring(*wiring);
        return;
    }
    if (first == QLatin1String("adapter")) {
        const QString name = singleWord(words, QStringLiteral("die Art des Adapters (%1) oder wiring und die Verdrahtung").arg(adapterNameList()));
        const std::optional<AdapterKind> found = adapterNamed(name);
        if (!found)
            throw LineError(QStringLiteral("unbekannter Adapter %1 (möglich: %2, oder wiring und die Verdrahtung)")
                                .arg(quotedWord(name), adapterNameList()));
        once(state.adapterLine, lineNumber, QStringLiteral("eine Adapterzeile"));
        state.adapter = *found;
        if (state.lagLine != 0 && !statusLags(state.adapter))
            throw LineError(lagRefusal(state.adapter));
        if (state.latencyLine != 0 && state.adapter == AdapterKind::Direct)
            throw LineError(directLatencyRefusal());
        return;
    }
    if (first == QLatin1String("driver")) {
        static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9_-]{1,32}$"));
        const QString name = singleWord(words, QStringLiteral("der Name des Treibers (etwa ch341-uart)"));
        if (!form.match(name).hasMatch())
            throw LineError(QStringLiteral("%1 ist kein Treibername (etwa ch341-uart)").arg(quotedWord(name)));
        once(state.driverLine, lineNumber, QStringLiteral("eine Treiberzeile"));
        bus.setDriverName(name);
        return;
    }
    if (first == QLatin1String("fault")) {
        if (words.size() < 2)
            throw LineError(QStringLiteral("nach fault fehlt die Art der Störung"));
        const QString kind = words[1].toLower();
        if (kind == QLatin1String("vanish")) {
            const uint8_t address = parseAddress(words, 2);
            if (!bus.chip(address))
                throw LineError(QStringLiteral("an der Adresse %1 sitzt (noch) kein Baustein").arg(words[2]));
            bus.vanishAfter(address, parseAfter(words, 3, kind,
                                                QStringLiteral("Bytes, bis der Baustein verschwindet")));
            return;
        }
        if (kind == QLatin1String("unplug")) {
            const int after = parseAfter(words, 2, kind,
                                         QStringLiteral("Leitungsaufrufe, bis der Adapter abgezogen wird"));
            if (state.unplugLine != 0)
                throw LineError(QStringLiteral("nur ein unplug je Bus; das erste steht in Zeile %1")
                                    .arg(state.unplugLine));
            state.unplugLine = lineNumber;
            bus.unplugAfter(after);
            return;
        }
        BusFault fault = BusFault::None;
        if (kind == QLatin1String("no-adapter"))
            fault = BusFault::NoAdapter;
        else if (kind == QLatin1String("no-supply"))
            fault = BusFault::NoSupply;
        else if (kind == QLatin1String("sda-stuck-low"))
            fault = BusFault::SdaStuckLow;
        else if (kind == QLatin1String("scl-stuck-low"))
            fault = BusFault::SclStuckLow;
        else
            throw LineError(QStringLiteral("unbekannte Störung %1 (möglich: no-adapter, no-supply, sda-stuck-low, "
                                           "scl-stuck-low, vanish, unplug)")
                                .arg(quotedWord(words[1])));
        if (words.size() > 2)
            throw LineError(QStringLiteral("nach fault %1 folgt nichts mehr, hier steht aber %2")
                                .arg(kind, quotedWord(words[2])));
        if (state.faultLine != 0)
            throw LineError(QStringLiteral("nur eine Leitungsstörung je Bus; die erste steht in Zeile %1")
                                .arg(state.faultLine));
        state.faultLine = lineNumber;
        bus.setFault(fault);
        return;
    }

    const ChipKind *kind = findChipKind(words[0]);
    if (!kind)
        throw LineError(QStringLiteral("unbekannter Baustein %1 (bekannt sind %2, dazu fault)")
                            .arg(quotedWord(words[0]), chipKindList()));
    const uint8_t address = parseAddress(words, 1);
    std::unique_ptr<SimChip> chip = kind->make();
    const QString refusal = bus.attachRefusal(address, *chip);
    if (!refusal.isEmpty())
        throw LineError(refusal);
    SimChip &attached = bus.attachChip(address, std::move(chip));
    for (int i = 2; i < words.size(); ++i) {
        const auto [key, value] = splitSetting(words[i]);
        const QString refused = kind->apply(attached, key, value);
        if (!refused.isEmpty())
            throw LineError(refused);
    }
}

} // namespace

QString applyBusDescription(SimulatedBus &bus, const QString &text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    static const QRegularExpression lineEnds(QStringLiteral("\r\n|\r|\n"));
    ParseState state;
    const QStringList lines = text.split(lineEnds);
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        try {
            refuseControlCharacters(line);
            const qsizetype hash = line.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                line.truncate(hash);
            const QStringList words = line.split(blanks, Qt::SkipEmptyParts);
            if (words.isEmpty())
                continue;
            parseLine(bus, words, i + 1, state);
        } catch (const LineError &e) {
            return QStringLiteral("Zeile %1: %2").arg(i + 1).arg(e.text());
        }
    }
    if (state.lagLine != 0 && state.adapterLine == 0)
        return QStringLiteral("Zeile %1: %2").arg(state.lagLine).arg(lagRefusal(AdapterKind::Direct));
    // A bare latency line is a converter whose status is live, as it always was.
    if (state.adapterLine != 0)
        bus.setAdapter(state.adapter);
    else if (state.latencyLine != 0)
        bus.setAdapter(AdapterKind::Live);
    return QString();
}

QString loadBusDescription(SimulatedBus &bus, const QString &path)
{
    // Read as bytes, not in text mode: that would drop every CR, and with it
    // the line ends of a file written with CR alone.
    ReadRefusal why = ReadRefusal::None;
    const std::optional<QByteArray> bytes = readRegularFile(path, kMaxDescriptionBytes, &why);
    if (why == ReadRefusal::TooLarge)
        return QStringLiteral("Busbeschreibung %1 ist größer als 1 MB und wird nicht gelesen").arg(path);
    if (!bytes)
        return QStringLiteral("Busbeschreibung %1 kann nicht gelesen werden").arg(path);
    const QString text = QString::fromUtf8(*bytes);
    const QString error = applyBusDescription(bus, text);
    if (error.isEmpty())
        return error;
    return QStringLiteral("Busbeschreibung %1, %2").arg(path, error);
}

QString defaultBusDescription()
{
    return QStringLiteral(
        "# The default bus of --simulate\n"
        "PCF8574 0x40 outside=0xED       # P1 and P4 pulled low from outside\n"
        "PCF8591 0x90 uref=5 ain0=3.3 ain1=2.5 ain2=1.2 ain3=0.4\n"
        "PCF8576 0x70\n"
        "LM75    0x9E temperature=22.5\n"
        "24C02   0xA0 data=0x10:42,72,65,76,61,74,65,6C  # \"Brevatel\"\n");
}
