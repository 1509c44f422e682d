/*
 * Presents a recorder's transfers as a tree of two levels, with single transfers and scans at the
 * top and a scan's probes below it. Rows hold only transfer numbers, and byNumber() looks up the
 * transfer at each use, so a row never points at one the recorder has dropped. The rows change
 * only in refresh(), which removes what fell out, extends the last scan and appends the rest. Cell
 * texts are built from the events on demand, and a proxy filter on top selects by address and
 * failure.
 */
#include "monitor/transfermodel.h"

#include "capture/transcript.h"
#include "support/conversions.h"

#include <QBrush>
#include <QColor>
#include <QFontDatabase>
#include <QLocale>
#include <algorithm>

namespace {

// The red of a failed row, light enough to read black text on.
const QColor kFailedBackground(0xFF, 0xC8, 0xC8);
const QColor kFailedText(0xB0, 0x00, 0x00);
// A probe nobody answered: there, but no news.
const QColor kUnansweredText(0x90, 0x90, 0x90);

QString timeText(std::chrono::nanoseconds since)
{
    // Nanoseconds become seconds with six decimals in the default locale: 1234567890 ns reads
    // "1,234568 s" with a decimal comma.
    return QLocale().toString(double(since.count()) / 1e9, 'f', 6) + QStringLiteral(" s");
}

} // namespace

TransferTexts transferTexts(const RecordedTransfer &transfer, std::chrono::nanoseconds origin, const ChipNames &names)
{
    TransferTexts t;
    t.time = timeText(transfer.start() - origin);

    if (const auto address = transfer.address()) {
        // The lowest bit of an address byte gives the direction, so it is cleared for the lookup:
        // 0x9E and 0x9F name the same chip. The text still shows the byte as it was sent.
        const QString name = names ? names(uint8_t(*address & 0xFE)) : QString();
        t.address = name.isEmpty() ? ByteToHex(*address) : ByteToHex(*address) + QLatin1Char(' ') + name;
    } else {
        t.address = QStringLiteral("–");
    }

    QStringList bytes;
    QStringList acks;
    bool writes = false;
    bool reads = false;
    // Bytes and acknowledge marks grow in step, each mark padded to the width of its byte, so they
    // line up in a fixed font. "9E 00 Sr 9F 16 80" with the last byte refused gives "A  A     A  A
    // N".
    for (const BusEvent &event : transfer.events) {
        switch (event.kind) {
        case BusEvent::Kind::Restart:
            bytes << QStringLiteral("Sr");
            acks << QStringLiteral("  ");
            break;
        case BusEvent::Kind::Address:
            ((event.value & 1) ? reads : writes) = true;
            [[fallthrough]];
        case BusEvent::Kind::Write:
        case BusEvent::Kind::Read:
            bytes << ByteToHex(event.value);
            acks << (event.ack ? QStringLiteral("A ") : QStringLiteral("N "));
            break;
        case BusEvent::Kind::Partial: {
            const QString bits = transcriptBits(event.value, event.bits);
            bytes << bits + QStringLiteral("…");
            // One blank for each bit and one for the ellipsis keeps the marks after it in step.
            acks << QString(bits.size() + 1, QLatin1Char(' '));
            break;
        }
        default:
            break;
        }
    }
    t.bytes = bytes.join(QLatin1Char(' '));
    t.acks = acks.join(QLatin1Char(' '));
    while (t.acks.endsWith(QLatin1Char(' ')))
        t.acks.chop(1);
    t.direction = writes && reads ? QStringLiteral("Schreiben, Lesen")
                  : reads         ? QStringLiteral("Lesen")
                  : writes        ? QStringLiteral("Schreiben")
                                  : QString();

    // A negative value means that no byte was refused; otherwise it is an index into the events.
    // The first case below that fits decides, so a transfer with a refused byte and no stop is
    // reported for the byte.
    const int nack = transfer.unacknowledged();
    if (transfer.unanswered()) {
        t.result = QStringLiteral("keine Antwort");
    } else if (nack >= 0) {
        const BusEvent &event = transfer.events[size_t(nack)];
        if (event.kind == BusEvent::Kind::Address) {
            t.result = QStringLiteral("Adresse %1 nicht bestätigt").arg(ByteToHex(event.value));
        } else {
            // Counts the written bytes up to and including the refused one, without the address:
            // after an address and one accepted byte, a refused second byte is "Byte 2".
            int n = 0;
            for (int i = 0; i <= nack; ++i)
                n += transfer.events[size_t(i)].kind == BusEvent::Kind::Write ? 1 : 0;
            t.result = QStringLiteral("Byte %1 nicht bestätigt").arg(n);
        }
    } else if (transfer.cutShort()) {
        t.result = QStringLiteral("Byte abgebrochen");
    } else if (!transfer.complete()) {
        t.result = QStringLiteral("ohne Stopp");
    } else {
        t.result = QStringLiteral("OK");
    }
    return t;
}

