/*
 * Carries a command from its checked arguments to its exit code. Results gather in pending and
 * reach standard output only through publish(), while messages go straight to standard error. The
 * usual order is parsing, refuseWrite(), ensureBus(), the transaction, confirmAnswering() and then
 * the output, so nothing is sent for a refused command. Functions returning int answer 0 to go on,
 * those returning an optional exit code answer nullopt. A fault of the port overrides other
 * failure messages, because levels read after it mean nothing.
 */
#include "cli/command.h"

#include "cli/arguments.h"
#include "cli/outcometext.h"
#include "setup/busoptions.h"
#include "setup/bustext.h"
#include "support/errors.h"
#include "support/progress.h"

#include <QTextStream>

namespace {
// The addresses the Linux tools allow without -a: 0x00 to 0x07 and 0x78 to
// 0x7F are reserved (general call, CBUS, high-speed codes, 10-bit).
constexpr chips::AddressRange kRegular{chips::I2cAddress(0x08), chips::I2cAddress(0x77)};
constexpr chips::AddressRange kEvery{chips::I2cAddress(0x00), chips::I2cAddress(0x7F)};

// A bus number where the Linux tools take one (i2cget 1 0x50): a plain
// decimal number below the regular addresses.
bool looksLikeBusNumber(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok, 10);
    // "0" and "1" pass, "50" is too large, and "01" fails for its leading zero, which marks an
    // octal number.
    return ok && n >= 0 && n < kRegular.first.value() && (n == 0 || !text.startsWith(QLatin1Char('0')));
}
} // namespace

QString busNumberHint()
{
    return QStringLiteral("eine Busnummer wie bei den Linux-I2C-Werkzeugen gibt es hier nicht: "
                          "den Adapter wählen --port, --com und --simulate");
}

QString Command::synopsis() const
{
    QString text = QLatin1String(name);
    QString flags;
    QString valued;
    // Flags go before the arguments and options with a value after them: for dac that is y and f,
    // then ADR VOLT, then uref with V.
    for (const OptionSpec &o : options) {
        if (o.valueName)
            valued += QStringLiteral(" [%1 %2]").arg(optionText(QLatin1String(o.name)), QLatin1String(o.valueName));
        else
            flags += QStringLiteral(" [%1]").arg(optionText(QLatin1String(o.name)));
    }
    text += flags;
    // An empty string, as cable has, adds no stray blank. The pointer is read here, so it must not
    // be nullptr.
    if (*arguments)
        text += QLatin1Char(' ') + QLatin1String(arguments);
    return text + valued;
}

bool Command::takes(const QString &option) const
{
    for (const OptionSpec &o : options) {
        if (option == QLatin1String(o.name))
            return true;
    }
    return false;
}

bool Run::isSet(const char *option) const
{
    // Asks the command's own table first, so shared code may ask for an option the command lacks:
    // parseAddress() asks for f, and detect, which does not list it, gets false.
    return command.takes(QLatin1String(option)) && parser.isSet(QLatin1String(option));
}

QString Run::value(const char *option) const
{
    // Does not look at the command's table; callers ask isSet() first.
    return parser.value(QLatin1String(option));
}

int Run::ensureBus()
{
    if (busChecked)
        return kExitDone;
    // Marked before the check runs, so a second call returns 0 whatever the first one found. A
    // caller must therefore leave at the first code that is not 0.
    busChecked = true;
    return busCheck ? busCheck() : kExitDone;
}

int Run::trustBus() const
{
    const QString fault = portFault ? portFault() : QString();
    return fault.isEmpty() ? kExitDone : fail(fault);
}

int Run::publish()
{
    pendingStream.flush();
    if (const int code = trustBus()) {
        // Dropped, so that a later publish() cannot bring out results from before the fault was
        // noticed.
        pending.clear();
        return code;
    }
    *io.out << pending;
    io.out->flush();
    // Emptied after each output, so that a watch, which publishes once per reading, does not
    // repeat earlier lines.
    pending.clear();
    // A result that does not reach standard output (a full disk behind a
    // redirection, a file size limit) is a failure, never exit code 0.
    if (io.out->status() != QTextStream::Ok)
        return fail(FileError::cannotWrite(QStringLiteral("-")).message());
    return kExitDone;
}

int Run::usage(const QString &message) const
{
    *io.err << kProgram << ": " << message << '\n'
            << "Aufruf: " << kProgram << ' ' << command.synopsis() << '\n';
    io.err->flush();
    return kExitRefused;
}

int Run::fail(const QString &message) const
{
    // Asked again for every failure, since the port may have failed after the caller made up its
    // message.
    const QString fault = portFault ? portFault() : QString();
    *io.err << kProgram << ": " << (fault.isEmpty() ? message : fault) << '\n';
    io.err->flush();
    return kExitFailed;
}

void Run::note(const QString &message) const
{
    *io.err << kProgram << ": " << message << '\n';
    io.err->flush();
}

int Run::interrupted() const
{
    // The message for a failed recording is given at the end, and calling it Ctrl-C here would be
    // wrong.
    if (recordingFailed)
        return kExitFailed;
    *io.err << kProgram << ": abgebrochen (Strg-C)\n";
    io.err->flush();
    return kExitInterrupted;
}

