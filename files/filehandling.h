#pragma once
// The two text files beside the program: I2CDef.txt names the chip kinds the
// bus scan can meet, IOs.txt names the IO expander's points. Both are lines
// of quoted fields separated by commas, 8-bit Windows-1252 text.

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
};

// One IO point: the number of its line and its name.
struct TIO {
    int32_t Number = 0;
    QString Name;
};

// The chip kinds in file order; created empty at start-up, released at close.
extern std::unique_ptr<QList<TICDef>> IC_List;
// The IO points in file order, then those added on the IO page; created empty
// at start-up, kept until the program ends.
extern std::unique_ptr<QList<TIO>> IO_List;

// Appends one definition per accepted line. A missing file and faulty lines
// are reported in message boxes (dialogs()); a file that cannot be read
// raises FileError.
void Read_ICDef_File(const QString &path, QList<TICDef> &list);

// Appends one IO point per accepted line. A first field that is no integer
// raises ConvertError after the records before it were appended.
void Read_IO_File(const QString &path, QList<TIO> &list);

// Creates or replaces the file so that Read_IO_File reads the list back.
// Raises FileError when the file cannot be created or written.
void Write_IO_File(const QString &path, const QList<TIO> &list);
