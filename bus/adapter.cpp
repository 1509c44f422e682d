/*
 * Converts an adapter's wiring to its text form and back. One constant table holds the port line
 * names: parsing finds a row by name and takes the output or status bit from it, while writing
 * finds an input's name by its bit. Parsing assigns lines first, applies inversions second, and
 * last checks that the two bus lines share no port line. No state is kept between calls.
 */
#include "bus/adapter.h"

#include <QStringList>
#include <array>

namespace {

struct PortLine {
    const char *name;
    bool output;
    ModemOutput drives;
    uint32_t bit;
};
// A row fills only the field its direction uses; the other is a placeholder (Dtr on inputs, 0 on
// outputs), so `output` must be checked before either is relied on.
constexpr std::array<PortLine, 6> kPortLines{{
    {"dtr", true, ModemOutput::Dtr, 0},
    {"rts", true, ModemOutput::Rts, 0},
    {"cts", false, ModemOutput::Dtr, ModemStatus::Cts},
    {"dcd", false, ModemOutput::Dtr, ModemStatus::Dcd},
    {"dsr", false, ModemOutput::Dtr, ModemStatus::Dsr},
    {"ri", false, ModemOutput::Dtr, ModemStatus::Ring},
}};

const PortLine *findLine(const QString &name)
{
    for (const PortLine &line : kPortLines) {
        if (name == QLatin1String(line.name))
            return &line;
    }
    return nullptr;
}

} // namespace

QString outputName(ModemOutput output)
{
    return output == ModemOutput::Dtr ? QStringLiteral("dtr") : QStringLiteral("rts");
}

QString inputName(uint32_t bit)
{
    for (const PortLine &line : kPortLines) {
        // Without the direction test, a bit of 0 would match the first output row and return "dtr"
        // instead of an empty name.
        if (!line.output && line.bit == bit)
            return QLatin1String(line.name);
    }
    return QString();
}

QString wiringText(const AdapterWiring &wiring)
{
    QString text = QStringLiteral("sda=%1,scl=%2,sense-sda=%3,sense-scl=%4")
                       .arg(outputName(wiring.sda.output), outputName(wiring.scl.output),
                            inputName(wiring.sda.senseBit), inputName(wiring.scl.senseBit));
    QStringList inverted;
    for (const LineWiring *line : {&wiring.sda, &wiring.scl}) {
        if (line->outputInverted)
            inverted << outputName(line->output);
        if (line->senseInverted)
            inverted << inputName(line->senseBit);
    }
    if (!inverted.isEmpty())
        text += QStringLiteral(",invert=") + inverted.join(QLatin1Char('+'));
    return text;
}

std::optional<AdapterWiring> parseWiring(const QString &text, QString *error)
{
    auto refused = [error](const QString &why) -> std::optional<AdapterWiring> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    AdapterWiring wiring;
    // Held back until the whole text is read, because an inverted port line belongs to whichever
    // bus line ends up with it: "invert=dtr,sda=rts,scl=dtr" inverts SCL's output.
    QStringList inverted;
    for (const QString &rawPart : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString part = rawPart.trimmed().toLower();
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        const QString key = part.left(equals).trimmed();
        // Without '=' the whole part becomes the key and the value is empty: a bare "sda" is
        // refused, a bare "invert" adds nothing.
        const QString value = equals < 0 ? QString() : part.mid(equals + 1).trimmed();
        const PortLine *line = findLine(value);
        if (key == QLatin1String("invert")) {
            if (value != QLatin1String("none"))
                inverted << value.split(QLatin1Char('+'), Qt::SkipEmptyParts);
        } else if ((key == QLatin1String("sda") || key == QLatin1String("scl")) && line && line->output) {
            (key == QLatin1String("sda") ? wiring.sda : wiring.scl).output = line->drives;
        } else if ((key == QLatin1String("sense-sda") || key == QLatin1String("sense-scl")) && line && !line->output) {
            (key == QLatin1String("sense-sda") ? wiring.sda : wiring.scl).senseBit = line->bit;
        } else {
            return refused(QStringLiteral("Verdrahtung nicht lesbar: %1").arg(rawPart.trimmed()));
        }
    }
    for (const QString &name : inverted) {
        const QString n = name.trimmed();
        bool known = false;
        // Names are matched against the finished wiring, so "invert=dsr" is refused on the default
        // one, where neither line senses DSR. Flags are set, not toggled; a repeated name changes
        // nothing.
        for (LineWiring *line : {&wiring.sda, &wiring.scl}) {
            const bool whole = n == QLatin1String(line == &wiring.sda ? "sda" : "scl");
            if (whole || n == outputName(line->output)) {
                line->outputInverted = true;
                known = true;
            }
            if (whole || n == inputName(line->senseBit)) {
                line->senseInverted = true;
                known = true;
            }
        }
        if (!known)
            return refused(QStringLiteral("Verdrahtung nicht lesbar: invert=%1").arg(n));
    }
    // Defaults count here too: "sda=rts" alone is refused, since SCL still has RTS.
    if (wiring.sda.output == wiring.scl.output || wiring.sda.senseBit == wiring.scl.senseBit)
        return refused(QStringLiteral("SDA und SCL an derselben Leitung: %1").arg(text));
    return wiring;
}
