#pragma once
// Private-profile (INI) files, read key by key, written a key or a batch of
// keys at a time:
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
#include <vector>

namespace PrivateProfile {

// The value of a key in the bytes of a profile file, blanks around it
// removed; empty when the file holds no such key.
std::optional<QByteArray> value(QByteArrayView file, QByteArrayView section, QByteArrayView key);

// The bytes of the file with the key set to `value`. A line break in the
// value would end the line, so CR and LF become blanks.
QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                     QByteArrayView value);

// Whether the file holds the section, its name matched as value() matches it.
bool hasSection(QByteArrayView file, QByteArrayView section);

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
// empty); the Read functions answer from that reading. Each Write is one
// IniFileUpdate of one key: it reads the file anew and replaces it. Several
// keys go through one IniFileUpdate instead, in one replacement.
class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString &FileName() const { return m_path; }

    QString ReadString(const QString &section, const QString &key, const QString &defaultValue) const;
    // A value that is no integer counts as missing.
    int32_t ReadInteger(const QString &section, const QString &key, int32_t defaultValue) const;
    // Read as an integer; any value but 0 is true.
    bool ReadBool(const QString &section, const QString &key, bool defaultValue) const;
    // Whether this reading holds the section.
    bool SectionExists(const QString &section) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Decimal.
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

private:
    friend class IniFileUpdate; // takes the file's new bytes as this reading
    std::optional<QByteArray> find(const QString &section, const QString &key) const;

    QString m_path;
    QByteArray m_content;
};

// One key of a section of its own that a file holds only once the user
// changed it: its value as it would be written now, and the value the
// program takes while the file does not hold the key. Integers are written
// in decimal, flags as "1" or "0", as TIniFile writes them.
struct OptionalKey {
    QString name;
    QString value;
    QString defaultValue;

    static OptionalKey integer(QString name, int32_t value, int32_t defaultValue);
    static OptionalKey flag(QString name, bool value, bool defaultValue);
    static OptionalKey text(QString name, QString value, QString defaultValue);
};

// Changes to one profile file, gathered and written by commit() in one
// replacement of the whole file: the file holds either all of them or, when
// the program is killed or the write fails, none, byte for byte as before.
// An update is made from the TIniFile the program read the file with at
// start (the window keeps its QUORAN.ini one from Load_Config to
// Save_Config), which decides where sections of the program's own stand:
//
//     IniFileUpdate update(ini);
//     update.WriteInteger("View", "Left", x);             // a key the file always has
//     update.WriteOptionalSection("Busmonitor", {         // keys the program adds
//         OptionalKey::flag("Visible", shown, false),
//         OptionalKey::integer("Height", height, kDefaultHeight),
//     });
//     update.commit();                                    // raises FileError
//
// The Write functions only record; nothing is read or written before
// commit(), which reads the file anew (so that what a person or another
// program changed meanwhile is kept), applies the changes in the order they
// were given, each as PrivateProfile::withValue does, and replaces the file
// through a temporary file beside it and a rename (FileWriter). A file that
// cannot be read whole (no regular file, unreadable, oversized) is not
// written, since its content could not be kept. The TIniFile then reads as
// the file now is.
//
// A setting of the program's own beyond the designed keys gets a section of
// its own and a default constant; its owner reads it with
// ReadInteger(section, key, kDefault) and the like, and writes it with
// WriteOptionalSection() in a saveSettings(IniFileUpdate &) that
// TFO_I2C::Save_Config calls, as TBusMonitor does for "Busmonitor". One
// written as soon as the user changes it goes through an update of its own
// made from the same TIniFile.
class IniFileUpdate {
public:
    explicit IniFileUpdate(TIniFile &ini);

    const QString &FileName() const { return m_ini.FileName(); }

    void WriteString(const QString &section, const QString &key, const QString &value);
    // Decimal.
    void WriteInteger(const QString &section, const QString &key, int32_t value);
    // "1" or "0".
    void WriteBool(const QString &section, const QString &key, bool value);

    // The rule for the sections the program adds beyond the file's designed
    // ones, so that a file written after a run in which nothing of theirs
    // was changed holds only the designed sections and keys: the keys are
    // written (all of them, in the order given) when the TIniFile's reading
    // holds the section (the user changed it in an earlier run, or by hand)
    // or a value differs from its default; otherwise the section is left
    // out, also when someone else added it to the file meanwhile.
    void WriteOptionalSection(const QString &section, std::vector<OptionalKey> keys);

    // Writes the changes in one replacement. With nothing to write (no
    // change given, or only optional sections that are left out) the file
    // is not replaced. A failure raises FileError "In %s kann nicht
    // geschrieben werden" with the file's full path; the file stays as it
    // was, and the changes stay recorded for another commit().
    void commit();

private:
    struct Change {
        QString section;
        std::vector<OptionalKey> keys;
        bool optional = false; // left out while the section is missing and every key has its default
    };

    TIniFile &m_ini;
    std::vector<Change> m_changes;
};
