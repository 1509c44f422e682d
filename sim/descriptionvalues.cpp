#include "sim/descriptionvalues.h"

std::optional<int> parseDescriptionInteger(const QString &text)
{
    bool ok = false;
    int value = 0;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    else
        value = text.toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

std::optional<uint8_t> parseDescriptionByte(const QString &text)
{
    const std::optional<int> v = parseDescriptionInteger(text);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return uint8_t(*v);
}

QString quotedWord(const QString &text)
{
    return QStringLiteral("\"%1\"").arg(text);
}

QString badValueMessage(const QString &key, const QString &value)
{
    return QStringLiteral("%1 ist kein gültiger Wert für %2").arg(quotedWord(value), key);
}
