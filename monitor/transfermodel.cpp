#include "monitor/transfermodel.h"

#include "capture/transcript.h"
#include "support/conversions.h"

#include <QBrush>
#include <QColor>
#include <QFontDatabase>
#include <QLocale>

namespace {

// The red of a failed row, light enough to read black text on.
const QColor kFailedBackground(0xFF, 0xC8, 0xC8);
const QColor kFailedText(0xB0, 0x00, 0x00);

} // namespace

TransferTexts transferTexts(const RecordedTransfer &transfer, std::chrono::nanoseconds origin, const ChipNames &names)
{
    TransferTexts t;
    const double seconds = double((transfer.start() - origin).count()) / 1e9;
    t.time = QLocale().toString(seconds, 'f', 6) + QStringLiteral(" s");

    if (const auto address = transfer.address()) {
        const QString name = names ? names(uint8_t(*address & 0xFE)) : QString();
        t.address = name.isEmpty() ? ByteToHex(*address) : ByteToHex(*address) + QLatin1Char(' ') + name;
    } else {
        t.address = QStringLiteral("–");
    }

    QStringList bytes;
    QStringList acks;
    bool writes = false;
    bool reads = false;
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

    const int nack = transfer.unacknowledged();
    if (nack >= 0) {
        const BusEvent &event = transfer.events[size_t(nack)];
        if (event.kind == BusEvent::Kind::Address) {
            t.result = QStringLiteral("Adresse %1 nicht bestätigt").arg(ByteToHex(event.value));
        } else {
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

TransferModel::TransferModel(const BusRecorder &recorder, std::chrono::nanoseconds origin, ChipNames names,
                             QObject *parent)
    : QAbstractTableModel(parent), m_recorder(recorder), m_origin(origin), m_names(std::move(names))
{
}

void TransferModel::refresh()
{
    const auto &transfers = m_recorder.transfers();
    // Everything up to this number has ended; the deque holds the newest.
    const uint64_t end = m_recorder.nextTransferNumber();
    const uint64_t kept = transfers.empty() ? end : transfers.front().number;
    if (kept > m_firstNumber && m_rows > 0) {
        const int gone = int(std::min<uint64_t>(kept - m_firstNumber, uint64_t(m_rows)));
        beginRemoveRows({}, 0, gone - 1);
        m_rows -= gone;
        m_firstNumber += uint64_t(gone);
        endRemoveRows();
    }
    if (m_rows == 0)
        m_firstNumber = kept;
    const uint64_t shown = m_firstNumber + uint64_t(m_rows);
    if (end > shown) {
        beginInsertRows({}, m_rows, m_rows + int(end - shown) - 1);
        m_rows += int(end - shown);
        endInsertRows();
    }
}

const RecordedTransfer *TransferModel::transfer(int row) const
{
    if (row < 0 || row >= m_rows)
        return nullptr;
    const auto &transfers = m_recorder.transfers();
    if (transfers.empty())
        return nullptr;
    const uint64_t number = m_firstNumber + uint64_t(row);
    const uint64_t front = transfers.front().number;
    if (number < front || number - front >= transfers.size())
        return nullptr;
    return &transfers[size_t(number - front)];
}

int TransferModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int TransferModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TransferModel::data(const QModelIndex &index, int role) const
{
    const RecordedTransfer *t = transfer(index.row());
    if (!t)
        return {};
    switch (role) {
    case Qt::DisplayRole: {
        const TransferTexts texts = transferTexts(*t, m_origin, m_names);
        const QString *columns[] = {&texts.time, &texts.address, &texts.direction,
                                    &texts.bytes, &texts.acks, &texts.result};
        return index.column() >= 0 && index.column() < ColumnCount ? *columns[index.column()] : QString();
    }
    case Qt::FontRole:
        // The bytes and their answers line up one under the other.
        if (index.column() == Bytes || index.column() == Acks)
            return QFontDatabase::systemFont(QFontDatabase::FixedFont);
        return {};
    case Qt::BackgroundRole:
        return t->failed() ? QVariant(QBrush(kFailedBackground)) : QVariant();
    case Qt::ForegroundRole:
        return t->failed() ? QVariant(QBrush(kFailedText)) : QVariant();
    case kNumberRole:
        return QVariant::fromValue(qulonglong(t->number));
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

bool TransferFilter::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    const auto *model = static_cast<const TransferModel *>(sourceModel());
    const RecordedTransfer *t = model->transfer(sourceRow);
    if (!t)
        return false;
    if (m_failuresOnly && !t->failed())
        return false;
    if (m_address) {
        const auto address = t->address();
        if (!address || (*address & 0xFE) != (*m_address & 0xFE))
            return false;
    }
    return true;
}
