// The bus itself: the cable test and the search for chips.

#include "bus/buscheck.h"
#include "bus/i2cbus.h"
#include "cli/arguments.h"
#include "cli/command.h"
#include "cli/outcometext.h"
#include "files/filehandling.h"
#include "setup/adaptersetting.h"
#include "support/conversions.h"
#include "support/dialogs.h"
#include "support/errors.h"

#include <QTextStream>
#include <set>

namespace {

// While it lives, what would be a message box (the definition file's faults)
// is a line on the command's standard error.
class MessagesOnStandardError {
public:
    explicit MessagesOnStandardError(const Run &r)
        : m_previous(exchangeDialogs(std::make_unique<Lines>(*r.io.err)))
    {
    }
    ~MessagesOnStandardError() { exchangeDialogs(std::move(m_previous)); }
    MessagesOnStandardError(const MessagesOnStandardError &) = delete;
    MessagesOnStandardError &operator=(const MessagesOnStandardError &) = delete;

private:
    class Lines : public Dialogs {
    public:
        explicit Lines(QTextStream &err) : m_err(err) {}
        void message(const QString &text) override
        {
            m_err << kProgram << ": " << text.simplified() << '\n';
            m_err.flush();
        }
        QString inputBox(const QString &, const QString &, const QString &defaultText) override { return defaultText; }
        QString saveFileName(const SaveFileKind &) override { return {}; }
        void about(const QString &, const QString &text) override { message(text); }

    private:
        QTextStream &m_err;
    };
    std::unique_ptr<Dialogs> m_previous;
};

int runCable(Run &r)
{
    // The cable test, then the ending of the transfer it leaves open, so
    // that a decoder and every chip are in step afterwards.
    const LineCheck check = cableCheck(r.bus);
    releaseBus(r.bus);
    r.out() << (check.ok() ? "Cable OK" : "Cable Not OK") << wiringNote(r.bus.adapter().wiring) << '\n';
    // Its answer is printed either way, unless the port itself failed; what
    // it found (a line that failed, inputs that follow late) goes to
    // standard error.
    if (const int unusable = r.publish())
        return unusable;
    const QString found = lineCheckText(check, r.bus.adapter().wiring, r.bus.portDriver());
    if (!check.ok())
        return r.fail(found);
    if (!found.isEmpty())
        r.note(found);
    return kExitDone;
}

int runDetect(Run &r)
{
    const chips::AddressRange allowed = r.allowed();
    int first = allowed.first.value();
    int last = allowed.last.value();
    if (r.args.size() == 1) {
        // i2cdetect 1: the bus number the Linux tools take first.
        bool number = false;
        r.args[0].toInt(&number, 10);
        return r.usage(QStringLiteral("ERSTE und LETZTE gehören zusammen") +
                       (number ? QStringLiteral("; ") + busNumberHint() : QString()));
    }
    if (r.args.size() == 2) {
        const auto a = parseNumber(r.args[0]);
        const auto b = parseNumber(r.args[1]);
        if (!a || !b || *a < first || *b > last || *a > *b)
            return r.usage(QStringLiteral("kein Bereich von %1: %2 %3").arg(rangesText({&allowed, 1}), r.args[0], r.args[1]));
        first = int(*a);
        last = int(*b);
    }

    if (const int unusable = r.ensureBus())
        return unusable;
    const bool readProbe = r.isSet("r");
    std::vector<chips::I2cAddress> found;
    {
        // The progress line ends before any message.
        TerminalProgress progress(r.io, QStringLiteral("Suche Bausteine"));
        const chips::Progress counts = progress.counts();
        for (int a = first; a <= last && !chips::stopRequested(); ++a) {
            const chips::I2cAddress address{uint8_t(a)};
            if (chips::probe(r.bus, readProbe ? address.readByte() : address.writeByte()))
                found.push_back(address);
            if (counts)
                counts(a - first + 1, last - first + 1);
        }
    }
    if (chips::stopRequested())
        return r.interrupted();

    if (r.isSet("list")) {
        QList<TICDef> definitions;
        ReadEnd end;
        {
            // The reading's messages, each as one line of this command's.
            const MessagesOnStandardError messages(r);
            // One that is there but cannot be read (a FIFO, a device, no
            // permission) is no list of names.
            try {
                if (!r.io.definitionsFile.isEmpty())
                    Read_ICDef_File(r.io.definitionsFile, definitions, &end);
            } catch (const BrevatelError &e) {
                const QString &file = r.io.definitionsFile;
                return r.fail(e.message().contains(file) ? e.message() : QStringLiteral("%1: %2").arg(file, e.message()));
            }
        }
        for (chips::I2cAddress a : found) {
            r.out() << hex2(a.value()) << "  " << ByteToHex(a.writeByte()) << '/' << ByteToHex(a.readByte()) << "  "
                    << chipNameOf(definitions, a.writeByte()) << '\n';
        }
        if (end.whole)
            return kExitDone;
        // Named from what could be read; the fault's line was said above.
        if (const int unusable = r.publish())
            return unusable;
        return kExitFailed;
    }

    // i2cdetect's grid byte for byte: "%02x: " and a three-character cell
    // for each address, so each row ends in a blank.
    const std::set<chips::I2cAddress> answered(found.begin(), found.end());
    r.out() << "     0  1  2  3  4  5  6  7  8  9  a  b  c  d  e  f\n";
    for (int row = 0; row < 0x80; row += 16) {
        r.out() << QStringLiteral("%1: ").arg(row, 2, 16, QLatin1Char('0'));
        for (int c = 0; c < 16; ++c) {
            const int a = row + c;
            if (a < first || a > last)
                r.out() << "   ";
            else if (answered.count(chips::I2cAddress(uint8_t(a))))
                r.out() << QStringLiteral("%1 ").arg(a, 2, 16, QLatin1Char('0'));
            else
                r.out() << "-- ";
        }
        r.out() << '\n';
    }
    return kExitDone;
}

constexpr OptionSpec kCableOptions[] = {kYesTakenOption};
constexpr OptionSpec kDetectOptions[] = {
    kYesTakenOption,
    kAllOption,
    {"r", nullptr, "Leseprobe (Leseadressbyte, ein Byte ohne Bestätigung) statt Schreibprobe"},
    {"list", nullptr, "eine Zeile je gefundenem Baustein: Adresse, Adressbytes, Name"},
};

const Command kCommands[] = {
    {"cable", "", "testet das Adapterkabel: Cable OK / Cable Not OK", kCableOptions, 0, 0, -1, runCable, nullptr},
    {"detect", "[ERSTE LETZTE]",
     "sucht Bausteine (Raster wie i2cdetect; --list: eine Zeile je Baustein mit Namen aus I2CDef.txt)",
     kDetectOptions, 0, 2, -1, runDetect, nullptr},
};

} // namespace

std::span<const Command> busCommands()
{
    return kCommands;
}
