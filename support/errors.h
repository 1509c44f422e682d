#pragma once
// Errors that end the running handler and are shown to the user in a message
// box. Each carries its German text, worded as the platform's run-time library
// words it, because users of this kind of tool know those texts.

#include <QString>
#include <exception>

class BrevatelError : public std::exception {
public:
    explicit BrevatelError(QString message, QString detail = QString());
    const QString &message() const noexcept { return m_message; }
    // What the system said of it (a file's "No space left on device"):
    // shown apart from the message, which stays as worded. May be empty.
    const QString &detail() const noexcept { return m_detail; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QString m_detail;
    QByteArray m_utf8;
};

// A text that is no number of the kind asked for.
class ConvertError : public BrevatelError {
public:
    using BrevatelError::BrevatelError;
    // "'%s' ist kein gültiger Integerwert"
    static ConvertError notAnInteger(const QString &text);
};

// A value outside the range its target allows.
class RangeError : public BrevatelError {
public:
    // "Fehler bei Bereichsprüfung"
    RangeError();
    using BrevatelError::BrevatelError;
};

// An integer result that leaves the 32-bit signed range: "Integerüberlauf".
class IntOverflowError : public BrevatelError {
public:
    IntOverflowError();
};

// "Ungültige Gleitkommaoperation"
class FloatInvalidOpError : public BrevatelError {
public:
    FloatInvalidOpError();
};

// "Gleitkommadivision durch Null"
class FloatZeroDivideError : public BrevatelError {
public:
    FloatZeroDivideError();
};

// A file that cannot be created, written or read.
class FileError : public BrevatelError {
public:
    using BrevatelError::BrevatelError;
    // "Datei %s kann nicht erstellt werden"
    static FileError cannotCreate(const QString &path, const QString &reason = QString());
    // "In %s kann nicht geschrieben werden"
    static FileError cannotWrite(const QString &path, const QString &reason = QString());
    // "Dateizugriff verweigert": a file that exists but cannot be opened or read.
    static FileError accessDenied();
};
