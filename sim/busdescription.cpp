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
//   latency TIME                     each line call takes TIME (at most one
//                                    line), such as 0.5ms or 125us: a USB
//                                    serial converter; 0 to 100 ms
//
// ADDRESS and byte values are hexadecimal with 0x (0x40) or decimal (64).
// Voltages and temperatures are decimal numbers with a point or a comma.
//
//   PART     addresses        keys
//   PCF8574  0x40 .. 0x4E     outside=BYTE   outside drive: a 0 bit pulls that
//                                            pin low (default 0xFF)
//   PCF8591  0x90 .. 0x9E     uref=VOLTS (default 5), ain0= .. ain3=VOLTS (0)
//   24C02    0xA0 .. 0xAE     fill=BYTE (default 0xFF),
//                             data=ADDRESS:HH,HH,...  bytes (hex) from ADDRESS,
//                             write_cycle_ms=MS (default 5)
//   PCF8576  0x70, 0x72       subaddress=0..7 (pins A0-A2, default 0)
//   LM75     0x90 .. 0x9E     temperature=DEGREES (default 25)
//
//   fault KIND: no-adapter (CTS and DCD stay off), no-supply (both lines
//   read low), sda-stuck-low, scl-stuck-low.
//
// Only even addresses (write address bytes) are given; each address holds
// one chip. A line that breaks a rule refuses the whole file, and the
// message names the line. Lines end in LF, CR LF or CR alike; a control
// character other than a tab is refused, and so is a file larger than
// kMaxDescriptionBytes, which no description needs (an endless device such
// as /dev/zero included).

#include "sim/busdescription.h"

#include "sim/addaconverter.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "sim/simulatedbus.h"
#include "sim/temperaturesensor.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

