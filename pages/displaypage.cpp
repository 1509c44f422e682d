#include "pages/displaypage.h"

#include "chips/pcf8576.h"
#include "pages/outcometext.h"
#include "pages/pagewidgets.h"
#include "pages/selectoraddress.h"
#include "support/dialogs.h"
#include "support/dispatch.h"
#include "support/errors.h"
#include "support/text1252.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <vector>

DisplayPage::DisplayPage(I2CBus &bus, QWidget *parent) : QWidget(parent), m_bus(bus)
{
    setObjectName(QStringLiteral("TS_Display"));
    QGroupBox *general = createGeneral();
    RG_DisplayBlink = new TRadioGroup(QStringLiteral("RG_DisplayBlink"), QStringLiteral("Display Blinkt:"),
                                      {QStringLiteral("Aus"), QStringLiteral("2 Hz"), QStringLiteral("1 Hz"),
                                       QStringLiteral("0,5 Hz")},
                                      0, this);
    RG_DisplayBlink->setMinimumSize(206, 85);
    RG_BlinkMode = new TRadioGroup(QStringLiteral("RG_BlinkMode"), QStringLiteral("BlinkMode"),
                                   {QStringLiteral("Normal"), QStringLiteral("Alternation")}, 0, this);
    RG_BlinkMode->setMinimumSize(105, 85);
    QGroupBox *symbols = createSymbols();
    createCommands();
    layOut(general, symbols);

    connect(PB_SendToDisplay, &QPushButton::clicked, this, guarded([this] { PB_SendToDisplayClick(); }));
    // A change of any check mark, by mouse or keyboard.
    for (TCheckListBox *list : {CLB_SpecialSigns1, CLB_SpecialSigns2})
        connect(list, &QListWidget::itemChanged, this, guarded([this] { CLB_SpecialSigns1Click(); }));
}

QGroupBox *DisplayPage::createGeneral()
{
    auto *general = new QGroupBox(QStringLiteral("Allgemein:"), this);
    general->setObjectName(QStringLiteral("GroupBox4"));
    general->setMinimumSize(185, 261);
    auto *label11 = new QLabel(QStringLiteral("Adresse:"), general);
    label11->setObjectName(QStringLiteral("Label11"));
    CB_AdrDisplay = newAddressSelector(QStringLiteral("CB_AdrDisplay"), 66, general);
    label11->setBuddy(CB_AdrDisplay);
    ED_LCD_Displaytext = newLabeledEdit(QStringLiteral("ED_LCD_Displaytext"), TFieldtype::All,
                                        QStringLiteral("Displaytext:"), THLLabeledEdit::TLabelPosition::lpLeft,
                                        QStringLiteral("12345678"), general);
    ED_LCD_Displaytext->setFixedWidth(98);
    PB_SendToDisplay = new QPushButton(QStringLiteral("Display ansteuern"), general);
    PB_SendToDisplay->setObjectName(QStringLiteral("PB_SendToDisplay"));
    PB_SendToDisplay->setMinimumWidth(122);
    // The selector lines up with the display text's edit.
    auto *addressRow = new QHBoxLayout;
    addressRow->setSpacing(ED_LCD_Displaytext->LabelSpacing());
    label11->setFixedWidth(
        std::max(label11->sizeHint().width(), ED_LCD_Displaytext->EditLabel()->sizeHint().width()));
    addressRow->addWidget(label11);
    addressRow->addWidget(CB_AdrDisplay);
    addressRow->addStretch(1);
    auto *layout = new QVBoxLayout(general);
    layout->addLayout(addressRow);
    layout->addWidget(labeledEditBox(ED_LCD_Displaytext), 0, Qt::AlignLeft);
    layout->addStretch(1);
    layout->addWidget(PB_SendToDisplay, 0, Qt::AlignHCenter);
    return general;
}

