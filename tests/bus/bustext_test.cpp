// The words for what the cable test, the bus check and the bus's waits
// found: the line, what it did, the likely cause, and the converter only
// where the port names its driver.

#include "setup/bustext.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Failure = LineCheck::Failure;

// Builds a finding by hand, so the texts are tested without running a bus check. Both levels
// default to low. They matter in the NoInputChanges rows, where the expected words change with
// them: high and low gives "SDA bleibt high und SCL low". The StaysHigh rows leave them false and
// still expect "high", because that word follows from the failure.
LineCheck found(Failure failure, BusLine line = BusLine::Sda, bool sdaHigh = false, bool sclHigh = false)
{
    LineCheck check;
    check.failure = failure;
    check.line = line;
    check.sdaHigh = sdaHigh;
    check.sclHigh = sclHigh;
    return check;
}

TEST(BusText, EachFindingWithItsCause)
{
    // The cause expected in two places: when one line stays low after its release, and when no
    // input changes while both lines read low.
    const QString noSupply = QStringLiteral("Kurzschluss nach Masse oder keine Spannung an den Slave-Bausteinen");
    LineCheck late;
    // The expected text says 1,3 ms, so the lag is rounded up to the next tenth. Rounding to the
    // nearest would give 1,2.
    late.lag = 1'230us;
    // SDA sensed on DSR, which a modem-class converter may report, and
    // driven by RTS.
    AdapterWiring dsr;
    // The outputs are swapped against the default wiring, where DTR drives SDA and RTS drives SCL.
    // The last row uses this to show that the text takes the output's name from the wiring, and
    // that the CTS remark for cdc_acm is dropped once SDA is sensed on DSR.
    dsr.sda = {ModemOutput::Rts, ModemStatus::Dsr};
    dsr.scl = {ModemOutput::Dtr, ModemStatus::Dcd};
    const struct {
        LineCheck check;
        // A driver name alone does not change the text. ftdi_sio and cp210x get the general cause,
        // and cdc_acm is named for SDA on CTS but not for SCL.
        const char *driver;
        QString text;
        // Defaulted so that a row gives a wiring only where it differs from the standard one.
        AdapterWiring wiring = {};
    } cases[] = {
        {found(Failure::None), "", QString()},
        {found(Failure::None), "ch341-uart", QString()},
        {late, "", QStringLiteral("Eingänge folgen bis zu 1,3 ms verspätet (funktioniert, aber langsamer)")},
        {found(Failure::StaysLow, BusLine::Scl), "",
         QStringLiteral("SCL bleibt low, wenn RTS die Leitung loslässt (%1)").arg(noSupply)},
        {found(Failure::StaysHigh), "",
         QStringLiteral("SDA bleibt high, wenn DTR die Leitung auf low zieht (die Leitung erreicht den Adapter nicht)")},
        {found(Failure::StaysHigh), "ftdi_sio",
         QStringLiteral("SDA bleibt high, wenn DTR die Leitung auf low zieht (die Leitung erreicht den Adapter nicht)")},
        // CTS, which senses SDA, always reads on at a modem-class converter.
        {found(Failure::StaysHigh), "cdc_acm",
         QStringLiteral("SDA bleibt high, wenn DTR die Leitung auf low zieht (Modem-Wandler cdc_acm: CTS immer an; "
                        "SDA an DSR möglich)")},
        {found(Failure::StaysHigh, BusLine::Scl), "cdc_acm",
         QStringLiteral("SCL bleibt high, wenn RTS die Leitung auf low zieht (die Leitung erreicht den Adapter nicht)")},
        {found(Failure::NotFollowing, BusLine::Scl), "",
         QStringLiteral("SCL folgt RTS nicht (Leitung unterbrochen, falsch verdrahtet oder falsche Polarität)")},
        {found(Failure::NoInputChanges, BusLine::Sda, false, false), "",
         QStringLiteral("kein Eingang ändert sich, SDA und SCL bleiben low (%1)").arg(noSupply)},
        {found(Failure::NoInputChanges, BusLine::Sda, true, true), "cp210x",
         QStringLiteral("kein Eingang ändert sich, SDA und SCL bleiben high (die Leitungen erreichen den Adapter nicht)")},
        {found(Failure::NoInputChanges, BusLine::Sda, true, false), "",
         QStringLiteral("kein Eingang ändert sich, SDA bleibt high und SCL low (Kabel nicht angeschlossen oder Adapter "
                        "defekt)")},
        {found(Failure::NoInputChanges, BusLine::Sda, true, true), "ch341-uart",
         QStringLiteral("kein Eingang ändert sich (der USB-Seriell-Wandler ch341-uart meldet seine Modemleitungen nicht)")},
        {found(Failure::NoInputChanges, BusLine::Sda, false, false), "pl2303",
         QStringLiteral("kein Eingang ändert sich (der USB-Seriell-Wandler pl2303 meldet seine Modemleitungen nicht)")},
        {found(Failure::NotIdle, BusLine::Sda), "", heldLineText(BusLine::Sda)},
        {found(Failure::StaysHigh), "cdc_acm",
         QStringLiteral("SDA bleibt high, wenn RTS die Leitung auf low zieht (die Leitung erreicht den Adapter nicht)"),
         dsr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(lineCheckFinding(c.check, c.wiring, QString::fromLatin1(c.driver)), c.text);
    }
}

TEST(BusText, HeldLinesAndWaitsPastTheBound)
{
    // The NotIdle row of the table above compares against heldLineText itself, so this literal is
    // what fixes the wording.
    EXPECT_EQ(heldLineText(BusLine::Sda),
              QStringLiteral("Bus nicht frei: SDA bleibt low, obwohl der Bus losgelassen ist (ein Baustein hält die "
                             "Leitung, Kurzschluss nach Masse oder keine Spannung an den Slave-Bausteinen)"));
    // The last value is the level waited for. True means SCL should have risen, so the text says
    // it stays low and blames something holding the line.
    EXPECT_EQ(waitFaultText(WaitFault{true, BusLine::Scl, true}, Adapter{}),
              QStringLiteral("SCL bleibt low, obwohl RTS die Leitung loslässt: nach 50 ms abgebrochen (ein Baustein "
                             "hält SCL, Kurzschluss oder der Wandler meldet seine Eingänge nicht mehr)"));
    // Waiting for low instead turns the text round: SCL stays high although RTS pulls it, and the
    // cause becomes a broken cable.
    EXPECT_EQ(waitFaultText(WaitFault{true, BusLine::Scl, false}, Adapter{}),
              QStringLiteral("SCL bleibt high, obwohl RTS die Leitung auf low zieht: nach 50 ms abgebrochen (Kabel "
                             "unterbrochen oder der Wandler meldet seine Eingänge nicht mehr)"));
}

} // namespace
