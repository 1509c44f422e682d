#include "pages/iopage.h"

#include "files/filehandling.h"
#include "pages/pagewidgets.h"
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

IOPage::IOPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_IO1"));
    m_il1 = {QIcon(QPixmap::fromImage(drawIoPointImage(kIoInputImage))),
             QIcon(QPixmap::fromImage(drawIoPointImage(kIoOutputImage)))};

    auto *addressLabel = new QLabel(QStringLiteral("Adresse:"), this);
    CB_AdrIO1 = newAddressSelector(QStringLiteral("CB_AdrIO1"), 64, this);
    addressLabel->setBuddy(CB_AdrIO1);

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
        const int rowHeight = LV_IO1->sizeHintForRow(0) > 0
            ? LV_IO1->sizeHintForRow(0) : fontMetrics().height() + 6;
        const int frame = 2 * LV_IO1->frameWidth();
        // The check box and the image share the first column with the
        // number; it widens where they would hide the number.
        QStyleOptionViewItem option;
        option.initFrom(LV_IO1);
        option.decorationSize = LV_IO1->iconSize();
        const QModelIndex cell = LV_IO1->model()->index(0, 0);
        LV_IO1->setColumnWidth(0, std::max(41, LV_IO1->itemDelegate()->sizeHint(option, cell).width() + 4));
        LV_IO1->setFixedSize(LV_IO1->columnWidth(0) + 122 + 81 + frame,
                             LV_IO1->header()->sizeHint().height() + kRows * rowHeight + frame);
        LV_IO1->takeTopLevelItem(0);
    }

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

int IOPage::imageIndex(const QTreeWidgetItem *row)
{
    return row ? row->data(0, kImageRole).toInt() : kIoInputImage;
}

void IOPage::setImageIndex(QTreeWidgetItem *row, int index) const
{
    row->setData(0, kImageRole, index);
    row->setIcon(0, index >= 0 && index < m_il1.size() ? m_il1.at(index) : QIcon());
}

void IOPage::Fill_IO_View()
{
    LV_IO1->clear();
    const qsizetype records = IO_List ? IO_List->size() : 0;
    for (int n = 1; n <= kRows; ++n) {
        auto *row = new QTreeWidgetItem(LV_IO1);
        row->setText(0, QString::number(n));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        row->setCheckState(0, Qt::Unchecked);
        if (n <= records) {
            row->setText(1, IO_List->at(n - 1).Name);
            setImageIndex(row, kIoInputImage);
        } else {
            row->setText(1, QStringLiteral("Bit") + QString::number(n));
            row->setText(2, QStringLiteral("Ausgang"));
            setImageIndex(row, kIoOutputImage);
        }
    }
}

void IOPage::setStatusLine(std::function<void(const QString &)> statusLine)
{
    m_statusLine = std::move(statusLine);
}

void IOPage::PB_SendtoIO1Click() {}

void IOPage::PB_ReadFromIO1Click() {}

void IOPage::ypndern1Click() {}

void IOPage::MI_IOPoint_NameClick() {}
