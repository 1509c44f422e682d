// The bus itself: the cable test and the search for chips.

#include "bus/buscheck.h"
#include "bus/i2cbus.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcometext.h"
#include "files/filehandling.h"
#include "setup/adaptersetting.h"
#include "support/conversions.h"
#include "support/errors.h"

#include <QTextStream>
#include <set>

namespace {

int runCable(Run &r)
{
    // The cable test, then the ending of the transfer it leaves open, so
    // that a decoder and every chip are in step afterwards.
    const bool ok = cableCheck(r.bus).ok();
    releaseBus(r.bus);
    r.out() << (ok ? "Cable OK" : "Cable Not OK") << wiringNote(r.bus.adapter().wiring) << '\n';
    // Its answer is printed either way, unless the port itself failed.
    if (const int unusable = r.publish())
        return unusable;
    return ok ? kExitDone : kExitFailed;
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

    if (const int unusable = r.ensureBus())
        return unusable;
    const bool readProbe = r.isSet("r");
    std::vector<uint8_t> found;
    {
        // The progress line ends before any message.
        TerminalProgress progress(r.io, QStringLiteral("Suche Bausteine"));
        const chips::Progress counts = progress.counts();
        for (int a = first; a <= last && !chips::stopRequested(); ++a) {
            const uint8_t addressByte = uint8_t(a << 1);
            if (chips::probe(r.bus, readProbe ? chips::readAddress(addressByte) : addressByte))
                found.push_back(uint8_t(a));
            if (counts)
                counts(a - first + 1, last - first + 1);
        }
    }
    if (chips::stopRequested())
        return r.interrupted();

    if (r.isSet("list")) {
        QList<TICDef> definitions;
        // One that is there but cannot be read (a FIFO, a device, no
        // permission) is no list of names.
        try {
            if (!r.io.definitionsFile.isEmpty())
                Read_ICDef_File(r.io.definitionsFile, definitions);
        } catch (const BrevatelError &e) {
            return r.fail(QStringLiteral("%1: %2").arg(r.io.definitionsFile, e.message()));
        }
        for (uint8_t a : found) {
            r.out() << hex2(a) << "  " << ByteToHex(uint8_t(a << 1)) << '/' << ByteToHex(uint8_t((a << 1) | 1)) << "  "
                    << chipNameOf(definitions, a << 1) << '\n';
        }
        return kExitDone;
    }

    // i2cdetect's grid byte for byte: "%02x: " and a three-character cell
    // for each address, so each row ends in a blank.
    const std::set<uint8_t> answered(found.begin(), found.end());
    r.out() << "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    for (int row = 0; row < 0x80; row += 16) {
        r.out() << QStringLiteral("%1: ").arg(row, 2, 16, QLatin1Char('0'));
        for (int c = 0; c < 16; ++c) {
            const int a = row + c;
            if (a < first || a > last)
                r.out() << "   ";
            else if (answered.count(uint8_t(a)))
                r.out() << QStringLiteral("%1 ").arg(a, 2, 16, QLatin1Char('0'));
            else
                r.out() << "-- ";
        }
        r.out() << '\n';
    }
    return kExitDone;
}

constexpr OptionSpec kDetectOptions[] = {
    kAllOption,
    {"r", nullptr, "Leseprobe (Leseadressbyte, ein Byte ohne Bestätigung) statt Schreibprobe"},
    {"list", nullptr, "eine Zeile je gefundenem Baustein: Adresse, Adressbytes, Name"},
};

const Command kCommands[] = {
    {"cable", "", "testet das Adapterkabel: Cable OK / Cable Not OK", {}, 0, 0, -1, runCable},
    {"detect", "[ERSTE LETZTE]",
     "sucht Bausteine (Raster wie i2cdetect; --list: eine Zeile je Baustein mit Namen aus I2CDef.txt)",
     kDetectOptions, 0, 2, -1, runDetect},
};

} // namespace

std::span<const Command> busCommands()
{
    return kCommands;
}
