#include "sim/chipkinds.h"

#include "sim/addaconverter.h"
#include "sim/descriptionvalues.h"
#include "sim/eeprom.h"
#include "sim/ioexpander.h"
#include "sim/lcddriver.h"
#include "sim/temperaturesensor.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace {

template <class Chip>
std::unique_ptr<SimChip> make()
{
    return std::make_unique<Chip>();
}

// The chip of a key's kind: the registry hands a key only chips of its kind.
template <class Chip>
Chip &as(SimChip &chip)
{
    return static_cast<Chip &>(chip);
}

// A real from lo to hi for the key; the refusal in *refusal otherwise.
std::optional<double> realBetween(const char *key, const QString &value, double lo, double hi, QString *refusal)
{
    const std::optional<double> v = parseDecimal(value);
    if (!v)
        *refusal = badValueMessage(QLatin1String(key), value);
    else if (*v < lo || *v > hi)
        *refusal = QStringLiteral("%1 muss zwischen %2 und %3 liegen, nicht %4")
                       .arg(QLatin1String(key), QString::number(lo), QString::number(hi), value);
    else
        return v;
    return std::nullopt;
}

// --- PCF8574 -----------------------------------------------------------
// outside=BYTE: what drives the pins from outside; a 0 bit pulls that pin
// low (default 0xFF, nothing connected).
QString setOutside(SimChip &chip, const QString &value)
{
    const std::optional<uint8_t> b = parseDescriptionByte(value);
    if (!b)
        return badValueMessage(QStringLiteral("outside"), value);
    as<SimIoExpander>(chip).setOutsideDrive(*b);
    return QString();
}

// --- PCF8591 -----------------------------------------------------------
// uref=VOLTS (default 5), ain0= .. ain3=VOLTS (default 0).
QString setReference(SimChip &chip, const QString &value)
{
    const std::optional<double> v = parseDecimal(value);
    if (!v)
        return badValueMessage(QStringLiteral("uref"), value);
    if (!(*v > 0.0))
        return QStringLiteral("uref muss größer als 0 sein, nicht %1").arg(value);
    as<SimAddaConverter>(chip).setReference(*v);
    return QString();
}

template <int channel>
QString setInput(SimChip &chip, const QString &value)
{
    const std::optional<double> v = parseDecimal(value);
    if (!v)
        return badValueMessage(QStringLiteral("ain%1").arg(channel), value);
    as<SimAddaConverter>(chip).setInput(channel, *v);
    return QString();
}

// --- The 24C EEPROMs ---------------------------------------------------
// Each type of chips/eepromtypes.h is a kind of its own, named as the table
// names it ("24C256 0xA0").
template <size_t type>
std::unique_ptr<SimChip> makeEeprom()
{
    return std::make_unique<SimEeprom>(chips::kEepromTypes[type]);
}

// fill=BYTE: every cell (default 0xFF).
QString setFill(SimChip &chip, const QString &value)
{
    const std::optional<uint8_t> b = parseDescriptionByte(value);
    if (!b)
        return badValueMessage(QStringLiteral("fill"), value);
    as<SimEeprom>(chip).fill(*b);
    as<SimEeprom>(chip).reloadImage(); // an image file read wins
    return QString();
}

