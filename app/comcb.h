#pragma once
// TCOMCB: the COM port chooser, a drop-down list of the ports COM1, COM2 ...
// in which every port that cannot be opened right now is marked busy
// ("COM1: belegt"). What "COMn exists" and "COMn can be opened" mean is the
// port map's answer (port/ports.h), the same map the bus opens COM1 through,
// so a port the program holds shows busy like one another program holds.
//
// The list is rebuilt at creation and whenever the chooser gets the focus
// or drops down, never in between. Only how many of COM1 to COM5 exist
// counts, not which: with COM1 and COM3 there, the list is COM1 and COM2.
// They are counted from one listing of the machine's ports, once, at the
// first refresh (again only while none were found).
// The choice changes nothing on the bus; the window stores it.

#include "controls/combobox_save.h"

class I2CBus;

class TCOMCB : public TComboBox_SAVE {
    Q_OBJECT
    Q_PROPERTY(QString COMUsedText READ COMUsedText WRITE setCOMUsedText)
    Q_PROPERTY(bool COMInUse READ COMInUse)

public:
    // Not editable, width 97, at most 8 entries shown when dropped down;
    // then the first RefreshCOMList.
    // Lists and probes the ports of bus's port map; bus outlives it.
    TCOMCB(I2CBus &bus, QWidget *owner);
    ~TCOMCB() override;

    // Ports counted by CountCOMPorts; 0 until they are counted.
    int32_t COMCount() const { return m_comCount; }
    // Ports that could be opened during the last RefreshCOMList.
    int32_t FreeCOMCount() const { return m_freeComCount; }

    // The word after a busy port's name; it shows from the next refresh on.
    QString COMUsedText() const { return m_comUsedText; }
    void setCOMUsedText(const QString &text) { m_comUsedText = text; }

    // Whether the entry shown at the user's last choice is a busy one. Set
    // only by the user's choice, never by a refresh or a selection from code.
    bool COMInUse() const { return m_comInUse; }

    // Rebuilds the entries, the selection kept by its index: entry i stands
    // for port i + 1. With nothing selected and a free port found, the
    // first entry becomes selected.
    void RefreshCOMList();
    // Counts the ports among COM1 to COM5 that exist.
    void CountCOMPorts();

protected:
    void focusEntry() override;
    void dropDown() override;
    void changeHandling() override;

private:
    I2CBus &m_bus;
    int32_t m_comCount = 0;
    int32_t m_freeComCount = 0;
    QString m_comUsedText;
    bool m_comInUse = false;
};
