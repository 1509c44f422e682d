#include "errors.h"

BrevatelError::BrevatelError(QString message, QString detail)
    : m_message(std::move(message)), m_detail(std::move(detail)), m_utf8(m_message.toUtf8())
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

FileError FileError::cannotCreate(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("Datei %1 kann nicht erstellt werden").arg(path), reason);
}

FileError FileError::cannotWrite(const QString &path, const QString &reason)
{
    return FileError(QStringLiteral("In %1 kann nicht geschrieben werden").arg(path), reason);
}

FileError FileError::accessDenied()
{
    return FileError(QStringLiteral("Dateizugriff verweigert"));
}
