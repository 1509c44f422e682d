// Memory images of the 24C-family EEPROMs: read into a file, written from
// one, verified against one; a range of the chip with --offset and --length.

#include "bus/i2cbus.h"
#include "chips/eeprom.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/outcometext.h"

#include <QFileInfo>
#include <QStringList>
#include <QTextStream>

#include <algorithm>

namespace {

namespace eeprom = chips::eeprom;
using chips::EepromType;

// Its word address write changes other chips' state, so others need -f.
constexpr ChipKind kEeprom{"EEPROM", chips::kEepromAddresses};

// The cells the command works on.
struct Range {
    int offset = 0;
    int length = 0;
};

// "0x1f00": a byte address of the chip.
QString typeList()
{
    QStringList names;
    for (const EepromType &t : chips::kEepromTypes)
        names << QLatin1String(t.name);
    return names.join(QLatin1String(", "));
}

// The 7-bit addresses the type's pins allow, "0x50, 0x54".
QString addressesOf(const EepromType &type)
{
    QStringList out;
    for (const chips::AddressRange &range : chips::kEepromAddresses) {
        for (int a = range.first.value(); a <= range.last.value(); ++a) {
            const chips::I2cAddress address{uint8_t(a)};
            if (type.takesAddressByte(address.writeByte()))
                out << hex2(a);
        }
    }
    return out.join(QLatin1String(", "));
}

// The work stopped in the middle (memoryStopText), or by Ctrl-C.
int stoppedMidway(Run &r, const eeprom::Eeprom &chip, const eeprom::MemoryOutcome &o, int first)
{
    if (o.outcome.interrupted)
        return r.interrupted();
    return r.fail(memoryStopText(chip, o, first));
}

eeprom::Eeprom chipOf(const Run &r, const EepromType &type, int page)
{
    return eeprom::Eeprom{&type, r.address.writeByte(), page};
}

// The range's cells; nullopt with *code set.
std::optional<QByteArray> readCells(Run &r, const eeprom::Eeprom &chip, Range range, int *code)
{
    if ((*code = r.ensureBus()))
        return std::nullopt;
    eeprom::MemoryOutcome o;
    {
        // The progress line ends before any message.
        TerminalProgress progress(r.io, QStringLiteral("Lese EEPROM"));
        o = eeprom::read(r.bus, chip, range.offset, range.length, progress.counts());
    }
    if (!o.ok()) {
        *code = stoppedMidway(r, chip, o, range.offset);
        return std::nullopt;
    }
    if ((*code = r.confirmAnswering()))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(o.outcome.bytes.data()), qsizetype(o.outcome.bytes.size()));
}

int verify(Run &r, const eeprom::Eeprom &chip, const eeprom::Image &image, Range range)
{
    if (const int unusable = r.ensureBus())
        return unusable;
    eeprom::MemoryOutcome o;
    {
        TerminalProgress progress(r.io, QStringLiteral("Prüfe EEPROM"));
        o = eeprom::verifyImage(r.bus, chip, image, progress.counts());
    }
    if (!o.outcome.ok())
        return stoppedMidway(r, chip, o, range.offset);
    if (const int vanished = r.confirmAnswering())
        return vanished;
    if (o.mismatch >= 0) {
        return r.fail(QStringLiteral("%1: Byte %2 ist %3, erwartet %4")
                          .arg(addressText(r.address), cellText(o.mismatch),
                               hex2(o.outcome.bytes[size_t(o.mismatch - o.from)]), hex2(*image[size_t(o.mismatch)])));
    }
    return kExitDone;
}

int write(Run &r, const eeprom::Eeprom &chip, const eeprom::Image &image, Range range)
{
    if (const int unusable = r.ensureBus())
        return unusable;
    eeprom::MemoryOutcome o;
    {
        TerminalProgress progress(r.io, QStringLiteral("Schreibe EEPROM"));
        o = eeprom::writeImage(r.bus, chip, image, progress.counts());
    }
    if (!o.ok())
        return stoppedMidway(r, chip, o, range.offset);
    return verify(r, chip, image, range);
}

// The file's bytes as cells of the chip: a raw file from the range's start
// on, an Intel HEX file at the addresses its records name. Refused (nullopt,
// *error) when it holds a byte outside the range.
std::optional<eeprom::Image> imageFor(const QString &path, const EepromType &type, Range range, QString *error)
{
    const bool hex = isHexFileName(path);
    auto read = readImageFile(path, hex ? type.size : range.length, error);
    if (!read)
        return std::nullopt;
    if (!hex) {
        eeprom::Image image(size_t(type.size));
        std::copy(read->begin(), read->end(), image.begin() + range.offset);
        return image;
    }
    for (int at = 0; at < type.size; ++at) {
        if ((*read)[size_t(at)] && (at < range.offset || at >= range.offset + range.length)) {
            *error = QStringLiteral("%1 hält ein Byte an %2, außerhalb von %3 bis %4")
                         .arg(path, cellText(at), cellText(range.offset), cellText(range.offset + range.length - 1));
            return std::nullopt;
        }
    }
    return read;
}

