#include "pages/iopage.h"

#include "chips/pcf8574.h"
#include "files/filehandling.h"
#include "pages/outcometext.h"
#include "pages/pagewidgets.h"
#include "support/conversions.h"
#include "support/dialogs.h"
#include "support/dispatch.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int kRows = 8;
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kNameColumn = 1;
constexpr int kKindColumn = 2;

const QString kNoPin = QStringLiteral("Keine PIN angewählt!");

// The status line for a transaction with the expander: only its write
// address has a message of its own; a refused data byte, the 255 before a
// read and the read address all count as data.
const OutcomeWords kExpanderWords{.readAddress = OutcomeWords::dataFault()};

} // namespace

QImage drawIoPointImage(int index)
{
    const bool output = index == kIoOutputImage;
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(output ? QColor(0, 200, 0) : QColor(255, 255, 0));
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    if (output) {
        // A ring two pixels wide, 10 x 12, open in the middle.
        painter.setRenderHint(QPainter::Antialiasing, false);
        QPainterPath ring;
        ring.addEllipse(QRectF(3, 2, 10, 12));
        ring.addEllipse(QRectF(5, 4, 6, 8));
        painter.drawPath(ring);
    } else {
        painter.drawRect(7, 3, 2, 10);  // stem
        painter.drawRect(5, 2, 6, 2);   // top serif
        painter.drawRect(5, 12, 6, 2);  // foot serif
    }
    return image;
}

