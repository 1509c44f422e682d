// Memory images of a 24C02-class EEPROM: read into a file, written from one,
// verified against one.

#include "chips/eeprom24c02.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/outcometext.h"

#include <QFileInfo>
#include <QTextStream>

namespace {

namespace eeprom = chips::eeprom24c02;

// Its word address write changes other chips' state, so others need -f.
constexpr ChipKind kEeprom{"EEPROM", chips::kEepromAddresses};

// The memory from word address 0 on; nullopt with *code set.
std::optional<QByteArray> readMemory(Run &r, int size, int *code)
{
    if ((*code = r.ensureBus()))
        return std::nullopt;
    chips::Outcome o;
    {
        // The progress line ends before any message.
        TerminalProgress progress(r.io, QStringLiteral("Lese EEPROM"));
        o = eeprom::readMemory(r.address.writeByte(), size, progress.counts());
    }
    if (!o.ok()) {
        *code = r.failed(o, {eeprom::kFirstWordAddress});
        return std::nullopt;
    }
    if ((*code = r.confirmAnswering()))
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(o.bytes.data()), qsizetype(o.bytes.size()));
}

int verify(Run &r, const eeprom::Image &image)
{
    if (const int unusable = r.ensureBus())
        return unusable;
    eeprom::ImageOutcome o;
    {
        TerminalProgress progress(r.io, QStringLiteral("Prüfe EEPROM"));
        o = eeprom::verifyImage(r.address.writeByte(), image, progress.counts());
    }
    if (!o.outcome.ok())
        return r.failed(o.outcome, {eeprom::kFirstWordAddress});
    if (const int vanished = r.confirmAnswering())
        return vanished;
    if (o.mismatch >= 0) {
        const size_t at = size_t(o.mismatch);
        return r.fail(QStringLiteral("%1: Byte %2 ist %3, erwartet %4")
                          .arg(addressText(r.address), hex2(o.mismatch), hex2(o.outcome.bytes[at]), hex2(*image[at])));
    }
    return kExitDone;
}

int write(Run &r, const eeprom::Image &image)
{
    if (const int unusable = r.ensureBus())
        return unusable;
    eeprom::ImageOutcome o;
    {
        TerminalProgress progress(r.io, QStringLiteral("Schreibe EEPROM"));
        o = eeprom::writeImage(r.address.writeByte(), image, progress.counts());
    }
    if (o.outcome.interrupted)
        return r.interrupted();
    if (o.stillBusy)
        return r.fail(QStringLiteral("%1 meldet sich nach dem Schreiben von %2 nicht zurück")
                          .arg(addressText(r.address), hex2(o.written.front())));
    if (!o.ok())
        return r.failed(o.outcome, o.written);
    return verify(r, image);
}

int runEeprom(Run &r)
{
    const QString action = r.args[0];
    if (action != QLatin1String("read") && action != QLatin1String("write") && action != QLatin1String("verify"))
        return r.usage(QStringLiteral("read, write oder verify, nicht %1").arg(action));
    const QString path = r.args[2];
    int size = eeprom::kSize;
    if (r.isSet("size")) {
        const auto s = parseNumber(r.value("size"));
        if (!s || *s < 1 || *s > eeprom::kSize)
            return r.usage(QStringLiteral("--size muss 1 bis 256 sein: %1").arg(r.value("size")));
        size = int(*s);
    }

    int code = 0;
    if (action == QLatin1String("read")) {
        const auto bytes = readMemory(r, size, &code);
        if (!bytes)
            return code;
        if (path == QLatin1String("-")) {
            r.out() << dumpText(0, size - 1, [&](int at) { return int(uint8_t((*bytes)[at])); });
            return kExitDone;
        }
        // Levels read after a failed line call never reach the file.
        if (const int unusable = r.trustBus())
            return unusable;
        if (const QString error = writeImageFile(path, *bytes); !error.isEmpty())
            return r.fail(error);
        return kExitDone;
    }

    if (path == QLatin1String("-"))
        return r.usage(QStringLiteral("- steht nur beim Lesen für die Standardausgabe"));
    QString error;
    // The whole file is read and checked before the first byte goes out.
    const auto image = readImageFile(path, size, &error);
    if (!image)
        return r.fail(error);

    if (action == QLatin1String("verify"))
        return verify(r, *image);
    if (auto refused = r.refuseWrite(
            QStringLiteral("%1 in das EEPROM %2").arg(QFileInfo(path).fileName(), addressText(r.address))))
        return *refused;
    return write(r, *image);
}

constexpr OptionSpec kOptions[] = {
    kYesOption,
    {"f", nullptr, "erlaubt auch Adressen außerhalb 0x50 bis 0x57 (andere Bausteine nehmen die Wortadresse auf)"},
    {"size", "N", "Größe des Speichers in Bytes (1 bis 256, sonst 256)"},
};

const Command kCommands[] = {
    {"eeprom", "read|write|verify ADR DATEI",
     "24C02-EEPROM: binär, Intel-HEX bei .hex und .ihx, - für Text auf der Standardausgabe; schreibt in Seiten zu "
     "8 Bytes und prüft",
     kOptions, 3, 3, 1, runEeprom, &kEeprom},
};

} // namespace

std::span<const Command> eepromCommands()
{
    return kCommands;
}