QFont transferBytesFont()
{
    // Size and weight are deliberately not set here, so a view can fill them in from its own font.
    // The style hint helps Qt to find a fixed font if none of the families is there.
    QFont font;
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

TransferTexts scanTexts(const std::vector<const RecordedTransfer *> &transfers, std::chrono::nanoseconds origin)
{
    TransferTexts t;
    if (transfers.empty())
        return t;
    // The time is that of the oldest probe still held, so it moves on when a scan's first probes
    // fall out.
    t.time = timeText(transfers.front()->start() - origin);
    std::optional<uint8_t> lowest, highest;
    std::vector<uint8_t> chips; // write address bytes, in the order they answered
    for (const RecordedTransfer *transfer : transfers) {
        const auto address = transfer->address();
        if (!address)
            continue;
        // value_or() lets the first address serve as both lowest and highest before either is set.
        lowest = std::min(lowest.value_or(*address), *address);
        highest = std::max(highest.value_or(*address), *address);
        const uint8_t chip = uint8_t(*address & 0xFE);
        const bool answered = std::any_of(transfer->events.begin(), transfer->events.end(), [](const BusEvent &e) {
            return e.kind == BusEvent::Kind::Address && e.ack;
        });
        // A chip that answered at 9E and at 9F is listed once, as 9E, because the direction bit
        // was cleared above.
        if (answered && std::find(chips.begin(), chips.end(), chip) == chips.end())
            chips.push_back(chip);
    }
    // Probes from 10 to EE read "10–EE", a single address stands alone, and with no address at all
    // the cell stays empty.
    if (lowest)
        t.address = *lowest == *highest ? ByteToHex(*lowest) : ByteToHex(*lowest) + QStringLiteral("–") + ByteToHex(*highest);
    QStringList bytes;
    for (const uint8_t chip : chips)
        bytes << ByteToHex(chip);
    t.bytes = bytes.join(QLatin1Char(' '));
    t.result = chips.empty()        ? QStringLiteral("Suche: kein Baustein antwortet")
               : chips.size() == 1 ? QStringLiteral("Suche: 1 Baustein antwortet")
                                   : QStringLiteral("Suche: %1 Bausteine antworten").arg(chips.size());
    return t;
}

TransferModel::TransferModel(const BusRecorder &recorder, std::chrono::nanoseconds origin, ChipNames names,
                             QObject *parent)
    : QAbstractItemModel(parent), m_recorder(recorder), m_origin(origin), m_names(std::move(names))
{
}

// Relies on the held transfers being numbered without gaps, so a number's distance from the first
// is its position: with 40 at the front, 43 is at position 3.
const RecordedTransfer *TransferModel::byNumber(uint64_t number) const
{
    const auto &transfers = m_recorder.transfers();
    // The comparison with the front comes before the subtraction, which would wrap round for a
    // smaller number. A number that fell out or has not been reached gives null.
    if (transfers.empty() || number < transfers.front().number || number - transfers.front().number >= transfers.size())
        return nullptr;
    return &transfers[size_t(number - transfers.front().number)];
}

void TransferModel::refresh()
{
    const auto &transfers = m_recorder.transfers();
    // Everything up to this number has ended; the deque holds the newest.
    const uint64_t end = m_recorder.nextTransferNumber();
    // The oldest number still held. With no transfers left it equals end, so rows from before a
    // clearing are removed as well.
    const uint64_t kept = transfers.empty() ? end : transfers.front().number;

    // The rows of transfers that fell out go, a scan's probes one by one.
    int gone = 0;
    // A row covers the numbers from first to first + count - 1 and goes only when all of them have
    // fallen out. With 12 as the oldest held, a scan of 9 to 11 goes, since 9 + 3 is not above 12.
    while (gone < int(m_rows.size()) && m_rows[size_t(gone)].first + m_rows[size_t(gone)].count <= kept)
        ++gone;
    if (gone > 0) {
        beginRemoveRows({}, 0, gone - 1);
        m_rows.erase(m_rows.begin(), m_rows.begin() + gone);
        // Child indexes carry the number of their parent row counted from the very first row, so
        // raising this count keeps the children of the remaining rows valid without changing their
        // ids.
        m_removed += uint64_t(gone);
        endRemoveRows();
    }
    // Only a scan can get here, because a single transfer older than kept was removed above. A
    // scan of 10 to 14 with 12 as the oldest held loses two children and becomes first 12, count
    // 3.
    if (!m_rows.empty() && m_rows.front().first < kept) {
        Row &row = m_rows.front();
        const int probes = int(kept - row.first);
        beginRemoveRows(index(0, 0), 0, probes - 1);
        row.first = kept;
        row.count -= uint64_t(probes);
        endRemoveRows();
        // Time, address range and result of a scan come from its probes, so its own cells change
        // when some of them go.
        emit dataChanged(index(0, 0), index(0, ColumnCount - 1));
    }

    // Transfers can come and fall out again between two refreshes: with 30 taken over so far and
    // 45 the oldest held, it goes on at 45. That also ensures byNumber() finds each number from
    // here up to end.
    uint64_t next = std::max(m_end, kept);
    m_end = end;
    // The scan of the last row goes on: its new probes become its children.
    if (!m_rows.empty() && m_rows.back().scan != 0) {
        Row &row = m_rows.back();
        uint64_t more = 0;
        // Stops at the first transfer of another scan or of none.
        while (next + more < end && byNumber(next + more)->scan == row.scan)
            ++more;
        if (more > 0) {
            const int r = int(m_rows.size()) - 1;
            const QModelIndex parent = index(r, 0);
            // New probes go behind the existing ones: with 5 children and 3 more, they are rows 5
            // to 7.
            beginInsertRows(parent, int(row.count), int(row.count + more) - 1);
            row.count += more;
            endInsertRows();
            emit dataChanged(parent, index(r, ColumnCount - 1));
            next += more;
        }
    }
    std::vector<Row> added;
    // Neighbours with the same scan number share a row, and 0 means no scan. Scan numbers 0, 0, 7,
    // 7, 0 make four rows with counts 1, 1, 2, 1. They are collected first so that views are told
    // of one insertion.
    for (; next < end; ++next) {
        const uint64_t scan = byNumber(next)->scan;
        if (scan != 0 && !added.empty() && added.back().scan == scan)
            ++added.back().count;
        else
            added.push_back({next, 1, scan});
    }
    if (!added.empty()) {
        beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + added.size()) - 1);
        m_rows.insert(m_rows.end(), added.begin(), added.end());
        endInsertRows();
    }
}

