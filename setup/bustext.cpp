/*
 * Turns the readings of a cable test, a bus check or a timed-out wait into one German line: what
 * the bus line did, then the likely cause in parentheses. A failed check is worded by its failure
 * kind; in some cases the port's driver and the wiring then decide which cause is named. A check
 * that passed yields text when its inputs follow late, and an empty string otherwise. The small
 * helpers at the top keep the names and repeated causes the same across these messages. Nothing is
 * stored between calls.
 */
#include "setup/bustext.h"

#include <QLocale>
#include <QStringList>

namespace {

QString lineName(BusLine line)
{
    return line == BusLine::Sda ? QStringLiteral("SDA") : QStringLiteral("SCL");
}

const LineWiring &wiringOf(const AdapterWiring &wiring, BusLine line)
{
    return line == BusLine::Sda ? wiring.sda : wiring.scl;
}

// The output wired to drive this line, in capitals as the messages print it (DTR).
QString outputOf(const AdapterWiring &wiring, BusLine line)
{
    return outputName(wiringOf(wiring, line).output).toUpper();
}

// The likely causes, each written once.
QString shortOrNoSupply()
{
    return QStringLiteral("Kurzschluss nach Masse oder keine Spannung an den Slave-Bausteinen");
}

QString notReaching(bool both)
{
    return both ? QStringLiteral("die Leitungen erreichen den Adapter nicht")
                : QStringLiteral("die Leitung erreicht den Adapter nicht");
}

QString brokenOrMiswired()
{
    return QStringLiteral("Leitung unterbrochen, falsch verdrahtet oder falsche Polarität");
}

// Converters whose driver answers a status read from a copy that some of
// them never update.
bool reportsNoStatus(const QString &driver)
{
    // The match is exact, so an empty driver name matches neither and the cable stays the suspect.
    return driver == QLatin1String("ch341-uart") || driver == QLatin1String("pl2303");
}

// A modem-class converter reports CTS always on.
bool ctsAlwaysOn(const QString &driver, const AdapterWiring &wiring, BusLine line)
{
    // Both conditions are needed: the same converter with this line sensed on another input has no
    // excuse for a level that stays high.
    return driver == QLatin1String("cdc_acm") && wiringOf(wiring, line).senseBit == ModemStatus::Cts;
}

QString withCause(const QString &what, const QString &cause)
{
    // Both texts go in by a single arg call, so a percent sign inside the first is not taken for a
    // placeholder.
    return QStringLiteral("%1 (%2)").arg(what, cause);
}

QString lineFinding(const LineCheck &check, const AdapterWiring &wiring, const QString &driver)
{
    const QString line = lineName(check.line);
    const QString output = outputOf(wiring, check.line);
    switch (check.failure) {
    case LineCheck::Failure::StaysLow:
        return withCause(QStringLiteral("%1 bleibt low, wenn %2 die Leitung loslässt").arg(line, output),
                         shortOrNoSupply());
    case LineCheck::Failure::StaysHigh:
        // With cdc_acm and SCL sensed on CTS, the cause reads "Modem-Wandler cdc_acm: CTS immer
        // an; SCL an DSR möglich". In other cases the line is taken not to reach the adapter.
        return withCause(QStringLiteral("%1 bleibt high, wenn %2 die Leitung auf low zieht").arg(line, output),
                         ctsAlwaysOn(driver, wiring, check.line)
                             ? QStringLiteral("Modem-Wandler %1: CTS immer an; %2 an DSR möglich")
                                   .arg(driver, line)
                             : notReaching(false));
    case LineCheck::Failure::NotFollowing:
        return withCause(QStringLiteral("%1 folgt %2 nicht").arg(line, output), brokenOrMiswired());
    case LineCheck::Failure::NoInputChanges: {
        const QString nothing = QStringLiteral("kein Eingang ändert sich");
        // The driver is asked before the levels are judged: levels from a converter that does not
        // report its inputs say nothing about the cable.
        if (reportsNoStatus(driver))
            return withCause(nothing,
                             QStringLiteral("der USB-Seriell-Wandler %1 meldet seine Modemleitungen nicht").arg(driver));
        // Equal levels share one cause: both high means the lines do not reach the adapter, both
        // low means a short or no supply.
        if (check.sdaHigh == check.sclHigh)
            return withCause(nothing + QStringLiteral(", SDA und SCL bleiben %1")
                                           .arg(check.sdaHigh ? QStringLiteral("high") : QStringLiteral("low")),
                             check.sdaHigh ? notReaching(true) : shortOrNoSupply());
        // Differing levels, such as SDA high and SCL low, fit neither of those causes, so the
        // cable or the adapter itself is named.
        return withCause(nothing + QStringLiteral(", SDA bleibt %1 und SCL %2")
                                       .arg(check.sdaHigh ? QStringLiteral("high") : QStringLiteral("low"),
                                            check.sclHigh ? QStringLiteral("high") : QStringLiteral("low")),
                         QStringLiteral("Kabel nicht angeschlossen oder Adapter defekt"));
    }
    case LineCheck::Failure::NotIdle:
        return heldLineText(check.line);
    case LineCheck::Failure::None:
        break;
    }
    return {};
}

// "1,2 ms" or "50 ms", rounded up to a tenth of a millisecond.
QString milliseconds(std::chrono::nanoseconds time)
{
    // Adding 99,999 before the integer division rounds up: 1,100,001 ns becomes 12 tenths, shown
    // as "1,2 ms", and 1 ns still shows as "0,1 ms". Whole milliseconds drop the decimal, so 500
    // tenths give "50 ms".
    const qint64 tenths = (time.count() + 99'999) / 100'000;
    return QLocale(QLocale::German).toString(double(tenths) / 10.0, 'f', tenths % 10 == 0 ? 0 : 1)
        + QStringLiteral(" ms");
}

} // namespace

QString lineCheckFinding(const LineCheck &check, const AdapterWiring &wiring, const QString &driver)
{
    // Failure comes before lateness: the lag is reported just for a check that passed.
    if (!check.ok())
        return lineFinding(check, wiring, driver);
    if (check.late())
        return withCause(QStringLiteral("Eingänge folgen bis zu %1 verspätet").arg(milliseconds(check.lag)),
                         QStringLiteral("funktioniert, aber langsamer"));
    return {};
}

QString heldLineText(BusLine line)
{
    return withCause(QStringLiteral("Bus nicht frei: %1 bleibt low, obwohl der Bus losgelassen ist").arg(lineName(line)),
                     QStringLiteral("ein Baustein hält die Leitung, Kurzschluss nach Masse oder keine Spannung an "
                                    "den Slave-Bausteinen"));
}

QString waitFaultText(const WaitFault &fault, const Adapter &adapter)
{
    const QString line = lineName(fault.line);
    const QString output = outputOf(adapter.wiring, fault.line);
    // The time named is the sampler's configured bound, not a measured duration.
    const QString after = QStringLiteral("nach %1 abgebrochen").arg(milliseconds(adapter.sampler.waitBound));
    // The level waited for decides the sentence: a wait for high that ran out means the line
    // stayed low, which a chip holding it can cause.
    if (fault.high)
        return withCause(QStringLiteral("%1 bleibt low, obwohl %2 die Leitung loslässt: %3").arg(line, output, after),
                         QStringLiteral("ein Baustein hält %1, Kurzschluss oder der Wandler meldet seine Eingänge "
                                        "nicht mehr")
                             .arg(line));
    // On I2C a chip can hold a line low but not high, so this cause names the cable and the
    // converter and no chip.
    return withCause(QStringLiteral("%1 bleibt high, obwohl %2 die Leitung auf low zieht: %3").arg(line, output, after),
                     QStringLiteral("Kabel unterbrochen oder der Wandler meldet seine Eingänge nicht mehr"));
}
