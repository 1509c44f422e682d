// Registers and free-form transfers, as i2cget, i2cset, i2cdump and
// i2ctransfer reach them.

#include "cli/command.h"
#include "cli/imagefile.h"
#include "cli/messages.h"
#include "cli/outcometext.h"

#include <QTextStream>
#include <algorithm>

namespace {

// With the address alone, one byte is read without sending a register first; with REG,
// registerRead sends the register and then reads.
int runGet(Run &r)
{
    // Handed to r.byte by pointer and returned when that yields no value.
    int code = 0;
    const uint8_t addressByte = r.address.writeByte();
    if (r.args.size() == 1) {
        if (const int unusable = r.ensureBus())
            return unusable;
        const chips::Outcome o = chips::readTransfer(r.bus, addressByte, 1);
        if (!o.ok())
            return r.failed(o);
        // Must come before the output: a chip that vanished reads as 0xFF, which would otherwise
        // be printed as a real value.
        if (const int vanished = r.confirmAnswering())
            return vanished;
        r.out() << hex2(o.bytes[0]) << '\n';
        return kExitDone;
    }
    const auto reg = r.byte(r.args[1], QStringLiteral("REG"), &code);
    if (!reg)
        return code;
    // Asked before ensureBus, so a refusal ends the command before the register read. The optional
    // is tested for holding a code, so even a held 0 ends it.
    if (auto refused = r.refusePointer(*reg, *reg))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    const chips::Outcome o = chips::registerRead(r.bus, addressByte, *reg, 1);
    if (!o.ok())
        return r.failed(o, {*reg});
    if (const int vanished = r.confirmAnswering())
        return vanished;
    r.out() << hex2(o.bytes[0]) << '\n';
    return kExitDone;
}

// The register is simply the first data byte: set 0x50 0x10 0x01 0x02 writes 10 01 02 in one
// transfer. Without values only the register byte is sent.
int runSet(Run &r)
{
    int code = 0;
    std::vector<uint8_t> data;
    for (qsizetype i = 1; i < r.args.size(); ++i) {
        const auto b = r.byte(r.args[i], i == 1 ? QStringLiteral("REG") : QStringLiteral("WERT"), &code);
        if (!b)
            return code;
        data.push_back(*b);
    }
    // All arguments are parsed by now, so a bad value ends the command before this step. The count
    // includes the register byte: three for the example above.
    if (auto refused = r.refuseWrite(QStringLiteral("%1 %2 an %3")
                                         .arg(data.size())
                                         .arg(data.size() == 1 ? QStringLiteral("Byte") : QStringLiteral("Bytes"))
                                         .arg(addressText(r.address))))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    const chips::Outcome o = chips::writeTransfer(r.bus, r.address.writeByte(), data);
    if (!o.ok())
        return r.failed(o, data);
    return kExitDone;
}

int runDump(Run &r)
{
    int code = 0;
    int first = 0x00;
    int last = 0xFF;
    // The address and one bound; a range needs both bounds or neither.
    if (r.args.size() == 2)
        return r.usage(QStringLiteral("ERSTE und LETZTE gehören zusammen"));
    if (r.args.size() == 3) {
        const auto a = r.byte(r.args[1], QStringLiteral("ERSTE"), &code);
        if (!a)
            return code;
        const auto b = r.byte(r.args[2], QStringLiteral("LETZTE"), &code);
        if (!b)
            return code;
        // Equal bounds pass and dump a single register.
        if (*a > *b)
            return r.usage(QStringLiteral("ERSTE liegt hinter LETZTE"));
        first = *a;
        last = *b;
    }
    // Each register is read once: a read may have side effects (a status
    // register that clears, a FIFO that advances). A register whose pointer
    // is refused shows as XX, as in i2cdump; nobody answering at all, or a
    // read address refused, is a failure.
    if (auto refused = r.refusePointer(first, last))
        return *refused;
    if (const int unusable = r.ensureBus())
        return unusable;
    std::vector<int> cells;
    // reg must be wider than a byte: with last at 0xFF a uint8_t would wrap to 0 and the loop
    // would not end.
    for (int reg = first; reg <= last; ++reg) {
        const chips::Outcome o = chips::registerRead(r.bus, r.address.writeByte(), uint8_t(reg), 1);
        // Tested before the other results, so a stopped dump prints none of the cells gathered so
        // far.
        if (o.interrupted)
            return r.interrupted();
        // A bus that did not read released after a read is no XX: nothing read counts.
        if ((o.nack == chips::Nack::Address && reg == first) || o.nack == chips::Nack::ReadAddress || o.heldLine)
            return r.failed(o, {uint8_t(reg)});
        // One entry per register in order, -1 for one not read, so the cell of a register is at
        // reg - first. The output below relies on this.
        cells.push_back(o.ok() ? int(o.bytes[0]) : -1);
    }
    // One check after the last read covers the whole dump: if the chip is gone by now, no row is
    // printed.
    if (const int vanished = r.confirmAnswering())
        return vanished;
    // dumpText asks only for addresses from first to last, which keeps the index in range: in a
    // dump from 0x10, register 0x12 is cells[2].
    r.out() << dumpText(first, last, [&](int reg) { return cells[size_t(reg - first)]; });
    // What could be read is shown; a register that could not is a failure.
    const auto missing = std::count(cells.begin(), cells.end(), -1);
    if (missing == 0)
        return kExitDone;
    // The rows go out before the failure is reported; if publishing them fails, that code is
    // returned instead of the count of missing registers.
    if (const int unusable = r.publish())
        return unusable;
    return r.fail(QStringLiteral("%1: %2 von %3 Registern nicht gelesen (XX)")
                      .arg(addressText(r.address))
                      .arg(missing)
                      .arg(cells.size()));
}

// Parses the whole command line first, so a mistake in a late message is reported before anything
// is sent. The messages then go out as one transfer.
int runTransferCommand(Run &r)
{
    QString error;
    const auto messages = parseMessages(r.args, r.allowed(), &error);
    if (!messages)
        return r.usage(error);
    int writes = 0;
    for (const chips::Message &m : *messages)
        writes += m.read ? 0 : 1;
    // Reads alone need no consent. In w1@0x50 0x00 r2 one message counts as a write, so the
    // question is asked once for the whole transfer.
    if (writes > 0) {
        if (auto refused = r.refuseWrite(
                QStringLiteral("Übertragung mit %1 %2")
                    .arg(writes)
                    .arg(writes == 1 ? QStringLiteral("Schreibnachricht") : QStringLiteral("Schreibnachrichten"))))
            return *refused;
    }
    if (const int unusable = r.ensureBus())
        return unusable;
    const chips::Outcome t = chips::transfer(r.bus, *messages);
    if (t.interrupted)
        return r.interrupted();
    // As i2ctransfer: a message not acknowledged prints nothing at all.
    if (!t.ok()) {
        // t.message counts from 0 and picks the refused message; its own address byte is used
        // because messages may go to different chips.
        const chips::Message &m = (*messages)[size_t(t.message)];
        return r.fail(QStringLiteral("Nachricht %1: %2")
                          .arg(t.message + 1)
                          .arg(nackText(chips::I2cAddress::ofByte(m.addressByte), t, m.data)));
    }
    // t.bytes holds the bytes of all read messages back to back, so this index runs on across
    // messages. For r2@0x50 r3 the first line takes bytes 0 and 1, the second 2 to 4.
    size_t at = 0;
    for (const chips::Message &m : *messages) {
        if (!m.read)
            continue;
        QStringList cells;
        for (int i = 0; i < m.length; ++i)
            cells << hex2(t.bytes[at++]);
        // One line per read message; an r0 gives an empty line.
        r.out() << cells.join(QLatin1Char(' ')) << '\n';
    }
    return kExitDone;
}

constexpr OptionSpec kWriteOptions[] = {kYesOption, kAllOption};

// The argument counts matter to the handlers: runGet uses args[1] whenever there is more than the
// address, and runDump treats any count but 2 and 3 as the full range.
const Command kCommands[] = {
    {"get", "ADR [REG]", "liest ein Byte, mit REG das Register REG (wiederholter Start)", kWriteOptions, 1, 2, 0,
     runGet, nullptr},
    {"set", "ADR REG [WERT...]", "schreibt REG und die Werte in einer Übertragung", kWriteOptions, 2, -1, 0,
     runSet, nullptr},
    {"dump", "ADR [ERSTE LETZTE]", "liest die Register 0x00 bis 0xff (Layout wie i2cdump)", kWriteOptions, 1, 3, 0,
     runDump, nullptr},
    {"transfer", "NACHRICHT [DATEN] [NACHRICHT [DATEN]] ...",
     "Nachrichten wie i2ctransfer (w2@0x50 0x00 0x10 r4), durch wiederholte Starts verbunden", kWriteOptions, 1, -1,
     -1, runTransferCommand, nullptr},
};

} // namespace

std::span<const Command> registerCommands()
{
    // The span refers to the static table, so it stays valid for the whole run.
    return kCommands;
}