namespace {

std::optional<int> parseInteger(const QString &text)
{
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<uint8_t> parseByte(const QString &text)
{
    const std::optional<int> v = parseInteger(text);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return uint8_t(*v);
}

std::optional<double> parseReal(QString text)
{
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = text.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString quoted(const QString &s)
{
    return QStringLiteral("\"%1\"").arg(s);
}

class LineError {
public:
    explicit LineError(QString text) : m_text(std::move(text)) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

QString badValue(const QString &key, const QString &value)
{
    return QStringLiteral("%1 ist kein gültiger Wert für %2").arg(quoted(value), key);
}

// One KEY=VALUE setting applied to a freshly made chip.
void applySetting(SimChip &chip, const QString &key, const QString &value)
{
    const QString part = QLatin1String(chip.partName());
    auto unknown = [&](const char *known) {
        return LineError(QStringLiteral("unbekannte Angabe %1 beim %2 (möglich: %3)")
                             .arg(quoted(key), part, QLatin1String(known)));
    };
    auto byteValue = [&]() {
        const std::optional<uint8_t> b = parseByte(value);
        if (!b)
            throw LineError(badValue(key, value));
        return *b;
    };
    auto realValue = [&]() {
        const std::optional<double> r = parseReal(value);
        if (!r)
            throw LineError(badValue(key, value));
        return *r;
    };

    if (auto *io = dynamic_cast<SimIoExpander *>(&chip)) {
        if (key != QLatin1String("outside"))
            throw unknown("outside");
        io->setOutsideDrive(byteValue());
    } else if (auto *adda = dynamic_cast<SimAddaConverter *>(&chip)) {
        static const QRegularExpression ain(QStringLiteral("^ain([0-3])$"));
        const QRegularExpressionMatch m = ain.match(key);
        if (key == QLatin1String("uref")) {
            const double v = realValue();
            if (!(v > 0.0))
                throw LineError(QStringLiteral("uref muss größer als 0 sein, nicht %1").arg(value));
            adda->setReference(v);
        } else if (m.hasMatch()) {
            adda->setInput(m.captured(1).toInt(), realValue());
        } else {
            throw unknown("uref, ain0, ain1, ain2, ain3");
        }
    } else if (auto *eeprom = dynamic_cast<SimEeprom *>(&chip)) {
        if (key == QLatin1String("fill")) {
            eeprom->fill(byteValue());
        } else if (key == QLatin1String("write_cycle_ms")) {
            const double ms = realValue();
            if (ms < 0.0 || ms > 1000.0)
                throw LineError(QStringLiteral("write_cycle_ms muss zwischen 0 und 1000 liegen, nicht %1").arg(value));
            eeprom->setWriteCycle(std::chrono::nanoseconds(std::llround(ms * 1e6)));
        } else if (key == QLatin1String("data")) {
            const qsizetype colon = value.indexOf(QLatin1Char(':'));
            const std::optional<int> start = colon > 0 ? parseInteger(value.left(colon)) : std::nullopt;
            if (!start || *start < 0 || *start >= SimEeprom::kSize)
                throw LineError(QStringLiteral("data braucht die Form ADRESSE:HH,HH,... mit einer Adresse von 0 bis 255, nicht %1")
                                    .arg(quoted(value)));
            QByteArray bytes;
            const QStringList items = value.mid(colon + 1).split(QLatin1Char(','));
            for (QString item : items) {
                if (item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
                    item = item.mid(2);
                bool ok = false;
                const int b = item.toInt(&ok, 16);
                if (!ok || item.isEmpty() || item.size() > 2 || b < 0)
                    throw LineError(QStringLiteral("%1 in data ist kein Byte aus zwei Hexadezimalziffern").arg(quoted(item)));
                bytes.append(char(b));
            }
            if (*start + bytes.size() > SimEeprom::kSize)
                throw LineError(QStringLiteral("data reicht über das Ende des EEPROM (Adresse 255) hinaus"));
            eeprom->load(*start, bytes);
        } else {
            throw unknown("fill, data, write_cycle_ms");
        }
    } else if (auto *lcd = dynamic_cast<SimLcdDriver *>(&chip)) {
        if (key != QLatin1String("subaddress"))
            throw unknown("subaddress");
        const std::optional<int> a = parseInteger(value);
        if (!a || *a < 0 || *a > 7)
            throw LineError(badValue(key, value));
        lcd->setHardwareSubaddress(*a);
    } else if (auto *lm75 = dynamic_cast<SimTemperatureSensor *>(&chip)) {
        if (key != QLatin1String("temperature"))
            throw unknown("temperature");
        const double t = realValue();
        if (t < -55.0 || t > 125.0)
            throw LineError(QStringLiteral("temperature muss zwischen -55 und 125 liegen, nicht %1").arg(value));
        lm75->setTemperature(t);
    }
}

std::unique_ptr<SimChip> makeChip(const QString &part)
{
    const QString p = part.toUpper();
    if (p == QLatin1String("PCF8574"))
        return std::make_unique<SimIoExpander>();
    if (p == QLatin1String("PCF8591"))
        return std::make_unique<SimAddaConverter>();
    if (p == QLatin1String("24C02"))
        return std::make_unique<SimEeprom>();
    if (p == QLatin1String("PCF8576"))
        return std::make_unique<SimLcdDriver>();
    if (p == QLatin1String("LM75"))
        return std::make_unique<SimTemperatureSensor>();
    return nullptr;
}

uint8_t parseAddress(const QStringList &words, int index)
{
    if (index >= words.size())
        throw LineError(QStringLiteral("die Adresse fehlt"));
    const std::optional<uint8_t> a = parseByte(words[index]);
    if (!a)
        throw LineError(QStringLiteral("%1 ist keine Adresse (erwartet etwa 0x40)").arg(quoted(words[index])));
    if (*a & 1)
        throw LineError(QStringLiteral("%1 ist eine Leseadresse: anzugeben ist die gerade Schreibadresse")
                            .arg(quoted(words[index])));
    return *a;
}

std::pair<QString, QString> splitSetting(const QString &word)
{
    const qsizetype eq = word.indexOf(QLatin1Char('='));
    if (eq <= 0 || eq == word.size() - 1)
        throw LineError(QStringLiteral("%1 hat nicht die Form NAME=WERT").arg(quoted(word)));
    return {word.left(eq).toLower(), word.mid(eq + 1)};
}

constexpr qint64 kMaxDescriptionBytes = 1024 * 1024;

struct ParseState {
    int faultLine = 0;
    int latencyLine = 0;
};

// "0.5ms", "0,5ms", "125us", "125µs", "0": a latency of 0 to 100 ms.
std::optional<std::chrono::nanoseconds> parseLatency(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^([0-9]+(?:[.,][0-9]+)?)(ms|us|µs)?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const std::optional<double> value = parseReal(m.captured(1));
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

void parseLine(SimulatedBus &bus, const QStringList &words, int lineNumber, ParseState &state)
{
    const QString first = words[0].toLower();
    if (first == QLatin1String("latency")) {
        if (words.size() < 2)
            throw LineError(QStringLiteral("nach latency fehlt die Zeit je Leitungsaufruf (etwa 0.5ms)"));
        const std::optional<std::chrono::nanoseconds> latency = parseLatency(words[1]);
        if (!latency)
            throw LineError(QStringLiteral("%1 ist keine Zeit von 0 bis 100 ms (etwa 0.5ms oder 125us)")
                                .arg(quoted(words[1])));
        if (words.size() > 2)
            throw LineError(QStringLiteral("nach latency %1 folgt nichts mehr, hier steht aber %2")
                                .arg(words[1], quoted(words[2])));
        if (state.latencyLine != 0)
            throw LineError(QStringLiteral("nur eine Latenz je Bus; die erste steht in Zeile %1")
                                .arg(state.latencyLine));
        state.latencyLine = lineNumber;
        bus.setLatency(*latency);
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
            int after = 0;
            for (int i = 3; i < words.size(); ++i) {
                const auto [key, value] = splitSetting(words[i]);
                if (key != QLatin1String("after"))
                    throw LineError(QStringLiteral("unbekannte Angabe %1 bei vanish (möglich: after)").arg(quoted(key)));
                const std::optional<int> n = parseInteger(value);
                if (!n || *n < 1)
                    throw LineError(badValue(key, value));
                after = *n;
            }
            if (after == 0)
                throw LineError(QStringLiteral("vanish braucht after=ANZAHL (Bytes, bis der Baustein verschwindet)"));
            bus.vanishAfter(address, after);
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
                                           "scl-stuck-low, vanish)")
                                .arg(quoted(words[1])));
        if (words.size() > 2)
            throw LineError(QStringLiteral("nach fault %1 folgt nichts mehr, hier steht aber %2")
                                .arg(kind, quoted(words[2])));
        if (state.faultLine != 0)
            throw LineError(QStringLiteral("nur eine Leitungsstörung je Bus; die erste steht in Zeile %1")
                                .arg(state.faultLine));
        state.faultLine = lineNumber;
        bus.setFault(fault);
        return;
    }

    std::unique_ptr<SimChip> chip = makeChip(words[0]);
    if (!chip)
        throw LineError(QStringLiteral("unbekannter Baustein %1 (bekannt sind PCF8574, PCF8591, 24C02, PCF8576, LM75, "
                                       "dazu fault)")
                            .arg(quoted(words[0])));
    const uint8_t address = parseAddress(words, 1);
    const QString refusal = bus.attachRefusal(address, *chip);
    if (!refusal.isEmpty())
        throw LineError(refusal);
    SimChip &attached = bus.attachChip(address, std::move(chip));
    for (int i = 2; i < words.size(); ++i) {
        const auto [key, value] = splitSetting(words[i]);
        applySetting(attached, key, value);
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
    return QString();
}

QString loadBusDescription(SimulatedBus &bus, const QString &path)
{
    QFile file(path);
    // Not in text mode: that would drop every CR, and with it the line ends
    // of a file written with CR alone.
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Busbeschreibung %1 kann nicht gelesen werden").arg(path);
    // One byte beyond the bound tells a file that is too large; a device
    // reports no size, so the size is what could be read.
    const QByteArray bytes = file.read(kMaxDescriptionBytes + 1);
    if (bytes.size() > kMaxDescriptionBytes)
        return QStringLiteral("Busbeschreibung %1 ist größer als 1 MB und wird nicht gelesen").arg(path);
    if (file.error() != QFileDevice::NoError)
        return QStringLiteral("Busbeschreibung %1 kann nicht gelesen werden").arg(path);
    const QString text = QString::fromUtf8(bytes);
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