IOPage::IOPage(I2CBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("TS_IO1"));
    m_il1 = {QIcon(QPixmap::fromImage(drawIoPointImage(kIoInputImage))),
             QIcon(QPixmap::fromImage(drawIoPointImage(kIoOutputImage)))};

    auto *addressLabel = new QLabel(QStringLiteral("Adresse:"), this);
    CB_AdrIO1 = newAddressSelector(QStringLiteral("CB_AdrIO1"), 64, this);
    addressLabel->setBuddy(CB_AdrIO1);

    createList();

    PB_SendtoIO1 = new QPushButton(QStringLiteral("Byte senden"), this);
    PB_SendtoIO1->setObjectName(QStringLiteral("PB_SendtoIO1"));
    PB_ReadFromIO1 = new QPushButton(QStringLiteral("Byte lesen"), this);
    PB_ReadFromIO1->setObjectName(QStringLiteral("PB_ReadFromIO1"));

    SB_IO1 = new TPageStatusBar(QStringLiteral("SB_IO1"), QStringLiteral("Meldung..."), 400, this);

    auto *addressRow = new QHBoxLayout;
    addressRow->addWidget(addressLabel);
    addressRow->addWidget(CB_AdrIO1);
    addressRow->addStretch(1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(PB_SendtoIO1);
    buttons->addWidget(PB_ReadFromIO1);
    buttons->addStretch(1);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(LV_IO1, 0, Qt::AlignTop);
    listRow->addSpacing(8);
    listRow->addLayout(buttons);
    listRow->addStretch(1);

    auto *content = new QVBoxLayout;
    content->setContentsMargins(8, 8, 8, 8);
    content->addLayout(addressRow);
    content->addSpacing(4);
    content->addLayout(listRow);
    content->addStretch(1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->addLayout(content, 1);
    page->addWidget(SB_IO1);

    connect(PB_SendtoIO1, &QPushButton::clicked, this, guarded([this] { PB_SendtoIO1Click(); }));
    connect(PB_ReadFromIO1, &QPushButton::clicked, this, guarded([this] { PB_ReadFromIO1Click(); }));
}

void IOPage::createList()
{
    LV_IO1 = new QTreeWidget(this);
    LV_IO1->setObjectName(QStringLiteral("LV_IO1"));
    LV_IO1->setColumnCount(3);
    LV_IO1->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Type")});
    LV_IO1->setRootIsDecorated(false);
    LV_IO1->setItemsExpandable(false);
    LV_IO1->setUniformRowHeights(true);
    LV_IO1->setIconSize(QSize(16, 16));
    LV_IO1->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_IO1->setSortingEnabled(false);
    LV_IO1->header()->setSectionsMovable(false);
    LV_IO1->header()->setStretchLastSection(false);
    LV_IO1->setColumnWidth(0, 41);
    LV_IO1->setColumnWidth(1, 122);
    LV_IO1->setColumnWidth(2, 81);
    LV_IO1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LV_IO1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    {
        // Room for the eight rows and the three columns, no more.
        QTreeWidgetItem probe(LV_IO1, {QStringLiteral("8"), QString(), QString()});
        probe.setCheckState(0, Qt::Unchecked);
        probe.setIcon(0, m_il1.at(kIoOutputImage));
        const int hinted = LV_IO1->sizeHintForRow(0);
        const int rowHeight = hinted > 0 ? hinted : fontMetrics().height() + 6;
        const int frame = 2 * LV_IO1->frameWidth();
        // The check box and the image share the first column with the
        // number; it widens where they would hide the number.
        QStyleOptionViewItem option;
        option.initFrom(LV_IO1);
        // The list's font, in which it draws its rows; the option's own
        // would be the desktop's.
        option.font = LV_IO1->font();
        option.decorationSize = LV_IO1->iconSize();
        const QModelIndex cell = LV_IO1->model()->index(0, 0);
        LV_IO1->setColumnWidth(0, std::max(41, LV_IO1->itemDelegate()->sizeHint(option, cell).width() + 4));
        LV_IO1->setFixedSize(LV_IO1->columnWidth(0) + 122 + 81 + frame,
                             LV_IO1->header()->sizeHint().height() + kRows * rowHeight + frame);
        LV_IO1->takeTopLevelItem(0);
    }
}

int IOPage::imageIndex(const QTreeWidgetItem *row)
{
    return row ? row->data(0, kImageRole).toInt() : kIoInputImage;
}

void IOPage::setImageIndex(QTreeWidgetItem *row, int index) const
{
    row->setData(0, kImageRole, index);
    row->setIcon(0, index >= 0 && index < m_il1.size() ? m_il1.at(index) : QIcon());
}

QTreeWidgetItem *IOPage::newOutputRow(QTreeWidget *list, int n) const
{
    auto *row = new QTreeWidgetItem(list);
    row->setText(0, QString::number(n));
    row->setText(kNameColumn, QStringLiteral("Bit") + QString::number(n));
    row->setText(kKindColumn, kIoOutputKind);
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    row->setCheckState(0, Qt::Unchecked);
    setImageIndex(row, kIoOutputImage);
    return row;
}

void IOPage::Fill_IO_View()
{
    LV_IO1->clear();
    const qsizetype records = IO_List ? IO_List->size() : 0;
    for (int n = 1; n <= kRows; ++n) {
        QTreeWidgetItem *row = newOutputRow(LV_IO1, n);
        if (n <= records) {
            const TIO &point = IO_List->at(n - 1);
            row->setText(kNameColumn, point.Name);
            row->setText(kKindColumn, point.Kind == kIoOutputKind || point.Kind == kIoInputKind ? point.Kind
                                                                                                : QString());
            setImageIndex(row, point.Kind == kIoOutputKind ? kIoOutputImage : kIoInputImage);
        }
    }
}

QWidget *IOPage::newIOPage(int k, QWidget *parent) const
{
    const QString number = QString::number(k);
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("tabs_") + number);

    auto *list = new QTreeWidget(page);
    list->setObjectName(QStringLiteral("LVX_") + number);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSize(8);
    list->setFont(font);
    list->setColumnCount(3);
    list->setHeaderLabels({QStringLiteral("Nr"), QStringLiteral("Name"), QStringLiteral("Pin")});
    list->setRootIsDecorated(false);
    list->setItemsExpandable(false);
    list->setIconSize(QSize(16, 16));
    list->header()->setStretchLastSection(false);
    list->setColumnWidth(1, 250);
    list->setColumnWidth(2, 50);
    for (int n = 1; n <= kRows; ++n)
        newOutputRow(list, n);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list);
    return page;
}

void IOPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}

void IOPage::storeRowsIn(QList<TIO> &list) const
{
    for (int n = 1; n <= kRows && n <= LV_IO1->topLevelItemCount(); ++n) {
        const QTreeWidgetItem *row = LV_IO1->topLevelItem(n - 1);
        if (list.size() < n)
            list.append(TIO(n));
        TIO &point = list[n - 1];
        point.Name = row->text(kNameColumn);
        point.Kind = imageIndex(row) == kIoOutputImage ? kIoOutputKind : kIoInputKind;
    }
}

uint8_t IOPage::selectorAddress(const QString &text)
{
    uint32_t value = 0;
    for (const QChar c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        value = (value << 4) | uint32_t(digit); // only the last two digits reach the byte
    }
    return uint8_t(value);
}

void IOPage::showStatus(const QString &text) const
{
    if (m_statusLine)
        m_statusLine(text);
}

QTreeWidgetItem *IOPage::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = LV_IO1->selectedItems();
    if (selected.isEmpty()) {
        showStatus(kNoPin);
        return nullptr;
    }
    return selected.first();
}

void IOPage::PB_SendtoIO1Click()
{
    const uint8_t address = selectorAddress(CB_AdrIO1->currentText());
    std::array<chips::pcf8574::Pin, chips::pcf8574::kPins> pins{};
    for (int n = 0; n < kRows && n < LV_IO1->topLevelItemCount(); ++n) {
        const QTreeWidgetItem *row = LV_IO1->topLevelItem(n);
        pins[size_t(n)] = {imageIndex(row) == kIoOutputImage, row->checkState(0) == Qt::Checked};
    }
    showStatus(outcomeText(chips::pcf8574::writePort(m_bus, address, chips::pcf8574::outputByte(pins)), kExpanderWords));
}

void IOPage::PB_ReadFromIO1Click()
{
    const uint8_t address = selectorAddress(CB_AdrIO1->currentText());
    const chips::Outcome read = chips::pcf8574::readPort(m_bus, address);
    // The 255 written for the read released the outputs as well: they are
    // written again whether the read succeeded or not.
    PB_SendtoIO1Click();
    if (!read.ok() || read.bytes.empty()) {
        // Nothing was read: the input rows keep what they showed, and the
        // status line says why instead of the send's "OK".
        showStatus(outcomeText(read, kExpanderWords));
        return;
    }
    const uint8_t value = read.bytes.front();
    for (int n = 0; n < kRows && n < LV_IO1->topLevelItemCount(); ++n) {
        QTreeWidgetItem *row = LV_IO1->topLevelItem(n);
        if (imageIndex(row) == kIoInputImage)
            row->setCheckState(0, chips::pcf8574::pinLow(value, n) ? Qt::Checked : Qt::Unchecked);
    }
    dialogs().message(QString::number(value));
}

void IOPage::ypndern1Click()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    if (imageIndex(row) == kIoInputImage) {
        setImageIndex(row, kIoOutputImage);
        row->setText(kKindColumn, kIoOutputKind);
    } else {
        row->setText(kKindColumn, kIoInputKind);
        setImageIndex(row, kIoInputImage);
    }
}

void IOPage::MI_IOPoint_NameClick()
{
    QTreeWidgetItem *row = selectedRow();
    if (!row)
        return;
    const QString name =
        dialogs().inputBox(QStringLiteral("I-O-Punkt: "), QStringLiteral("Neuer Name:"), row->text(kNameColumn));
    if (!name.isEmpty())
        row->setText(kNameColumn, name);
}
