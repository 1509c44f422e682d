#pragma once
// The main window: the page control with one page per chip type and the
// System page, the menu, the status bar, start-up and shut-down.

#include "app/imagelist.h"
#include "files/filehandling.h"
#include "files/privateprofile.h"
#include "monitor/busmonitor.h"
#include "pages/addapage.h"
#include "pages/displaypage.h"
#include "pages/eeprompage.h"
#include "pages/iopage.h"
#include "pages/temperaturepage.h"

#include <QMainWindow>
#include <QString>
#include <optional>

class QAction;
class QMenu;
class TBusMonitor;
class TPageControl;
class TStatusPanels;
class TSystemPage;
class I2CBus;

class TFO_I2C : public QMainWindow {
    Q_OBJECT
public:
    // programFolder, with its trailing separator, is where QUORAN.ini,
    // IOs.txt and I2CDef.txt are read and written; empty: filesFolder()
    // (files/filesfolder.h), beside the program or in the user's
    // configuration folder. The constructor runs FormCreate, which opens
    // COM1.
    // Works on bus, which outlives the window; the program hands it its own.
    // wiringOption: the --wiring the program was given (checked), which wins
    // over the one stored in QUORAN.ini.
    explicit TFO_I2C(I2CBus &bus, const QString &programFolder = QString(), QWidget *parent = nullptr,
                     const QString &wiringOption = QString());

    I2CBus &bus() const { return *m_bus; }
    ~TFO_I2C() override;

    QString programFolder() const { return m_programFolder; }

    // Every page of PC1 except System: enabled or not, with the green or
    // the red lamp on its tab. The tab stays selectable.
    void Enable_Pages(bool enabled);

    // The bus scan: cable test, pages enabled by its result, then the probes
    // into LV_Sys and the address selectors.
    void PB_LookfordevicesClick();
    // The cable test alone, answered in a message box.
    void PB_CheckCableClick();
    void CB_RunWithoutCheckClick();
    // Asks for the adapter's wiring; a new one is used at once, the bus
    // scanned again, and stored in QUORAN.ini at close.
    void PB_WiringClick();

    // Puts the IO page's names and kinds into IO_List, then writes IOs.txt.
    void MI_SaveClick();
    // Appends an IO point "IO" and the new count to IO_List and adds a page
    // for it through Create_IO_Page.
    void MI_NewIOClick();
    // A further IO page after the others, captioned `name`, made the active
    // page: the IO page's tab sheet "tabs_k" (IOPage::newIOPage).
    void Create_IO_Page(const QString &name, int k);
    void ypndern1Click();
    void MI_IOPoint_NameClick();
    void Anschalten1Click();

    // The configuration file QUORAN.ini in the program folder: the port
    // chooser's selection, the window's place and size, the AD/DA page's
    // settings. Load_Config runs first at start-up, Save_Config last at
    // shut-down, all keys in one replacement of the file; the first
    // Save_Config creates the file, and whatever else the file holds is kept.
    void Load_Config();
    void Save_Config();
    QString configPath() const;

    // Scales the controls as the first display does for a screen of the
    // given width and resolution; returns the percentage applied.
    int scaleToScreen(int screenWidth, int pixelsPerInch);
    // The size the pages need at 100 %, measured before any scaling.
    QSize pageLayoutSize() const;

    TPageControl *PC1;
    TStatusPanels *SB1;
    QMenu *PM_IO1;
    QAction *MI_Save;
    QAction *MI_Quit;  // "Beenden", Ctrl+Q: the window's close
    QAction *MI_NewIO;
    QAction *ypndern2;  // "Typ ändern" of the main menu
    QAction *ypndern1;  // "Typ ändern" of the pop-up menu PM_IO1
    QAction *MI_IOPoint_Name;
    QAction *Anschalten1;
    QAction *MI_About; // "Hilfe", "Über Brevatel"

    IOPage *TS_IO1;
    ADDAPage *TS_ADDA1;
    EEPROMPage *TS_EEPROM;
    DisplayPage *TS_Display;
    TemperaturePage *TS_Temperature;
    TSystemPage *TS_System;
    // "Ansicht", "Busmonitor", Ctrl+M.
    QAction *MI_Busmonitor;
    // The bus monitor, at the bottom, hidden at start. The first shown
    // window does without it: it is made when it is first switched on (at
    // start when QUORAN.ini says it was left shown), or asked for here.
    TBusMonitor *busMonitor();
    // The monitor once it is made, else none.
    TBusMonitor *DW_Busmonitor = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenu();
    void createPages();
    void createMonitor();
    void createHelpMenu();
    void FormCreate();
    void FormShow();
    void FormClose();
    void scaleContents(int percent);
    void holdPageMinimums();
    // Panel 0 of SB1, where bus work reports its result; a port that failed
    // reports its reason there instead.
    void showBusResult(const QString &text);

    QString m_programFolder;
    // How far IOs.txt was read at start: "Speichern" never replaces lines
    // the reading did not take.
    ReadEnd m_ioFileRead;
    I2CBus *m_bus = nullptr; // the bus the window was made on
    QString m_wiringOption;  // --wiring as given; empty: none
    bool m_wiringChanged = false; // by the user: QUORAN.ini gets its [Adapter] section
    bool m_shown = false;
    bool m_closed = false;
    // The window's font before any scaling, and the factor the controls
    // were scaled by since: a part made later is made in the one and
    // scaled by the other, as if it had been there from the start.
    QFont m_designFont;
    qreal m_scaled = 1.0;
    BusMonitorSettings m_monitorSettings; // as read from QUORAN.ini
    // QUORAN.ini as Load_Config read it and Save_Config last wrote it; the
    // sections of the program's own that it holds are written again.
    std::optional<TIniFile> m_settings;
};

// The program's one main window, while it exists.
extern TFO_I2C *FO_I2C;
