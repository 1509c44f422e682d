#pragma once
// The page "IO1": an 8-bit IO expander whose eight port pins are written
// with one data byte and read back as one byte. Row n of LV_IO1 stands for
// port bit n-1; its image index (1 output, 0 input), not its kind text, is
// what the bus operations go by.

#include <QIcon>
#include <QImage>
#include <QList>
#include <QWidget>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TComboBox_SAVE;
class TPageStatusBar;
struct TIO;

// The images of the IO point lists, 16 x 16: kIoInputImage a black I on
// yellow, kIoOutputImage a black O on green.
inline constexpr int kIoInputImage = 0;
inline constexpr int kIoOutputImage = 1;
QImage drawIoPointImage(int index);

class I2CBus;

class IOPage : public QWidget {
    Q_OBJECT
public:
    // The page works on bus, which outlives it.
    explicit IOPage(I2CBus &bus, QWidget *parent = nullptr);

    // Builds the eight rows of LV_IO1 afresh. Row n takes the name of record
    // n of IO_List and its kind (image index and kind text) when the record
    // has one, else it counts as an input without kind text; rows beyond the
    // list's records (all of them when the list is empty or absent) are
    // outputs named "Bit" and n.
    void Fill_IO_View();

    // Puts the names and kinds of the eight rows into the first eight
    // records of `list`, appending records numbered 1 to 8 where it is
    // shorter; records beyond the eighth stay as they are.
    void storeRowsIn(QList<TIO> &list) const;

    // A further IO page, for an expander added at run time: the tab sheet
    // "tabs_k" filled by the list "LVX_k" of eight output rows Bit1 to Bit8,
    // shown with IL1. It has no commands of its own.
    QWidget *newIOPage(int k, QWidget *parent) const;

    // The address byte of the selector's text: the hexadecimal digits (either
    // case) up to the first other character; none give 0.
    static uint8_t selectorAddress(const QString &text);

    // Where the page's bus results go (panel 0 of the window's SB1); until
    // set, they go nowhere.
    void setStatusLine(std::function<void(const QString &)> statusLine);

    // IL1, shared with the IO pages added at run time.
    const QList<QIcon> &IL1() const { return m_il1; }

    // The image index of a row, kept with the row; the icon follows it.
    static int imageIndex(const QTreeWidgetItem *row);
    void setImageIndex(QTreeWidgetItem *row, int index) const;

    void PB_SendtoIO1Click();
    void PB_ReadFromIO1Click();
    // The commands of the menu "I/O-Punkt" act on the selected row of LV_IO1.
    void ypndern1Click();
    void MI_IOPoint_NameClick();

    TComboBox_SAVE *CB_AdrIO1;
    QTreeWidget *LV_IO1;
    QPushButton *PB_SendtoIO1;
    QPushButton *PB_ReadFromIO1;
    TPageStatusBar *SB_IO1;

private:
    I2CBus &m_bus;

    // LV_IO1 with its columns, sized to show the eight rows.
    void createList();

    // Row n of an IO point list as it starts: an unchecked output named "Bit"
    // and n.
    QTreeWidgetItem *newOutputRow(QTreeWidget *list, int n) const;
    void showStatus(const QString &text) const;
    // The selected row of LV_IO1, or nullptr after "Keine PIN angewählt!".
    QTreeWidgetItem *selectedRow() const;

    QList<QIcon> m_il1;
    std::function<void(const QString &)> m_statusLine;
};
