#pragma once
// The System page: the tool bar with the bus scan, the port chooser, the
// cable test and "Eingabemöglichkeit erzwingen", the list of answering
// addresses and the page's status bar. The page only shows; the window runs
// the scan and the cable test when its buttons are pressed.

#include "app/busscan.h"

#include <QWidget>

class QCheckBox;
class QToolBar;
class QPushButton;
class QTreeWidget;
class TCOMCB;
class TStatusPanels;

class I2CBus;

class TSystemPage : public QWidget {
    Q_OBJECT
public:
    // The port chooser lists the ports of bus, which outlives the page.
    explicit TSystemPage(I2CBus &bus, QWidget *parent = nullptr);

    // Fills LV_Sys with the rows of a scan whose cable test passed and
    // reports its outcome in SB_sys, followed by finding (what the cable
    // test found of inputs that follow late; empty: nothing). A failed
    // cable test changes nothing.
    void showScan(const BusScanResult &result, const QString &finding = {});

    QToolBar *TB1;
    QPushButton *PB_Lookfordevices;
    TCOMCB *COMCB1;
    QPushButton *PB_CheckCable;
    QCheckBox *CB_RunWithoutCheck;
    // The adapter's wiring, asked for in an input box by the window.
    QPushButton *PB_Wiring;
    QTreeWidget *LV_Sys;
    TStatusPanels *SB_sys;
};
