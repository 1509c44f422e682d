#pragma once
// Private-profile (INI) files, read and written key by key:
//
//   ; a comment
//   [Section]
//   Key=Value
//
// Reading: section and key names match without regard to case, the first
// match in the file wins, blanks (space, tab) around names and values do not
// count. A line whose first non-blank is ';' is a comment; lines before the
// first section and lines without '=' hold no key. A UTF-8 byte order mark
// at the start of the file is no part of the first line.
//
// Writing one key changes only its value where the key stands; a missing key
// goes after the last line of its section that is neither blank nor a
// comment, a missing section to the end of the file. Every other byte stays
// as it was: other sections, comments, blank lines, their order, the line
// ends (CR LF or LF, whichever the file uses; CR LF for a new file) and text
// in any encoding. The file's own text is Windows-1252.
//
// Unlike QSettings, which rewrites a whole file in its own layout, nothing a
// person or another program put into the file is lost.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>

namespace PrivateProfile {

// The value of a key in the bytes of a profile file, blanks around it
// removed; empty when the file holds no such key.
std::optional<QByteArray> value(QByteArrayView file, QByteArrayView section, QByteArrayView key);

// The bytes of the file with the key set to `value`. A line break in the
// value would end the line, so CR and LF become blanks.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                     QByteArrayView value);

// An integer value: decimal with an optional sign, or hexadecimal after
// "0x", "0X" or "$" (up to 8 digits, FFFFFFFF being -1). Anything else,
// blanks inside or a value beyond 32 bits among them, is no integer.
std::optional<int32_t> integerValue(QByteArrayView text);

// Files larger than this are not read: their keys count as missing, and
// since their content could not be kept, they are not written either.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;

} // namespace PrivateProfile

// One profile file on disk. The constructor reads it once (a missing,
// unreadable or oversized file, or one that is no regular file, reads as
// empty); the Read functions answer from that reading. Each Write reads the
// file anew, so that changes made meanwhile are kept, and replaces it
// through a temporary file beside it and a rename: a crash or a full disk
// never leaves a half-written file. A write that fails raises FileError
// "In %s kann nicht geschrieben werden" with the file's full path and leaves
// the file as it was.
class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString &FileName() const { return m_path; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that is no integer counts as missing.
    int32_t ReadInteger(const QString &section, const QString &key, int32_t defaultValue) const;
    // Read as an integer; any value but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Decimal.
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    std::optional<QByteArray> find(const QString &section, const QString &key) const;

    QString m_path;
    QByteArray m_content;
};
