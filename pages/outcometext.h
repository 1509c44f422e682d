#pragma once
// The words a page shows for the outcome of a chip transaction. The chip
// layer names the byte that went unacknowledged; every page says the same
// for it, except where a page names that byte in words of its own.

#include "chips/transfer.h"

#include <QString>
#include <QStringList>

struct OutcomeWords {
    static QString addressFault() { return QStringLiteral("FEHLER beim Schreiben der Adresse"); }
    static QString dataFault() { return QStringLiteral("FEHLER beim Schreiben der Daten"); }

    QString ok = QStringLiteral("OK");
    QString address = addressFault();
    // An unanswered read address means the chip is not there, as an
    // unanswered write address does.
    QString readAddress = addressFault();
    // For a refused data byte i: entry i, the last entry for the bytes
    // beyond; nothing when there are none.
    QStringList data = {dataFault()};
};

// What the page says after `outcome`; an empty text says nothing. A bus
// that did not read released after a read is named in the bus's words.
QString outcomeText(const chips::Outcome &outcome, const OutcomeWords &words = {});