QGroupBox *DisplayPage::createSymbols()
{
    // The sixteen symbols: the item's position in its list is its bit in the
    // first or the second symbol byte.
    auto *symbols = new QGroupBox(QStringLiteral("Sonderzeichen:"), this);
    symbols->setObjectName(QStringLiteral("GroupBox3"));
    symbols->setMinimumSize(206, 171);
    CLB_SpecialSigns1 = new TCheckListBox(
        QStringLiteral("CLB_SpecialSigns1"),
        {QStringLiteral("2.Block"), QStringLiteral("RDS"), QStringLiteral("3.Block"), QStringLiteral("(leer)"),
         QStringLiteral("dp"), QStringLiteral("TP"), QStringLiteral("TA"), QStringLiteral("oo")},
        symbols);
    CLB_SpecialSigns2 = new TCheckListBox(
        QStringLiteral("CLB_SpecialSigns2"),
        {QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("4"),
         QStringLiteral("1.Block"), QStringLiteral("6"), QStringLiteral("FM"), QStringLiteral("5")},
        symbols);
    for (TCheckListBox *list : {CLB_SpecialSigns1, CLB_SpecialSigns2}) {
        list->setFixedSize(std::max(71, list->fullWidth()), std::max(111, list->fullHeight()));
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    LB_Specialsignval1 = new QLabel(QStringLiteral("....."), symbols);
    LB_Specialsignval1->setObjectName(QStringLiteral("LB_Specialsignval1"));
    LB_Specialsignval2 = new QLabel(QStringLiteral("....."), symbols);
    LB_Specialsignval2->setObjectName(QStringLiteral("LB_Specialsignval2"));
    auto *grid = new QGridLayout(symbols);
    grid->setHorizontalSpacing(16);
    grid->addWidget(CLB_SpecialSigns1, 0, 0);
    grid->addWidget(CLB_SpecialSigns2, 0, 1);
    grid->addWidget(LB_Specialsignval1, 1, 0, Qt::AlignHCenter);
    grid->addWidget(LB_Specialsignval2, 1, 1, Qt::AlignHCenter);
    grid->setRowStretch(2, 1);
    return symbols;
}

void DisplayPage::createCommands()
{
    RG_DriveMode = new TRadioGroup(QStringLiteral("RG_DriveMode"), QStringLiteral("DriveMode"),
                                   {QStringLiteral("MUX (4BP)"), QStringLiteral("1BP"), QStringLiteral("MUX (2BP)"),
                                    QStringLiteral("MUX (3BP)")},
                                   0, this);
    RG_DriveMode->setMinimumSize(150, 85);
    RG_Bias = new TRadioGroup(QStringLiteral("RG_Bias"), QStringLiteral("Bias"),
                              {QStringLiteral("1/3"), QStringLiteral("1/2")}, 0, this);
    RG_Bias->setMinimumSize(72, 85);
    RG_Display = new TRadioGroup(QStringLiteral("RG_Display"), QStringLiteral("Display"),
                                 {QStringLiteral("Disabled (Blank)"), QStringLiteral("Enabled")}, 1, this);
    RG_Display->setMinimumSize(105, 85);
    RG_PowerMode = new TRadioGroup(QStringLiteral("RG_PowerMode"), QStringLiteral("PowerMode"),
                                   {QStringLiteral("Normal"), QStringLiteral("Power save")}, 0, this);
    RG_PowerMode->setMinimumSize(104, 85);

    Label12 = new QLabel(QStringLiteral("Es sind nicht alle Funktionen des PCF8576 implementiert!"), this);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label12->setMinimumWidth(269);
    Label12->setAutoFillBackground(true);
    {
        QPalette palette = Label12->palette();
        palette.setColor(QPalette::Window, QColor(128, 128, 0));
        palette.setColor(QPalette::WindowText, Qt::black);
        Label12->setPalette(palette);
    }
}

void DisplayPage::layOut(QGroupBox *general, QGroupBox *symbols)
{
    auto *top = new QGridLayout;
    top->setHorizontalSpacing(6);
    top->addWidget(general, 0, 0, 2, 1);
    top->addWidget(RG_DisplayBlink, 0, 1);
    top->addWidget(RG_BlinkMode, 0, 2, Qt::AlignTop);
    top->addWidget(symbols, 1, 1);
    top->setColumnStretch(3, 1);

    auto *commands = new QHBoxLayout;
    commands->addWidget(RG_DriveMode);
    commands->addWidget(RG_Bias);
    commands->addWidget(RG_Display);
    commands->addWidget(RG_PowerMode);
    commands->addStretch(1);

    auto *notice = new QHBoxLayout;
    notice->addWidget(Label12);
    notice->addStretch(1);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(14, 14, 14, 14);
    page->addLayout(top);
    page->addSpacing(12);
    page->addLayout(commands);
    page->addSpacing(20);
    page->addLayout(notice);
    page->addStretch(1);
}

void DisplayPage::Fill_Segment_Table()
{
    ::Fill_Segment_Table();
}

std::pair<uint8_t, uint8_t> DisplayPage::Special_Sign_Values() const
{
    std::array<bool, 8> first{};
    std::array<bool, 8> second{};
    for (int i = 0; i < 8; ++i) {
        first[size_t(i)] = CLB_SpecialSigns1->Checked(i);
        second[size_t(i)] = CLB_SpecialSigns2->Checked(i);
    }
    return {chips::pcf8576::symbolByte(first), chips::pcf8576::symbolByte(second)};
}

void DisplayPage::PB_SendToDisplayClick()
{
    namespace lcd = chips::pcf8576;
    const uint8_t address = selectorAddress(CB_AdrDisplay->currentText());
    const auto [s1, s2] = Special_Sign_Values();
    // A character without a table entry refuses the text before any byte goes out.
    const auto pairs = lcd::textSegments(ED_LCD_Displaytext->text().toStdU32String());
    if (!pairs)
        throw RangeError();

    const auto commands = lcd::commandBytes(
        lcd::modeSetByte(RG_DriveMode->ItemIndex(), RG_Bias->ItemIndex() == 1, RG_Display->ItemIndex() == 1,
                         RG_PowerMode->ItemIndex() == 1),
        lcd::blinkByte(RG_DisplayBlink->ItemIndex(), RG_BlinkMode->ItemIndex() == 1));
    const auto display = lcd::displayBytes(*pairs, s1, s2);
    // Only an unanswered address has a message: a refused command byte ends
    // the frame without one.
    const QString message = outcomeText(lcd::sendFrame(m_bus, address, commands, display),
                                        {.ok = {}, .address = QStringLiteral("No Ack after sending adress!"),
                                         .readAddress = {}, .data = {}});
    if (!message.isEmpty())
        dialogs().message(message);
}

void DisplayPage::CLB_SpecialSigns1Click()
{
    const auto [s1, s2] = Special_Sign_Values();
    LB_Specialsignval1->setText(QString::number(s1));
    LB_Specialsignval2->setText(QString::number(s2));
}