const TransferModel::Row *TransferModel::rowOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    // Id 0 marks a top row; any other id is the parent's number counted from the very first row,
    // plus 1. With 4 rows removed, a child with id 6 belongs to number 5, which is now m_rows[1].
    const uint64_t top = index.internalId() == 0 ? m_removed + uint64_t(index.row()) : index.internalId() - 1;
    if (top < m_removed || top - m_removed >= m_rows.size())
        return nullptr;
    return &m_rows[size_t(top - m_removed)];
}

bool TransferModel::isScan(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    // rowOf() returns the scan's row for its probes too, so the id has to tell the scan itself
    // from its children.
    return row && row->scan != 0 && index.internalId() == 0;
}

const RecordedTransfer *TransferModel::transfer(const QModelIndex &index) const
{
    const Row *row = rowOf(index);
    if (!row)
        return nullptr;
    // A child is found by its offset from the row's first number. A scan's own row stands for
    // several transfers and gives null; transfers() covers that case.
    if (index.internalId() != 0)
        return uint64_t(index.row()) < row->count ? byNumber(row->first + uint64_t(index.row())) : nullptr;
    return row->scan == 0 ? byNumber(row->first) : nullptr;
}

std::vector<const RecordedTransfer *> TransferModel::transfers(const QModelIndex &index) const
{
    std::vector<const RecordedTransfer *> found;
    if (isScan(index)) {
        const Row *row = rowOf(index);
        for (uint64_t n = row->first; n < row->first + row->count; ++n) {
            // The recorder may have dropped a probe since the last refresh; its row is still
            // there, but it is passed over.
            if (const RecordedTransfer *t = byNumber(n))
                found.push_back(t);
        }
    } else if (const RecordedTransfer *t = transfer(index)) {
        found.push_back(t);
    }
    return found;
}

QModelIndex TransferModel::index(int row, int column, const QModelIndex &parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    if (!parent.isValid())
        return size_t(row) < m_rows.size() ? createIndex(row, column, quintptr(0)) : QModelIndex();
    if (!isScan(parent) || uint64_t(row) >= rowOf(parent)->count)
        return {};
    // The 1 keeps id 0 free for top rows; otherwise the children of the very first row could not
    // be told from them.
    return createIndex(row, column, quintptr(m_removed + uint64_t(parent.row()) + 1));
}