// --offset, --length and --size inside the chip; nullopt with *code set.
std::optional<Range> rangeOf(const Run &r, const EepromType &type, int *code)
{
    const int size = type.size;
    auto number = [&](const char *option, long long lo, long long hi) -> std::optional<int> {
        const auto v = parseNumber(r.value(option));
        if (!v || *v < lo || *v > hi) {
            *code = r.usage(QStringLiteral("--%1 muss beim %2 %3 bis %4 sein: %5")
                                .arg(QLatin1String(option), QLatin1String(type.name))
                                .arg(lo)
                                .arg(hi)
                                .arg(r.value(option)));
            return std::nullopt;
        }
        return int(*v);
    };
    Range range{0, size};
    if (r.isSet("size")) {
        if (r.isSet("offset") || r.isSet("length")) {
            *code = r.usage(QStringLiteral("--size ist die Länge ab 0: nicht zusammen mit --offset oder --length"));
            return std::nullopt;
        }
        const auto n = number("size", 1, size);
        if (!n)
            return std::nullopt;
        range.length = *n;
        return range;
    }
    if (r.isSet("offset")) {
        const auto o = number("offset", 0, size - 1);
        if (!o)
            return std::nullopt;
        range = {*o, size - *o};
    }
    if (r.isSet("length")) {
        const auto n = number("length", 1, size - range.offset);
        if (!n)
            return std::nullopt;
        range.length = *n;
    }
    return range;
}

int runEeprom(Run &r)
{
    const QString action = r.args[0];
    if (action != QLatin1String("read") && action != QLatin1String("write") && action != QLatin1String("verify"))
        return r.usage(QStringLiteral("read, write oder verify, nicht %1").arg(action));
    const EepromType *type = &chips::kDefaultEepromType;
    if (r.isSet("type")) {
        type = chips::findEepromType(r.value("type").toStdString());
        if (!type)
            return r.usage(QStringLiteral("unbekannter EEPROM-Typ %1 (bekannt: %2)").arg(r.value("type"), typeList()));
    }
    // An address outside the family's range came only with -f.
    const bool inFamilyRange = chips::anyHolds(chips::kEepromAddresses, r.address);
    if (inFamilyRange && !type->takesAddressByte(r.address.writeByte()))
        return r.usage(QStringLiteral("der %1 sitzt nicht an %2 (seine Anschlüsse erlauben %3)")
                           .arg(QLatin1String(type->name), hex2(r.address.value()), addressesOf(*type)));
    if (!inFamilyRange && (r.address.writeByte() & type->highBits()))
        return r.usage(QStringLiteral("%1 hat Bits gesetzt, die beim %2 die Speicheradresse tragen")
                           .arg(hex2(r.address.value()), QLatin1String(type->name)));
    int page = 0;
    if (r.isSet("page")) {
        const auto p = parseNumber(r.value("page"));
        if (!p || !chips::eeprom::pageFits(*p, *type))
            return r.usage(QStringLiteral("--page muss eine Zweierpotenz von 1 bis %1 sein: %2")
                               .arg(chips::eeprom::largestPage(*type))
                               .arg(r.value("page")));
        page = int(*p);
    }
    int code = 0;
    const std::optional<Range> range = rangeOf(r, *type, &code);
    if (!range)
        return code;
    const eeprom::Eeprom chip = chipOf(r, *type, page);
    const QString path = r.args[2];

    if (action == QLatin1String("read")) {
        const auto bytes = readCells(r, chip, *range, &code);
        if (!bytes)
            return code;
        if (path == QLatin1String("-")) {
            r.out() << dumpText(range->offset, range->offset + range->length - 1,
                                [&](int at) { return int(uint8_t((*bytes)[at - range->offset])); });
            return kExitDone;
        }
        // Levels read after a failed line call never reach the file.
        if (const int unusable = r.trustBus())
            return unusable;
        if (const QString error = writeImageFile(path, *bytes, range->offset); !error.isEmpty())
            return r.fail(error);
        return kExitDone;
    }

    if (path == QLatin1String("-"))
        return r.usage(QStringLiteral("- steht nur beim Lesen für die Standardausgabe"));
    QString error;
    // The whole file is read and checked before the first byte goes out.
    const auto image = imageFor(path, *type, *range, &error);
    if (!image)
        return r.fail(error);

    if (action == QLatin1String("verify"))
        return verify(r, chip, *image, *range);
    if (auto refused = r.refuseWrite(
            QStringLiteral("%1 in das EEPROM %2").arg(QFileInfo(path).fileName(), addressText(r.address))))
        return *refused;
    return write(r, chip, *image, *range);
}

constexpr OptionSpec kOptions[] = {
    kYesOption,
    {"f", nullptr, "erlaubt auch Adressen außerhalb 0x50 bis 0x57 (andere Bausteine nehmen die Wortadresse auf)"},
    {"type", "TYP", "Typ des EEPROM: 24C01 bis 24C1024 oder 24LC1025 (sonst 24C02; nicht erkennbar)"},
    {"offset", "N", "erstes Byte im EEPROM (sonst 0)"},
    {"length", "N", "Anzahl Bytes ab --offset (sonst bis zum Ende)"},
    {"size", "N", "Anzahl Bytes ab 0 (sonst die Größe des Typs)"},
    {"page", "N", "Seitengröße beim Schreiben in Bytes (sonst die des Typs)"},
};

const Command kCommands[] = {
    {"eeprom", "read|write|verify ADR DATEI",
     "EEPROM 24C01 bis 24C1024: binär, Intel-HEX bei .hex und .ihx, - für Text auf der Standardausgabe; schreibt "
     "seitenweise und prüft",
     kOptions, 3, 3, 1, runEeprom, &kEeprom},
};

} // namespace

std::span<const Command> eepromCommands()
{
    return kCommands;
}
