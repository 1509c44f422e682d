#include "files/filehandling.h"

#include "files/filereader.h"
#include "files/filewriter.h"
#include "support/dialogs.h"
#include "support/errors.h"
#include "support/numbers.h"
#include "support/text1252.h"

#include <QFile>
#include <QFileInfo>

#include <functional>
#include <optional>

std::unique_ptr<QList<TICDef>> IC_List;
std::unique_ptr<QList<TIO>> IO_List;

namespace {

constexpr char16_t kNul = 0x00;
constexpr char16_t kLf = 0x0A;
constexpr char16_t kCr = 0x0D;
constexpr char16_t kCtrlZ = 0x1A;
constexpr char16_t kQuote = u'"';
constexpr char16_t kComma = u',';

const QString kCrLf = QStringLiteral("\r\n");

// What a file's field rules do with one line. beginLine starts the line's
// record; storeField gets each field that ends while no fault is pending and
// returns the fault it makes (0 for none).
struct FieldRules {
    std::function<void()> beginLine;
    std::function<int(int fieldNumber, const QString &text)> storeField;
};

// Far beyond any list of chips or IO points.
constexpr qint64 kMaxTextFile = 64 * 1024 * 1024;

// The file's text up to Ctrl-Z, or nothing when the file is missing (after
// the message saying so). One that is there but is no regular file (a FIFO,
// a device) cannot be read: it is refused before it can block the start.
// A regular file that cannot be read is marked in *end as not read whole.
std::optional<QString> readText(const QString &path, ReadEnd &end)
{
    ReadRefusal why = ReadRefusal::None;
    std::optional<QByteArray> read = readRegularFile(path, kMaxTextFile, &why);
    if (why == ReadRefusal::Missing) {
        dialogs().message(path + QStringLiteral(" ist nicht vorhanden!"));
        return std::nullopt;
    }
    if (why == ReadRefusal::Folder) {
        dialogs().message(path + QStringLiteral(" ist ein Ordner, keine Datei!"));
        return std::nullopt;
    }
    if (!read) {
        if (why != ReadRefusal::NotRegular) {
            end.whole = false;
            end.path = path;
        }
        if (why == ReadRefusal::TooLarge)
            throw FileError(QStringLiteral("%1 ist größer als 64 MB und wird nicht gelesen").arg(path));
        throw FileError::accessDenied();
    }
    QByteArray &bytes = *read;
    const qsizetype ctrlZ = bytes.indexOf(char(kCtrlZ));
    if (ctrlZ >= 0)
        bytes.truncate(ctrlZ);
    return fromWindows1252(bytes);
}

// The line and field walk shared by both files. Reading stops after the
// first line that holds a fault; the fault reported is the last one found
// in that line.
void readQuotedLines(const QString &path, const FieldRules &rules, ReadEnd *given)
{
    ReadEnd local;
    ReadEnd &end = given ? *given : local;
    end = ReadEnd();
    const std::optional<QString> content = readText(path, end);
    if (!content)
        return;
    const QString &text = *content;

    int error = 0;
    int lineNumber = 0;
    bool inside = false;
    qsizetype pos = 0;
    // A field that raises (a number that is none) stops the reading too.
    auto stopped = [&] {
        end.whole = false;
        end.faultLine = lineNumber;
        end.path = path;
    };
    try {
        while (pos < text.size() && error == 0) {
            int fieldNumber = 0;
            QString field;
            rules.beginLine();
            ++lineNumber;

            const qsizetype lf = text.indexOf(QChar(kLf), pos);
            const qsizetype end = lf < 0 ? text.size() : lf + 1; // the LF belongs to the line
            const QStringView line = QStringView(text).mid(pos, end - pos);
            pos = end;
            if (line.front() != QChar(kQuote))
                continue; // comment or blank line

            for (qsizetype i = 0; i < line.size(); ++i) {
                const char16_t c = line[i].unicode();
                if (c == kQuote)
                    inside = !inside;
                if (inside) {
                    if (c == kCr || c == kLf)
                        error = 1;
                    else if (c != kComma && c != kQuote)
                        field += QChar(c);
                    continue;
                }
                if (c == kLf)
                    continue;
                const bool last = i + 1 == line.size();
                const char16_t next = last ? kNul : line[i + 1].unicode();
                // CR closes a field, and so does an LF that is a line end of its
                // own (files written on Linux), but not the LF of a CR LF pair.
                const bool fieldEnds = last || next == kCr || next == kNul || next == kComma
                                       || (next == kLf && c != kCr);
                if (fieldEnds) {
                    ++fieldNumber;
                    if (error == 0)
                        error = rules.storeField(fieldNumber, field);
                    field.clear();
                } else if (c != kComma && next == kQuote) {
                    error = 2;
                }
            }
            // A quote still open where the file ends is the same fault as one
            // left open before a line end; otherwise the line would vanish
            // without a word.
            if (inside)
                error = 1;
        }
    } catch (...) {
        stopped();
        throw;
    }

    if (error != 0) {
        // Reading stopped in this line: it and the lines after were not
        // read whole.
        stopped();
        dialogs().message(QStringLiteral("Es trat der Fehler Nr. ") + QString::number(error) + kCrLf
                          + QStringLiteral("beim Lesen von ") + kCrLf + path + QStringLiteral(" auf!")
                          + kCrLf + QStringLiteral(" (Zeile: ") + QString::number(lineNumber)
                          + QLatin1Char(')'));
    }
}

QString quoted(const QString &field)
{
    return QLatin1Char('"') + field + QLatin1Char('"');
}

} // namespace