int Run::failed(const chips::Outcome &outcome, const std::vector<uint8_t> &data) const
{
    // The order matters: an interrupted transfer or a held line must not be reported as a missing
    // acknowledge, which is the reading left for everything else.
    if (outcome.interrupted)
        return interrupted();
    if (outcome.heldLine)
        return fail(heldLineText(*outcome.heldLine));
    return fail(nackText(address, outcome, data));
}

chips::AddressRange Run::allowed() const
{
    return all ? kEvery : kRegular;
}

std::optional<chips::I2cAddress> Run::parseAddress(const QString &text, int *code) const
{
    const auto v = parseNumber(text);
    const chips::AddressRange range = allowed();
    // Compared at full width, before the narrowing below: 0x150 cut to eight bits would pass as
    // 0x50.
    if (!v || *v < range.first.value() || *v > range.last.value()) {
        QString message = QStringLiteral("keine Adresse von %1%2: %3")
                              .arg(rangesText({&range, 1}), all ? QString() : QStringLiteral(" (mit -a 0x00 bis 0x7f)"),
                                   text);
        if (looksLikeBusNumber(text))
            message += QStringLiteral("; ") + busNumberHint();
        *code = usage(message);
        return std::nullopt;
    }
    const chips::I2cAddress address{uint8_t(*v)};
    // Applies only to commands with a chip kind. temp 0x50 is refused because the LM75 addresses
    // end at 0x4f; with -f it goes ahead. -f does not widen the range tested above, which takes
    // -a.
    if (command.kind && !chips::anyHolds(command.kind->addresses, address) && !isSet("f")) {
        *code = usage(notKindAddressText(address, command.kind->name, command.kind->addresses)
                      + QStringLiteral("; -f erzwingt sie"));
        return std::nullopt;
    }
    return address;
}

std::optional<uint8_t> Run::byte(const QString &text, const QString &what, int *code) const
{
    const auto v = parseNumber(text);
    // 0x1ff is refused here instead of being written as 0xff.
    if (!v || *v < 0 || *v > 255) {
        *code = usage(QStringLiteral("%1 muss 0x00 bis 0xff sein: %2").arg(what, text));
        return std::nullopt;
    }
    return uint8_t(*v);
}

std::optional<int> Run::refuseWrite(const QString &what) const
{
    // nullopt means go ahead; a value is the exit code to return, with its message already given.
    if (yes)
        return std::nullopt;
    if (!io.terminal || !io.readLine) {
        *io.err << kProgram << ": " << what << ": schreibt auf den Bus, ohne Terminal nur mit -y\n";
        io.err->flush();
        return kExitRefused;
    }
    *io.err << what << ". Fortfahren? [j/N] ";
    io.err->flush();
    const QString answer = io.readLine().trimmed().toLower();
    // Ctrl-C at the question ends the read of the answer.
    if (chips::stopRequested())
        return interrupted();
    // Only an answer starting with j or y, in either case, goes ahead. Just pressing Enter counts
    // as no.
    if (answer.startsWith(QLatin1Char('j')) || answer.startsWith(QLatin1Char('y')))
        return std::nullopt;
    return fail(QStringLiteral("abgebrochen"));
}

std::optional<int> Run::refusePointer(int first, int last) const
{
    const QString pointers = first == last ? hex2(first) : QStringLiteral("%1 bis %2").arg(hex2(first), hex2(last));
    return refuseWrite(QStringLiteral("Registerzeiger %1 an %2").arg(pointers, addressText(address)));
}

int Run::confirmAnswering() const
{
    // Tested before the probe, so that a Ctrl-C is not reported as a chip that vanished.
    if (chips::stopRequested())
        return interrupted();
    if (chips::probe(bus, address.writeByte()))
        return kExitDone;
    return fail(vanishedText(address));
}

namespace {
// "\rLese EEPROM … 37 %" over and over on one line; at the end the line is
// erased (carriage return, erase to its end), so what the command prints
// next, a table or a message, starts on a clean line of its own.
class ErrorLineProgress : public ProgressView {
public:
    ErrorLineProgress(QTextStream &err, const QString &caption) : m_err(err), m_caption(caption) {}
    void begin() override {}
    void show(int percent) override
    {
        // Overwrites without erasing, which works as long as the number does not get shorter: 9
        // after 10 would leave a second percent sign behind.
        m_err << '\r' << m_caption << QStringLiteral(" … ") << percent << " %";
        // The line has no line end, so it is flushed to appear at once.
        m_err.flush();
    }
    void end() override
    {
        m_err << "\r\x1b[K";
        m_err.flush();
    }

private:
    QTextStream &m_err;
    QString m_caption;
};
} // namespace

TerminalProgress::TerminalProgress(const ToolIo &io, const QString &caption)
{
    // Leaves both pointers empty; counts() and percent() then do nothing, and callers need not ask
    // whether there is a terminal.
    if (!io.progressTerminal || !io.err)
        return;
    m_view = std::make_unique<ErrorLineProgress>(*io.err, caption);
    m_delayed = std::make_unique<DelayedProgress>(*m_view);
}

TerminalProgress::~TerminalProgress()
{
    m_delayed.reset(); // ends the line before the view goes
}

chips::Progress TerminalProgress::counts()
{
    // An empty function, which callers test before calling it, as runDetect() does.
    if (!m_delayed)
        return {};
    return countsAsPercent(m_delayed->reporter());
}

void TerminalProgress::percent(int p)
{
    if (m_delayed)
        m_delayed->report(p);
}
