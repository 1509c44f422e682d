#include "app/systempage.h"

#include "app/comcb.h"
#include "app/statuspanels.h"
#include "support/conversions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QToolBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
struct Column {
    const char *caption;
    int width;
};
constexpr Column kSysColumns[] = {
    {"Nr", 41},
    {"Slave", 203},
    {"Adresse", 57},
    {"Adresse (HEX)", 85},
};

QPushButton *pushButton(const char *name, const QString &caption, QToolBar *bar)
{
    auto *button = new QPushButton(caption, bar);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    bar->addWidget(button);
    return button;
}
} // namespace

TSystemPage::TSystemPage(I2CBus &bus, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TS_System"));

    TB1 = new QToolBar(this);
    TB1->setObjectName(QStringLiteral("TB1"));
    TB1->setMovable(false);
    TB1->setFloatable(false);

    PB_Lookfordevices = pushButton("PB_Lookfordevices", QStringLiteral("Angeschlossen..."), TB1);

    // The layout's own entries replace those of the chooser's creation until
    // its first focus or drop-down lists the ports as they are.
    COMCB1 = new TCOMCB(bus, TB1);
    COMCB1->setObjectName(QStringLiteral("COMCB1"));
    COMCB1->clear();
    COMCB1->addItems({QStringLiteral("COM1: belegt"), QStringLiteral("COM2")});
    COMCB1->setCurrentIndex(0);
    TB1->addWidget(COMCB1);

    PB_CheckCable = pushButton("PB_CheckCable", QStringLiteral("Teste Kabel"), TB1);

    auto *spacer = new QWidget(TB1);
    spacer->setFixedWidth(8);
    TB1->addWidget(spacer);

    CB_RunWithoutCheck = new QCheckBox(QStringLiteral("Eingabemöglichkeit erzwingen"), TB1);
    CB_RunWithoutCheck->setObjectName(QStringLiteral("CB_RunWithoutCheck"));
    CB_RunWithoutCheck->setToolTip(
        QStringLiteral("Eingaben können auch ohne korrekt angeschlossenes Kabel durchgeführt werden."));
    TB1->addWidget(CB_RunWithoutCheck);

    PB_Wiring = pushButton("PB_Wiring", QStringLiteral("Verdrahtung..."), TB1);
    PB_Wiring->setToolTip(QStringLiteral("Welche Leitung der Schnittstelle SDA und SCL treibt und liest"));

    LV_Sys = new QTreeWidget(this);
    LV_Sys->setObjectName(QStringLiteral("LV_Sys"));
    LV_Sys->setRootIsDecorated(false);
    LV_Sys->setItemsExpandable(false);
    LV_Sys->setUniformRowHeights(true);
    LV_Sys->setSelectionMode(QAbstractItemView::SingleSelection);
    LV_Sys->setColumnCount(int(std::size(kSysColumns)));
    QStringList captions;
    for (const Column &c : kSysColumns)
        captions << QLatin1String(c.caption);
    LV_Sys->setHeaderLabels(captions);
    LV_Sys->header()->setStretchLastSection(false);
    for (int i = 0; i < int(std::size(kSysColumns)); ++i)
        LV_Sys->setColumnWidth(i, kSysColumns[i].width);

    SB_sys = new TStatusPanels({400}, this);
    SB_sys->setObjectName(QStringLiteral("SB_sys"));
    SB_sys->setSizeGripEnabled(false);
    SB_sys->setPanelText(0, QStringLiteral("Status"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(TB1);
    layout->addWidget(LV_Sys, 1);
    layout->addWidget(SB_sys);
}

void TSystemPage::showScan(const BusScanResult &result, const QString &finding)
{
    const ScanOutcome outcome = scanOutcome(result);
    if (outcome == ScanOutcome::CableFailed)
        return;

    LV_Sys->clear();
    QList<QTreeWidgetItem *> items;
    items.reserve(result.rows.size());
    for (const ScanRow &row : result.rows) {
        items << new QTreeWidgetItem(QStringList{QString::number(row.number), row.slave,
                                                 QString::number(row.address),
                                                 ByteToHex(row.address)});
    }
    LV_Sys->addTopLevelItems(items);

    switch (outcome) {
    case ScanOutcome::NoSlave:
        SB_sys->setBackground(Qt::red);
        SB_sys->setTextColor(Qt::black);
        SB_sys->setPanelText(0, QStringLiteral("Keinen Slave gefunden!"));
        break;
    case ScanOutcome::AllAnswered:
        SB_sys->setBackground(Qt::red);
        SB_sys->setPanelText(0, QStringLiteral("Möglicherweise ist kein Kabel angeschlossen!"));
        break;
    case ScanOutcome::Found:
    case ScanOutcome::CableFailed:
        SB_sys->setBackground(TStatusPanels::buttonFace());
        SB_sys->setPanelText(0, QStringLiteral("Suche war erfolgreich!"));
        break;
    }
    if (!finding.isEmpty())
        SB_sys->setPanelText(0, SB_sys->panelText(0) + QLatin1Char(' ') + finding);
}
