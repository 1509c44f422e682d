#include "files/privateprofile.h"

#include "files/filereader.h"
#include "files/filewriter.h"
#include "support/errors.h"
#include "support/text1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace PrivateProfile {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

char folded(char c)
{
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// Names compare as Windows compares them for its profile files: letters
// without regard to case; the bytes beyond ASCII as they are.
bool sameName(QByteArrayView a, QByteArrayView b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (folded(a[i]) != folded(b[i]))
            return false;
    return true;
}

// [begin, end) without blanks at either side.
struct Span {
    qsizetype begin = 0;
    qsizetype end = 0;
};

Span trimmed(QByteArrayView text, Span s)
{
    while (s.begin < s.end && isBlank(text[s.begin]))
        ++s.begin;
    while (s.end > s.begin && isBlank(text[s.end - 1]))
        --s.end;
    return s;
}

QByteArrayView of(QByteArrayView text, Span s)
{
    return text.sliced(s.begin, s.end - s.begin);
}

enum class LineKind { Blank, Comment, Section, Key, Other };

// One line of the file: its bytes up to the line end, and where the next
// line starts (after LF; a CR before the LF belongs to the line end, and so
// does a lone CR that ends the file, as an editor cut short leaves it).
struct Line {
    Span bytes;
    qsizetype next = 0;
    bool endsInLf = false;
    LineKind kind = LineKind::Other;
    Span name;  // the section's or the key's name
    Span value; // the key's value
};

Line lineAt(QByteArrayView file, qsizetype begin)
{
    Line line;
    qsizetype lf = file.sliced(begin).indexOf('\n');
    const qsizetype end = lf < 0 ? file.size() : begin + lf;
    line.next = lf < 0 ? file.size() : end + 1;
    line.endsInLf = lf >= 0;
    line.bytes = {begin, end > begin && file[end - 1] == '\r' ? end - 1 : end};

    Span content = line.bytes;
    // An editor that saved the file as UTF-8 may have put a byte order mark
    // in front of the first line; it is no part of a name.
    if (begin == 0 && file.startsWith("\xEF\xBB\xBF"))
        content.begin = std::min<qsizetype>(3, content.end);
    content = trimmed(file, content);
    if (content.begin == content.end) {
        line.kind = LineKind::Blank;
    } else if (file[content.begin] == ';') {
        line.kind = LineKind::Comment;
    } else if (file[content.begin] == '[') {
        const qsizetype close = of(file, content).indexOf(']');
        if (close > 0) {
            line.kind = LineKind::Section;
            line.name = trimmed(file, {content.begin + 1, content.begin + close});
        }
    } else if (const qsizetype eq = of(file, content).indexOf('='); eq >= 0) {
        line.kind = LineKind::Key;
        line.name = trimmed(file, {content.begin, content.begin + eq});
        line.value = trimmed(file, {content.begin + eq + 1, line.bytes.end});
    }
    return line;
}

// Where a key stands, or where it would go.
struct Place {
    std::optional<Line> key;          // the first line holding the key
    std::optional<Line> lastOfSection; // last line of the first such section that is no blank or comment
};

Place locate(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    Place place;
    bool inSection = false;
    bool firstSectionDone = false;
    for (qsizetype at = 0; at < file.size();) {
        const Line line = lineAt(file, at);
        at = line.next;
        if (line.kind == LineKind::Section) {
            if (inSection)
                firstSectionDone = true;
            inSection = sameName(of(file, line.name), section);
            if (inSection && !firstSectionDone && !place.lastOfSection)
                place.lastOfSection = line;
            continue;
        }
        if (!inSection)
            continue;
        if (line.kind == LineKind::Key && sameName(of(file, line.name), key)) {
            place.key = line;
            return place;
        }
        if (!firstSectionDone && line.kind != LineKind::Blank && line.kind != LineKind::Comment)
            place.lastOfSection = line;
    }
    return place;
}

QByteArray lineEndOf(QByteArrayView file)
{
    const qsizetype lf = file.indexOf('\n');
    if (lf > 0 && file[lf - 1] == '\r')
        return QByteArrayLiteral("\r\n");
    if (lf >= 0)
        return QByteArrayLiteral("\n");
    return QByteArrayLiteral("\r\n");
}

// What ends a last line that has no LF: its lone CR completed to CR LF, so
// that what follows starts a line of its own for every reader, or eol.
QByteArray lineEndAfter(QByteArrayView text, const QByteArray &eol)
{
    return text.endsWith('\r') ? QByteArrayLiteral("\n") : eol;
}

} // namespace

std::optional<QByteArray> value(QByteArrayView file, QByteArrayView section, QByteArrayView key)
{
    const Place place = locate(file, section, key);
    if (!place.key)
        return std::nullopt;
    return of(file, place.key->value).toByteArray();
}

QByteArray withValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                     QByteArrayView newValue)
{
    QByteArray value = newValue.toByteArray();
    value.replace('\r', ' ').replace('\n', ' ');

    const Place place = locate(file, section, key);
    QByteArray result;
    result.reserve(file.size() + section.size() + key.size() + value.size() + 8);
    if (place.key) {
        result.append(file.first(place.key->value.begin));
        result.append(value);
        result.append(file.sliced(place.key->value.end));
        return result;
    }

    const QByteArray eol = lineEndOf(file);
    const QByteArray keyLine = key.toByteArray() + '=' + value;
    if (place.lastOfSection) {
        const Line &last = *place.lastOfSection;
        result.append(file.first(last.next));
        if (!last.endsInLf)
            result.append(lineEndAfter(file.first(last.next), eol));
        result.append(keyLine + eol);
        result.append(file.sliced(last.next));
        return result;
    }

    result.append(file);
    if (!file.isEmpty() && !file.endsWith('\n'))
        result.append(lineEndAfter(file, eol));
    result.append('[' + section.toByteArray() + ']' + eol);
    result.append(keyLine + eol);
    return result;
}

