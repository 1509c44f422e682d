#pragma once
// Helpers for the definition file tests: raw file bytes from literals (they
// may hold NUL and Ctrl-Z), records as short texts that read well in a
// failure, and the reader's fault message.

#include "files/filehandling.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstddef>
#include <ostream>

template<std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, N - 1);
}

// "Name|AdrMin|AdrMax"
inline QStringList recordTexts(const QList<TICDef> &list)
{
    QStringList texts;
    for (const TICDef &d : list)
        texts << QStringLiteral("%1|%2|%3").arg(d.Name).arg(d.AdrMin).arg(d.AdrMax);
    return texts;
}

// "Number|Name", and "|Kind" for a point that has one
inline QStringList recordTexts(const QList<TIO> &list)
{
    QStringList texts;
    for (const TIO &p : list)
        texts << QStringLiteral("%1|%2").arg(p.Number).arg(p.Name)
                     + (p.Kind.isEmpty() ? QString() : QLatin1Char('|') + p.Kind);
    return texts;
}

inline QString faultMessage(int error, const QString &path, int line)
{
    return QStringLiteral("Es trat der Fehler Nr. %1\r\nbeim Lesen von \r\n%2 auf!\r\n (Zeile: %3)")
        .arg(error)
        .arg(path)
        .arg(line);
}

inline QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeBytes(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(texts[i], os);
    }
    *os << '}';
}