QString chipNameOf(const QList<TICDef> &definitions, int32_t addressByte)
{
    for (const TICDef &d : definitions) {
        if (d.AdrMin <= addressByte && addressByte <= d.AdrMax)
            return d.Name;
    }
    return definitions.isEmpty() ? kUnknownChipName : definitions.last().Name;
}

void refuseToReplace(const ReadEnd &end)
{
    if (end.whole)
        return;
    if (end.faultLine > 0)
        throw FileError(QStringLiteral("%1 wurde nur bis zur Zeile %2 gelesen und wird nicht überschrieben, "
                                       "damit die Zeilen danach erhalten bleiben")
                            .arg(end.path)
                            .arg(end.faultLine));
    throw FileError(QStringLiteral("%1 konnte nicht gelesen werden und wird nicht überschrieben").arg(end.path));
}

void Read_ICDef_File(const QString &path, QList<TICDef> &list, ReadEnd *end)
{
    TICDef record;
    readQuotedLines(path, {
        [&] { record = TICDef(); },
        [&](int fieldNumber, const QString &text) {
            switch (fieldNumber) {
            case 1:
                record.Name = text;
                return 0;
            case 2:
                record.AdrMin = readInteger(text).value_or(0);
                return 0;
            case 3:
                record.AdrMax = readInteger(text).value_or(0);
                list.append(record);
                return 0;
            default:
                return 3;
            }
        },
    }, end);
}

void Read_IO_File(const QString &path, QList<TIO> &list, ReadEnd *end)
{
    TIO record;
    bool appended = false; // the line's record is the list's last
    readQuotedLines(path, {
        [&] {
            record = TIO();
            appended = false;
        },
        [&](int fieldNumber, const QString &text) {
            if (fieldNumber == 1) {
                const std::optional<int32_t> number = readInteger(text);
                if (!number)
                    throw ConvertError::notAnInteger(text);
                record.Number = *number;
            } else if (fieldNumber == 2) {
                record.Name = text;
                list.append(record);
                appended = true;
            } else if (fieldNumber == 3 && appended && (text == kIoOutputKind || text == kIoInputKind)) {
                list.last().Kind = text;
            }
            return 0;
        },
    }, end);
}

QString storableIoName(const QString &name)
{
    QString stored = fromWindows1252(toWindows1252(name));
    for (QChar &c : stored) {
        switch (c.unicode()) {
        case kQuote:
            c = QLatin1Char('\'');
            break;
        case kComma:
            c = QLatin1Char(';');
            break;
        case kCr:
        case kLf:
        case kCtrlZ:
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return stored;
}

void Write_IO_File(const QString &path, const QList<TIO> &list)
{
    QString text = QStringLiteral("Namen der IO-Punkte, je Zeile \"Nummer\",\"Name\",\"Ausgang\" oder \"Eingang\"")
                   + kCrLf;
    for (const TIO &point : list) {
        text += quoted(QString::number(point.Number)) + QLatin1Char(',') + quoted(storableIoName(point.Name));
        if (point.Kind == kIoOutputKind || point.Kind == kIoInputKind)
            text += QLatin1Char(',') + quoted(point.Kind);
        text += kCrLf;
    }

    // A failed write leaves the old point names as they were.
    FileWriter::saveFile(path, toWindows1252(text));
}