bool hasSection(QByteArrayView file, QByteArrayView section)
{
    for (qsizetype at = 0; at < file.size();) {
        const Line line = lineAt(file, at);
        at = line.next;
        if (line.kind == LineKind::Section && sameName(of(file, line.name), section))
            return true;
    }
    return false;
}

std::optional<int32_t> integerValue(QByteArrayView text)
{
    qsizetype i = 0;
    bool hex = false;
    bool negative = false;
    if (text.startsWith("0x") || text.startsWith("0X")) {
        hex = true;
        i = 2;
    } else if (text.startsWith('$')) {
        hex = true;
        i = 1;
    } else if (text.startsWith('+') || text.startsWith('-')) {
        negative = text[0] == '-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    const int64_t limit = hex ? int64_t(0xFFFFFFFF) : (negative ? int64_t(2147483648) : int64_t(2147483647));
    int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && folded(c) >= 'A' && folded(c) <= 'F')
            digit = folded(c) - 'A' + 10;
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + digit;
        if (magnitude > limit)
            return std::nullopt;
    }
    if (hex)
        return int32_t(uint32_t(magnitude));
    return int32_t(negative ? -magnitude : magnitude);
}

} // namespace PrivateProfile

namespace {

// The whole file; empty when there is none; no value when it is there but
// cannot be read whole (no regular file: a FIFO would block, a device never
// end; unreadable; too large).
std::optional<QByteArray> readFile(const QString &path)
{
    ReadRefusal why = ReadRefusal::None;
    std::optional<QByteArray> content = readRegularFile(path, PrivateProfile::kMaxFileSize, &why);
    if (why == ReadRefusal::Missing) // a dangling link among them: writing makes the file it names
        return QByteArray();
    return content;
}

// How integers and flags are written.
QString integerText(int32_t value)
{
    return QString::number(value);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

TIniFile::TIniFile(QString path) : m_path(std::move(path))
{
    m_content = readFile(m_path).value_or(QByteArray());
}

std::optional<QByteArray> TIniFile::find(const QString &section, const QString &key) const
{
    return PrivateProfile::value(m_content, toWindows1252(section), toWindows1252(key));
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &defaultValue) const
{
    const std::optional<QByteArray> found = find(section, key);
    return found ? fromWindows1252(*found) : defaultValue;
}

int32_t TIniFile::ReadInteger(const QString &section, const QString &key, int32_t defaultValue) const
{
    const std::optional<QByteArray> found = find(section, key);
    if (!found)
        return defaultValue;
    return PrivateProfile::integerValue(*found).value_or(defaultValue);
}

bool TIniFile::SectionExists(const QString &section) const
{
    return PrivateProfile::hasSection(m_content, toWindows1252(section));
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool defaultValue) const
{
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    IniFileUpdate update(*this);
    update.WriteString(section, key, value);
    update.commit();
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int32_t value)
{
    WriteString(section, key, integerText(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, flagText(value));
}

OptionalKey OptionalKey::integer(QString name, int32_t value, int32_t defaultValue)
{
    return {std::move(name), integerText(value), integerText(defaultValue)};
}

OptionalKey OptionalKey::flag(QString name, bool value, bool defaultValue)
{
    return {std::move(name), flagText(value), flagText(defaultValue)};
}

OptionalKey OptionalKey::text(QString name, QString value, QString defaultValue)
{
    return {std::move(name), std::move(value), std::move(defaultValue)};
}

IniFileUpdate::IniFileUpdate(TIniFile &ini) : m_ini(ini) {}

void IniFileUpdate::WriteString(const QString &section, const QString &key, const QString &value)
{
    m_changes.push_back({section, {OptionalKey{key, value, {}}}, false});
}

void IniFileUpdate::WriteInteger(const QString &section, const QString &key, int32_t value)
{
    WriteString(section, key, integerText(value));
}

void IniFileUpdate::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, flagText(value));
}

void IniFileUpdate::WriteOptionalSection(const QString &section, std::vector<OptionalKey> keys)
{
    m_changes.push_back({section, std::move(keys), true});
}

void IniFileUpdate::commit()
{
    const auto isWritten = [this](const Change &change) {
        return !change.optional || m_ini.SectionExists(change.section)
               || std::any_of(change.keys.begin(), change.keys.end(),
                              [](const OptionalKey &k) { return k.value != k.defaultValue; });
    };
    std::vector<const Change *> written;
    for (const Change &change : m_changes)
        if (isWritten(change))
            written.push_back(&change);
    if (written.empty()) {
        m_changes.clear();
        return;
    }
    const QString &path = m_ini.FileName();
    const std::optional<QByteArray> current = readFile(path);
    if (!current)
        throw FileError::cannotWrite(path); // its content could not be kept
    QByteArray updated = *current;
    for (const Change *change : written) {
        const QByteArray section = toWindows1252(change->section);
        for (const OptionalKey &key : change->keys)
            updated = PrivateProfile::withValue(updated, section, toWindows1252(key.name), toWindows1252(key.value));
    }
    if (!FileWriter::writeFile(path, updated).isEmpty())
        throw FileError::cannotWrite(path);
    m_ini.m_content = updated;
    m_changes.clear();
}
