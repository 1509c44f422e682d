#pragma once
// The bus monitor's list of transfers: one row per transfer the recorder
// holds, in the words a person reads, and the filter by address and by
// failure. The rows follow the recording only when refresh() is called, so
// the line path never touches a view.

#include "capture/busrecorder.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>

// A transfer in words, one text per column.
struct TransferTexts {
    QString time;      // since the origin, seconds with microseconds: "3,141593 s"
    QString address;   // "9E LM75 Temperatursensor"; "–" without a whole address byte
    QString direction; // "Schreiben", "Lesen", "Schreiben, Lesen"
    QString bytes;     // "9E 00 Sr 9F 16 00": every byte, Sr for a repeated start
    QString acks;      // "A  A     A  A  N ", each under its byte
    QString result;    // "OK", "Adresse nicht bestätigt", "Byte 2 nicht bestätigt", …
};

// The chip kind an address byte belongs to, as the scan names it.
using ChipNames = std::function<QString(uint8_t addressByte)>;

TransferTexts transferTexts(const RecordedTransfer &transfer, std::chrono::nanoseconds origin,
                            const ChipNames &names);

class TransferModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Time, Address, Direction, Bytes, Acks, Result, ColumnCount };
    // The transfer's number, for the views (Qt::UserRole).
    static constexpr int kNumberRole = Qt::UserRole;

    TransferModel(const BusRecorder &recorder, std::chrono::nanoseconds origin, ChipNames names,
                  QObject *parent = nullptr);

    // Rows for the transfers that ended since the last call, none any more
    // for those that fell out of the recording.
    void refresh();

    // The transfer of a row; null when it has fallen out meanwhile.
    const RecordedTransfer *transfer(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const BusRecorder &m_recorder;
    std::chrono::nanoseconds m_origin;
    ChipNames m_names;
    uint64_t m_firstNumber = 1; // the transfer of row 0
    int m_rows = 0;
};

// The rows shown: all, those of one chip (its write and its read address
// byte), only failed ones, or both.
class TransferFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void setAddress(std::optional<uint8_t> addressByte);
    void setFailuresOnly(bool only);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::optional<uint8_t> m_address;
    bool m_failuresOnly = false;
};