QModelIndex TransferModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return {};
    const uint64_t top = child.internalId() - 1;
    if (top < m_removed || top - m_removed >= m_rows.size())
        return {};
    // By Qt's convention parents are in column 0, which is also the only column rowCount() reports
    // children for.
    return createIndex(int(top - m_removed), 0, quintptr(0));
}

int TransferModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return int(m_rows.size());
    if (parent.column() != 0 || !isScan(parent))
        return 0;
    return int(rowOf(parent)->count);
}

int TransferModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

TransferTexts TransferModel::texts(const QModelIndex &index) const
{
    if (isScan(index))
        return scanTexts(transfers(index), m_origin);
    const RecordedTransfer *t = transfer(index);
    return t ? transferTexts(*t, m_origin, m_names) : TransferTexts{};
}

QVariant TransferModel::data(const QModelIndex &index, int role) const
{
    // Empty for an invalid index, and for a row whose transfers have fallen out before refresh()
    // removed it; such a row shows nothing.
    const std::vector<const RecordedTransfer *> shown = transfers(index);
    if (shown.empty())
        return {};
    // One failed probe is enough to colour the whole scan's row.
    const bool failed = std::any_of(shown.begin(), shown.end(), [](const RecordedTransfer *t) { return t->failed(); });
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole: {
        const TransferTexts texts = this->texts(index);
        // This order has to match the column numbers, the headers in headerData() and the widths
        // the monitor sets.
        const QString *columns[] = {&texts.time, &texts.address, &texts.direction,
                                    &texts.bytes, &texts.acks, &texts.result};
        return index.column() >= 0 && index.column() < ColumnCount ? *columns[index.column()] : QString();
    }
    case Qt::FontRole:
        // The marks only line up with the bytes if both columns use the same fixed font.
        if (index.column() == Bytes || index.column() == Acks)
            return transferBytesFont();
        return {};
    case Qt::BackgroundRole:
        return failed ? QVariant(QBrush(kFailedBackground)) : QVariant();
    case Qt::ForegroundRole:
        if (failed)
            return QBrush(kFailedText);
        // The isScan() test keeps a scan with a single probe so far from being greyed like the
        // probe itself.
        if (shown.size() == 1 && shown.front()->unanswered() && !isScan(index))
            return QBrush(kUnansweredText);
        return {};
    case kNumberRole:
        // For a scan this is the number of its oldest probe still held, so it can change at a
        // refresh.
        return QVariant::fromValue(qulonglong(shown.front()->number));
    default:
        return {};
    }
}

QVariant TransferModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char *const kHeaders[] = {"Zeit", "Adresse", "Richtung", "Bytes", "Quittung", "Ergebnis"};
    return section >= 0 && section < ColumnCount ? QString::fromUtf8(kHeaders[section]) : QString();
}

TransferFilter::TransferFilter(QObject *parent) : QSortFilterProxyModel(parent)
{
    // A scan's row stays while one of its probes passes.
    setRecursiveFilteringEnabled(true);
}

void TransferFilter::setAddress(std::optional<uint8_t> addressByte)
{
    m_address = addressByte;
    invalidateRowsFilter();
}

void TransferFilter::setFailuresOnly(bool only)
{
    m_failuresOnly = only;
    invalidateRowsFilter();
}

bool TransferFilter::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The cast is unchecked, so only a TransferModel may be set as the source.
    const auto *model = static_cast<const TransferModel *>(sourceModel());
    const QModelIndex index = model->index(sourceRow, 0, sourceParent);
    // Under a filter a scan's row is refused here, and recursive filtering brings it back as soon
    // as one of its probes passes.
    if (model->isScan(index))
        return !filtering(); // filtered, it is shown through its probes
    const RecordedTransfer *t = model->transfer(index);
    // The recorder may have dropped the transfer while its row still waits for the next refresh.
    if (!t)
        return false;
    // Both conditions apply together: with an address and failures only, a transfer has to meet
    // both.
    if (m_failuresOnly && !t->failed())
        return false;
    if (m_address) {
        const auto address = t->address();
        // The direction bit is ignored on both sides, so a filter of 9F also finds writes to 9E. A
        // transfer without an address never passes an address filter.
        if (!address || (*address & 0xFE) != (*m_address & 0xFE))
            return false;
    }
    return true;
}
