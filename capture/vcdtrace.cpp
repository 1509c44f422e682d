#include "capture/vcdtrace.h"


namespace {
// VCD identifiers, one printable character per signal, in Signal order.
constexpr char kIds[] = {'s', 'c', 'D', 'R', 'C', 'L'};
constexpr const char *kNames[] = {"sda", "scl", "dtr", "rts", "cts", "dcd"};
// Idle time shown before the first and after the last operation, so that a
// decoder sees the lines settled.
constexpr std::chrono::nanoseconds kMargin{1000};
} // namespace

std::shared_ptr<VcdTrace> VcdTrace::create(std::unique_ptr<ByteSink> file, WireProbe probe,
                                           const AdapterWiring &wiring)
{
    if (!file)
        return nullptr;
    return std::shared_ptr<VcdTrace>(new VcdTrace(std::move(file), std::move(probe), wiring));
}

VcdTrace::VcdTrace(std::unique_ptr<ByteSink> file, WireProbe probe, const AdapterWiring &wiring)
    : m_file(std::move(file)),
      m_probe(std::move(probe)),
      m_levels([this](std::chrono::nanoseconds time, int signal, bool level) { change(time, signal, level); },
               wiring)
{
    QByteArray header = "$version Brevatel bus trace $end\n"
                        "$timescale 100 ns $end\n"
                        "$scope module bus $end\n";
    // SCL declared first: sigrok-cli gives a decoder the file's signals in
    // their order when no channel map is given, and its I2C decoder takes
    // SCL, then SDA; so a plain `-P i2c` decodes the file too.
    for (const int s : {Scl, Sda, Dtr, Rts, Cts, Dcd})
        header += QByteArray("$var wire 1 ") + kIds[s] + ' ' + kNames[s] + " $end\n";
    header += "$upscope $end\n$enddefinitions $end\n";
    write(header);
}

VcdTrace::~VcdTrace()
{
    finish();
}

void VcdTrace::write(const QByteArray &text)
{
    m_buffer += text;
    if (m_buffer.size() >= 1 << 16)
        flush();
}

void VcdTrace::flush()
{
    if (m_file->write(m_buffer)) {
        m_buffer.clear();
        return;
    }
    // The disk is full or failing: the run goes on without its trace.
    m_buffer.clear();
    m_finished = true;
    m_failed = true;
    if (m_onFailure)
        m_onFailure();
}

// The state before the first operation: both outputs as the port was
// opened (released), the inputs not yet asked, the bus idle. (The wires
// cannot be probed for it: the first operation has already happened.)
void VcdTrace::begin(std::chrono::nanoseconds time)
{
    m_started = true;
    m_origin = time - kMargin;
    m_latest = std::chrono::nanoseconds(0);
    m_written = 0;
    QByteArray init = "#0\n$dumpvars\n";
    init += QByteArray(m_wires[0] ? "1" : "0") + kIds[Sda] + '\n';
    init += QByteArray(m_wires[1] ? "1" : "0") + kIds[Scl] + '\n';
    init += QByteArray("1") + kIds[Dtr] + "\n1" + kIds[Rts] + "\nx" + kIds[Cts] + "\nx" + kIds[Dcd] + "\n$end\n";
    write(init);
}

void VcdTrace::change(std::chrono::nanoseconds time, int signal, bool level)
{
    // A change later than the last one written gets a later step, even
    // when the two fall into the same 100 ns (pauses of no length in a
    // test, the chip's answer to the master's edge): a decoder must see
    // them in their order.
    const auto at = time - m_origin;
    if (at > m_latest) {
        m_written = std::max(qint64(at / kStep), m_written + 1);
        m_latest = at;
        m_buffer += '#';
        m_buffer += QByteArray::number(m_written);
        m_buffer += '\n';
    }
    m_buffer += level ? '1' : '0';
    m_buffer += kIds[signal];
    m_buffer += '\n';
    write({});
}

void VcdTrace::noteWires(std::chrono::nanoseconds time, std::optional<Signal> first)
{
    const auto [sda, scl] = m_probe();
    const bool now[2] = {sda, scl};
    // The line the master moved changes first; a chip answering that edge
    // (SDA after SCL fell) a nanosecond later, which change() puts into the
    // next step of the file.
    auto put = [&](int s, std::chrono::nanoseconds at) {
        if (now[s] != m_wires[s]) {
            m_wires[s] = now[s];
            change(at, s, now[s]);
        }
    };
    if (first) {
        put(*first, time);
        put(1 - *first, time + std::chrono::nanoseconds(1));
    } else {
        put(Sda, time);
        put(Scl, time);
    }
}

void VcdTrace::lineDriven(ModemOutput line, bool asserted, std::chrono::nanoseconds time)
{
    if (m_finished)
        return;
    if (!m_started)
        begin(time);
    const Signal output = line == ModemOutput::Dtr ? Dtr : Rts;
    if (m_probe) {
        if (m_driven[output - Dtr] != int(asserted)) {
            m_driven[output - Dtr] = int(asserted);
            change(time, output, asserted);
        }
        noteWires(time, line == ModemOutput::Dtr ? Sda : Scl);
    } else {
        m_levels.note(time, output, asserted);
        m_levels.driven(line, asserted, time);
    }
}

void VcdTrace::lineSensed(uint32_t status, std::chrono::nanoseconds time)
{
    if (m_finished)
        return;
    if (!m_started)
        begin(time);
    const bool cts = (status & ModemStatus::Cts) != 0;
    const bool dcd = (status & ModemStatus::Dcd) != 0;
    if (m_probe) {
        const int bits = (cts ? 1 : 0) | (dcd ? 2 : 0);
        if (m_sensed < 0 || ((m_sensed ^ bits) & 1))
            change(time, Cts, cts);
        if (m_sensed < 0 || ((m_sensed ^ bits) & 2))
            change(time, Dcd, dcd);
        m_sensed = bits;
        noteWires(time, std::nullopt);
    } else {
        m_levels.note(time, Cts, cts);
        m_levels.note(time, Dcd, dcd);
        m_levels.sensed(status, time);
    }
}

void VcdTrace::linesClosed()
{
    if (!m_finished)
        m_levels.finish();
}

void VcdTrace::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_started)
        begin(kMargin);
    m_levels.finish();
    m_buffer += '#' + QByteArray::number(m_written + kMargin / kStep) + '\n';
    if (!m_file->write(m_buffer) || !m_file->commit())
        m_failed = true;
    m_buffer.clear();
}
