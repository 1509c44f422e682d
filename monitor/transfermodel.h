#pragma once
// The bus monitor's list of transfers: one row per transfer the recorder
// holds, in the words a person reads, a scan as one row that opens to its
// probes, and the filter by address and by failure. The rows follow the
// recording only when refresh() is called, so the line path never touches a
// view.

#include "capture/busrecorder.h"

#include <QAbstractItemModel>
#include <QFont>
#include <QSortFilterProxyModel>
#include <QString>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

// A transfer in words, one text per column.
struct TransferTexts {
    QString time;      // since the origin, seconds with microseconds: "3,141593 s"
    QString address;   // "9E LM75 Temperatursensor"; "–" without a whole address byte
    QString direction; // "Schreiben", "Lesen", "Schreiben, Lesen"
    QString bytes;     // "9E 00 Sr 9F 16 00": every byte, Sr for a repeated start
    QString acks;      // "A  A     A  A  N ", each under its byte
    QString result;    // "OK", "Adresse nicht bestätigt", "Byte 2 nicht bestätigt", "keine Antwort", …
};

// The chip kind an address byte belongs to, as the scan names it.
using ChipNames = std::function<QString(uint8_t addressByte)>;

TransferTexts transferTexts(const RecordedTransfer &transfer, std::chrono::nanoseconds origin,
                            const ChipNames &names);

// The font of the bytes and their answers, which line up one under the
// other: a fixed-pitch family, the size left to the list's font
// (QFont::resolve).
QFont transferBytesFont();

// A scan's row in words: the address bytes probed ("00–FF"), the write
// address bytes of the chips that answered ("40 70 9E"), and the result
// ("Suche: 3 Bausteine antworten"); the time is its first transfer's.
TransferTexts scanTexts(const std::vector<const RecordedTransfer *> &transfers, std::chrono::nanoseconds origin);

class TransferModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum Column { Time, Address, Direction, Bytes, Acks, Result, ColumnCount };
    // The transfer's number, for the views (Qt::UserRole); a scan's row
    // gives its first transfer's.
    static constexpr int kNumberRole = Qt::UserRole;

    TransferModel(const BusRecorder &recorder, std::chrono::nanoseconds origin, ChipNames names,
                  QObject *parent = nullptr);

    // Rows for the transfers that ended since the last call, none any more
    // for those that fell out of the recording.
    void refresh();

    // Whether the row is a scan's, whose children are its transfers.
    bool isScan(const QModelIndex &index) const;
    // The transfer of a transfer's row; null for a scan's row and for one
    // that has fallen out meanwhile.
    const RecordedTransfer *transfer(const QModelIndex &index) const;
    // The transfers of a row, a scan's all of them, oldest first.
    std::vector<const RecordedTransfer *> transfers(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    // A top-level row: one transfer, or the transfers of one scan still
    // kept. Transfer numbers run without gaps, so a row is a range.
    struct Row {
        uint64_t first = 0; // the number of its (first) transfer
        uint64_t count = 1;
        uint64_t scan = 0;  // the scan's number; 0: a transfer's row
    };
    const RecordedTransfer *byNumber(uint64_t number) const;
    // The row of an index's top-level row, or of its parent's.
    const Row *rowOf(const QModelIndex &index) const;
    TransferTexts texts(const QModelIndex &index) const;

    const BusRecorder &m_recorder;
    std::chrono::nanoseconds m_origin;
    ChipNames m_names;
    std::deque<Row> m_rows;
    // Rows removed from the front so far: a child's internal id is its
    // parent's row counted from the first row ever, plus 1, so it stays
    // right while older rows go.
    uint64_t m_removed = 0;
    uint64_t m_end = 1; // the number after the last transfer shown
};

// The rows shown: all, those of one chip (its write and its read address
// byte), only failed ones, or both. A scan's row shows the probes that
// pass, and is left out when none does.
class TransferFilter : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit TransferFilter(QObject *parent = nullptr);
    void setAddress(std::optional<uint8_t> addressByte);
    void setFailuresOnly(bool only);
    bool filtering() const { return m_address || m_failuresOnly; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    std::optional<uint8_t> m_address;
    bool m_failuresOnly = false;
};