// data=ADDRESS:HH,HH,...: bytes (hex) from ADDRESS on, within the cells.
QString setData(SimChip &chip, const QString &value)
{
    SimEeprom &rom = as<SimEeprom>(chip);
    const qsizetype colon = value.indexOf(QLatin1Char(':'));
    const std::optional<int> start = colon > 0 ? parseDescriptionInteger(value.left(colon)) : std::nullopt;
    if (!start || *start < 0 || *start >= rom.size())
        return QStringLiteral("data braucht die Form ADRESSE:HH,HH,... mit einer Adresse von 0 bis %1, nicht %2")
            .arg(rom.size() - 1)
            .arg(quotedWord(value));
    QByteArray bytes;
    const QStringList items = value.mid(colon + 1).split(QLatin1Char(','));
    for (QString item : items) {
        if (item.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
            item = item.mid(2);
        bool ok = false;
        const int b = item.toInt(&ok, 16);
        if (!ok || item.isEmpty() || item.size() > 2 || b < 0)
            return QStringLiteral("%1 in data ist kein Byte aus zwei Hexadezimalziffern").arg(quotedWord(item));
        bytes.append(char(b));
    }
    if (*start + bytes.size() > rom.size())
        return QStringLiteral("data reicht über das Ende des EEPROM (Adresse %1) hinaus").arg(rom.size() - 1);
    rom.load(*start, bytes);
    rom.reloadImage(); // an image file read wins
    return QString();
}

// image=FILE: the cells kept in FILE between runs: read now when it exists
// (winning over fill and data), written back when the program ends, locked
// meanwhile against a second program.
QString setImage(SimChip &chip, const QString &value)
{
    if (value.isEmpty())
        return QStringLiteral("image braucht einen Dateinamen");
    return as<SimEeprom>(chip).useImageFile(value);
}

// write_cycle_ms=MS: how long a write keeps the chip busy (default: the
// type's longest write cycle, 5 ms for most).
QString setWriteCycle(SimChip &chip, const QString &value)
{
    QString refusal;
    if (const auto ms = realBetween("write_cycle_ms", value, 0.0, 1000.0, &refusal))
        as<SimEeprom>(chip).setWriteCycle(std::chrono::nanoseconds(std::llround(*ms * 1e6)));
    return refusal;
}

// --- PCF8576 -----------------------------------------------------------
// subaddress=0..7: the level of the pins A0-A2 (default 0).
QString setSubaddress(SimChip &chip, const QString &value)
{
    const std::optional<int> a = parseDescriptionInteger(value);
    if (!a || *a < 0 || *a > 7)
        return badValueMessage(QStringLiteral("subaddress"), value);
    as<SimLcdDriver>(chip).setHardwareSubaddress(*a);
    return QString();
}

// --- LM75 --------------------------------------------------------------
// temperature=DEGREES: what the sensor measures, -55 to 125 (default 25).
QString setTemperature(SimChip &chip, const QString &value)
{
    QString refusal;
    if (const auto t = realBetween("temperature", value, -55.0, 125.0, &refusal))
        as<SimTemperatureSensor>(chip).setTemperature(*t);
    return refusal;
}

// swing=DEGREES: the temperature rises and falls by up to that much either
// way, slowly (default 0, still); swing_period_s=SECONDS: one rise and fall
// (default 600).
QString setSwing(SimChip &chip, const QString &value)
{
    QString refusal;
    if (const auto d = realBetween("swing", value, 0.0, 90.0, &refusal)) {
        auto &sensor = as<SimTemperatureSensor>(chip);
        sensor.setSwing(*d, sensor.swingPeriod());
    }
    return refusal;
}

QString setSwingPeriod(SimChip &chip, const QString &value)
{
    QString refusal;
    if (const auto s = realBetween("swing_period_s", value, 1.0, 86400.0, &refusal)) {
        auto &sensor = as<SimTemperatureSensor>(chip);
        sensor.setSwing(sensor.swing(), std::chrono::nanoseconds(std::llround(*s * 1e9)));
    }
    return refusal;
}

template <size_t... type>
void addEepromKinds(std::vector<ChipKind> &kinds, std::index_sequence<type...>)
{
    (kinds.push_back({chips::kEepromTypes[type].name,
                      makeEeprom<type>,
                      {{"fill", setFill}, {"data", setData}, {"write_cycle_ms", setWriteCycle}, {"image", setImage}}}),
     ...);
}

std::vector<ChipKind> allKinds()
{
    std::vector<ChipKind> kinds = {
        {SimIoExpander::kPartName, make<SimIoExpander>, {{"outside", setOutside}}},
        {SimAddaConverter::kPartName,
         make<SimAddaConverter>,
         {{"uref", setReference},
          {"ain0", setInput<0>},
          {"ain1", setInput<1>},
          {"ain2", setInput<2>},
          {"ain3", setInput<3>}}},
    };
    addEepromKinds(kinds, std::make_index_sequence<chips::kEepromTypes.size()>());
    kinds.push_back({SimLcdDriver::kPartName, make<SimLcdDriver>, {{"subaddress", setSubaddress}}});
    kinds.push_back({SimTemperatureSensor::kPartName,
                     make<SimTemperatureSensor>,
                     {{"temperature", setTemperature}, {"swing", setSwing}, {"swing_period_s", setSwingPeriod}}});
    return kinds;
}

} // namespace

const std::vector<ChipKind> &chipKinds()
{
    static const std::vector<ChipKind> kinds = allKinds();
    return kinds;
}

const ChipKind *findChipKind(const QString &partName)
{
    for (const ChipKind &kind : chipKinds()) {
        if (partName.compare(QLatin1String(kind.partName), Qt::CaseInsensitive) == 0)
            return &kind;
    }
    return nullptr;
}

QString chipKindList()
{
    QStringList names;
    for (const ChipKind &kind : chipKinds())
        names << QLatin1String(kind.partName);
    return names.join(QLatin1String(", "));
}

QString ChipKind::apply(SimChip &chip, const QString &key, const QString &value) const
{
    QStringList known;
    for (const ChipKey &k : keys) {
        if (key == QLatin1String(k.name))
            return k.apply(chip, value);
        known << QLatin1String(k.name);
    }
    return QStringLiteral("unbekannte Angabe %1 beim %2 (möglich: %3)")
        .arg(quotedWord(key), QLatin1String(partName), known.join(QLatin1String(", ")));
}
