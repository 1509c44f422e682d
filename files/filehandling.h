#pragma once
// The two text files beside the program: I2CDef.txt names the chip kinds the
// bus scan can meet, IOs.txt names the IO expander's points. Both are lines
// of quoted fields separated by commas, 8-bit Windows-1252 text:
//
//   "PCF8574 IO-Erweiterung","0x40","0x4E"   (I2CDef.txt: name, lowest, highest)
//   "1","Taster Start","Eingang"             (IOs.txt: number, name, kind)
//
// A line ends at LF; CR LF and a lone LF both close the line's last field.
// A line that does not begin with a double quote is a comment. Ctrl-Z ends
// the file. Number fields are read by readInteger (decimal, or hexadecimal
// after "$", "x" or "0x"). A field cannot hold a comma (it is dropped) or a
// double quote.

#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

// One chip kind: its name and the range of address bytes (7-bit address
// shifted left, read/write bit 0) such a chip can answer on.
struct TICDef {
    QString Name;
    int32_t AdrMin = 0;
    int32_t AdrMax = 0;
    friend bool operator==(const TICDef &, const TICDef &) = default;
};

// The kind texts of an IO point, as its row shows them and IOs.txt keeps
// them in a line's third field.
inline const QString kIoOutputKind = QStringLiteral("Ausgang");
inline const QString kIoInputKind = QStringLiteral("Eingang");

// One IO point: the number of its line, its name, and its kind (kIoOutputKind
// or kIoInputKind) when the file or the IO page gave it one, else empty.
struct TIO {
    // Also as {number, name}: a point without kind.
    TIO(int32_t number = 0, QString name = QString(), QString kind = QString())
        : Number(number), Name(std::move(name)), Kind(std::move(kind))
    {
    }
    int32_t Number = 0;
    QString Name;
    QString Kind;
    friend bool operator==(const TIO &, const TIO &) = default;
};

// The name listed for an answering address when there is no definition at
// all to take one from (a missing or empty I2CDef.txt).
inline const QString kUnknownChipName = QStringLiteral("unbekannter Baustein");

// The name a scan lists for an answering address byte: that of the first
// definition whose range holds it; else the last definition's (the file's
// catch-all line), or kUnknownChipName when there are none.
QString chipNameOf(const QList<TICDef> &definitions, int32_t addressByte);

// The chip kinds in file order; created empty at start-up, released at close.
extern std::unique_ptr<QList<TICDef>> IC_List;
// The IO points in file order, then those added on the IO page; created empty
// at start-up, kept until the program ends.
extern std::unique_ptr<QList<TIO>> IO_List;

// How far a reading got. A file that was not read to its end must not be
// replaced by what was read of it: the lines after would be lost.
struct ReadEnd {
    bool whole = true; // read to its end, or nothing there to lose (missing, a folder, a FIFO)
    int faultLine = 0; // the line whose fault stopped the reading; 0 when none was read
    QString path;      // the file, once it was not read whole
};

// Raises an error naming the file and the line when the reading that
// ended so did not read the whole file, before anything replaces it.
void refuseToReplace(const ReadEnd &end);

// Appends one definition per accepted line. A missing file ("<path> ist
// nicht vorhanden!") and faulty lines (error 1: a quote left open at the end
// of a line; 2: a double quote after anything but a comma; 3: a fourth
// field) are reported in message boxes (dialogs()); reading stops after the
// faulty line and keeps what it appended. A folder of that name is reported
// as no file and adds nothing. A file that exists but cannot be read raises
// FileError::accessDenied(), one larger than 64 MB an error naming it. *end,
// when given, tells how far the reading got.
void Read_ICDef_File(const QString &path, QList<TICDef> &list, ReadEnd *end = nullptr);

// Appends one IO point per accepted line, by the same rules. A third field
// that is exactly "Ausgang" or "Eingang" gives the point its kind; any other
// third field, and every later field, is ignored, so error 3 does not occur. A first field that is no
// integer raises ConvertError::notAnInteger(field) at once, after the
// records before it were appended. FileError as for Read_ICDef_File.
void Read_IO_File(const QString &path, QList<TIO> &list, ReadEnd *end = nullptr);

// Creates or replaces the file so that Read_IO_File reads back the records
// with their names as storableIoName gives them: one comment line, then one
// line "Number","Name" per record, followed by ,"Kind" for a record that has
// a kind (readers that know two fields ignore it); CR LF line ends. The old file is replaced
// only once the new one is completely written. Raises
// FileError::cannotCreate(path) or FileError::cannotWrite(path).
void Write_IO_File(const QString &path, const QList<TIO> &list);

// The name as IOs.txt can hold it: a double quote becomes an apostrophe and a
// comma a semicolon (the file's fields cannot hold either), CR, LF and
// Ctrl-Z become blanks (they would end the line or the file), and a
// character that Windows-1252 lacks becomes '?'.
QString storableIoName(const QString &name);
