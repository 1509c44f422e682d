#include "errors.h"

BrevatelError::BrevatelError(QString message)
    : m_message(std::move(message)), m_utf8(m_message.toUtf8())
{
}

ConvertError ConvertError::notAnInteger(const QString &text)
{
    return ConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
}

RangeError::RangeError() : BrevatelError(QStringLiteral("Fehler bei Bereichsprüfung")) {}

IntOverflowError::IntOverflowError() : BrevatelError(QStringLiteral("Integerüberlauf")) {}

FloatInvalidOpError::FloatInvalidOpError()
    : BrevatelError(QStringLiteral("Ungültige Gleitkommaoperation"))
{
}

FloatZeroDivideError::FloatZeroDivideError()
    : BrevatelError(QStringLiteral("Gleitkommadivision durch Null"))
{
}

FileError FileError::cannotCreate(const QString &path)
{
    return FileError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path));
}

FileError FileError::cannotWrite(const QString &path)
{
    return FileError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path));
}

FileError FileError::accessDenied()
{
    return FileError(QStringLiteral("Dateizugriff verweigert"));
}
