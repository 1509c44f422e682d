#include "app/fo_i2c.h"

#include "app/about.h"
#include "app/busscan.h"
#include "app/terminationsignals.h"
#include "app/comcb.h"
#include "app/configkeys.h"
#include "app/pagecontrol.h"
#include "app/pageregistry.h"
#include "app/progressviews.h"
#include "app/scaling.h"
#include "app/statuspanels.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "files/filehandling.h"
#include "files/filesfolder.h"
#include "files/privateprofile.h"
#include "monitor/busmonitor.h"
#include "pages/pagewidgets.h"
#include "pages/readingsplot.h"
#include "setup/adaptersetting.h"
#include "setup/bustext.h"
#include "setup/portfaulttext.h"
#include "support/dialogs.h"
#include "support/dispatch.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>

#include <algorithm>

TFO_I2C *FO_I2C = nullptr;

namespace {
const QString kCableMessage = QStringLiteral("Kabel defekt oder keine Spannung an Slave-Bausteinen!");

QFont scaledFont(QFont font, qreal factor)
{
    if (font.pixelSize() > 0)
        font.setPixelSize(qMax(1, qRound(font.pixelSize() * factor)));
    else if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

// Children that their parent places itself (Qt's composite controls) keep
// the geometry their parent gives them.
bool placedByParent(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    return !parent || parent->layout() || w->objectName().startsWith(QLatin1String("qt_"))
        || qobject_cast<const QAbstractScrollArea *>(parent)
        || qobject_cast<const QComboBox *>(parent) || qobject_cast<const QAbstractSpinBox *>(parent)
        || qobject_cast<const QTabWidget *>(parent) || qobject_cast<const QTabBar *>(parent)
        || qobject_cast<const QLineEdit *>(parent) || qobject_cast<const QAbstractButton *>(parent);
}

// The registry's page of that class among the tabs.
template <typename Page>
Page *pageOf(const QTabWidget *tabs)
{
    for (int i = 0; i < tabs->count(); ++i) {
        if (auto *page = qobject_cast<Page *>(tabs->widget(i)))
            return page;
    }
    return nullptr;
}

// Multiplies by f every control's size, place (where its parent does not
// place it) and own font below root, and the gaps of their layouts; root
// itself, and the font the controls take from it, stay.
void scaleDescendants(QWidget *root, qreal f)
{
    if (f == 1.0)
        return;
    const auto scaled = [f](int v) { return qMax(0, qRound(v * f)); };

    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (w->isWindow())
            continue;
        if (w->testAttribute(Qt::WA_SetFont))
            w->setFont(scaledFont(w->font(), f));
        if (w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        if (w->minimumWidth() == w->maximumWidth()) {
            w->setFixedWidth(scaled(w->minimumWidth()));
        } else {
            if (w->minimumWidth() > 0)
                w->setMinimumWidth(scaled(w->minimumWidth()));
            if (w->maximumWidth() < QWIDGETSIZE_MAX)
                w->setMaximumWidth(scaled(w->maximumWidth()));
        }
        if (w->minimumHeight() == w->maximumHeight()) {
            w->setFixedHeight(scaled(w->minimumHeight()));
        } else {
            if (w->minimumHeight() > 0)
                w->setMinimumHeight(scaled(w->minimumHeight()));
            if (w->maximumHeight() < QWIDGETSIZE_MAX)
                w->setMaximumHeight(scaled(w->maximumHeight()));
        }
        if (!placedByParent(w)) {
            const QRect g = w->geometry();
            w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
        }
    }
    // The gaps between the controls belong to their positions.
    for (QLayout *layout : root->findChildren<QLayout *>()) {
        const QWidget *owner = layout->parentWidget();
        if (owner && ((owner != root && owner->isWindow())
                      || owner->objectName().startsWith(QLatin1String("qt_"))))
            continue;
        const QMargins m = layout->contentsMargins();
        layout->setContentsMargins(scaled(m.left()), scaled(m.top()), scaled(m.right()),
                                   scaled(m.bottom()));
        if (auto *grid = qobject_cast<QGridLayout *>(layout)) {
            grid->setHorizontalSpacing(scaled(grid->horizontalSpacing()));
            grid->setVerticalSpacing(scaled(grid->verticalSpacing()));
        } else if (layout->spacing() > 0) {
            layout->setSpacing(scaled(layout->spacing()));
        }
    }
    for (QHeaderView *header : root->findChildren<QHeaderView *>()) {
        if (header->orientation() != Qt::Horizontal)
            continue;
        for (int i = 0; i < header->count(); ++i)
            header->resizeSection(i, scaled(header->sectionSize(i)));
    }
}

// A layout keeps the sizes it measured, and so do the layouts nested in it.
void remeasure(QLayout *layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *inner = layout->itemAt(i)->layout())
            remeasure(inner);
    layout->invalidate();
}
} // namespace

TFO_I2C::TFO_I2C(I2CBus &bus, const QString &programFolder, QWidget *parent, const QString &wiringOption)
    : QMainWindow(parent),
      m_programFolder(programFolder.isEmpty() ? filesFolder() : programFolder),
      m_bus(&bus),
      m_wiringOption(wiringOption)
{
    FO_I2C = this;
    setObjectName(QStringLiteral("FO_I2C"));
    setWindowTitle(QStringLiteral("Brevatel"));
    m_designFont = QFont(QStringLiteral("MS Sans Serif"));
    m_designFont.setPixelSize(10);
    setFont(m_designFont);
    move(-4, -4);
    resize(1032, 746);

    createMenu();
    createPages();

    SB1 = new TStatusPanels({50}, this);
    SB1->setObjectName(QStringLiteral("SB1"));
    SB1->setPanelText(0, QStringLiteral("Systemmeldung"));
    setStatusBar(SB1);

    createMonitor();
    createHelpMenu();
    // Whatever page or control was at work when the port failed, the status
    // line says so once the work has ended, and keeps saying it.
    m_bus->setFaultNotice([this] {
        QMetaObject::invokeMethod(this, [this] { showBusResult(SB1->panelText(0)); }, Qt::QueuedConnection);
    });
    FormCreate();
}

TFO_I2C::~TFO_I2C()
{
    m_bus->setFaultNotice({});
    FormClose();
    if (FO_I2C == this)
        FO_I2C = nullptr;
}

void TFO_I2C::createMenu()
{
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));

    QMenu *file = menuBar()->addMenu(QStringLiteral("Datei"));
    MI_Save = file->addAction(QStringLiteral("&Speichern"));
    MI_Save->setObjectName(QStringLiteral("MI_Save"));
    file->addSeparator();
    MI_Quit = file->addAction(QStringLiteral("Beenden"));
    MI_Quit->setObjectName(QStringLiteral("MI_Quit"));
    MI_Quit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    // The close a click on the window's frame makes, settings saved.
    connect(MI_Quit, &QAction::triggered, this, &QWidget::close);

    QMenu *io = menuBar()->addMenu(QStringLiteral("IO1"));
    MI_NewIO = io->addAction(QStringLiteral("Neu"));
    MI_NewIO->setObjectName(QStringLiteral("MI_NewIO"));
    QMenu *point = io->addMenu(QStringLiteral("I/O-Punkt"));
    ypndern2 = point->addAction(QStringLiteral("Typ ändern"));
    ypndern2->setObjectName(QStringLiteral("ypndern2"));
    MI_IOPoint_Name = point->addAction(QStringLiteral("Name"));
    MI_IOPoint_Name->setObjectName(QStringLiteral("MI_IOPoint_Name"));

    QMenu *test = menuBar()->addMenu(QStringLiteral("Test"));
    test->setObjectName(QStringLiteral("est1"));
    Anschalten1 = test->addAction(QStringLiteral("Anschalten"));
    Anschalten1->setObjectName(QStringLiteral("Anschalten1"));

    // Shown by no control; it offers the same command as the menu.
    PM_IO1 = new QMenu(this);
    PM_IO1->setObjectName(QStringLiteral("PM_IO1"));
    ypndern1 = PM_IO1->addAction(QStringLiteral("Typ ändern"));
    ypndern1->setObjectName(QStringLiteral("ypndern1"));

    connect(MI_Save, &QAction::triggered, this, guarded([this] { MI_SaveClick(); }));
    connect(MI_NewIO, &QAction::triggered, this, guarded([this] { MI_NewIOClick(); }));
    connect(ypndern2, &QAction::triggered, this, guarded([this] { ypndern1Click(); }));
    connect(ypndern1, &QAction::triggered, this, guarded([this] { ypndern1Click(); }));
    connect(MI_IOPoint_Name, &QAction::triggered, this, guarded([this] { MI_IOPoint_NameClick(); }));
    connect(Anschalten1, &QAction::triggered, this, guarded([this] { Anschalten1Click(); }));
}

void TFO_I2C::createPages()
{
    PC1 = new TPageControl(this);
    PC1->setObjectName(QStringLiteral("PC1"));
    setCentralWidget(PC1);

    for (const PageKind &kind : kPages)
        PC1->setTabImage(PC1->addTab(kind.make(*m_bus, PC1), QString::fromUtf8(kind.caption)), kind.image);
    TS_IO1 = pageOf<IOPage>(PC1);
    TS_ADDA1 = pageOf<ADDAPage>(PC1);
    TS_EEPROM = pageOf<EEPROMPage>(PC1);
    TS_Display = pageOf<DisplayPage>(PC1);
    TS_Temperature = pageOf<TemperaturePage>(PC1);
    TS_System = pageOf<TSystemPage>(PC1);
    PC1->setImages(TImageList::pageLamps());
    PC1->setCurrentIndex(0);
    TS_IO1->setEnabled(false);

    const auto statusLine = [this](const QString &text) { showBusResult(text); };
    TS_IO1->setStatusLine(statusLine);
    TS_EEPROM->setStatusLine(statusLine);
    TS_Temperature->setStatusLine(statusLine);

    connect(TS_System->PB_Lookfordevices, &QPushButton::clicked, this,
            guarded([this] { PB_LookfordevicesClick(); }));
    connect(TS_System->PB_CheckCable, &QPushButton::clicked, this,
            guarded([this] { PB_CheckCableClick(); }));
    connect(TS_System->CB_RunWithoutCheck, &QCheckBox::clicked, this,
            guarded([this] { CB_RunWithoutCheckClick(); }));
    connect(TS_System->PB_Wiring, &QPushButton::clicked, this, guarded([this] { PB_WiringClick(); }));
}

void TFO_I2C::createMonitor()
{
    MI_Busmonitor = newBusMonitorToggle(this);
    // Once made, the monitor follows the toggle itself.
    connect(MI_Busmonitor, &QAction::toggled, this, [this](bool on) {
        if (on && !DW_Busmonitor)
            busMonitor()->followToggle();
    });
    QMenu *view = menuBar()->addMenu(QStringLiteral("Ansicht"));
    view->setObjectName(QStringLiteral("MI_View"));
    view->addAction(MI_Busmonitor);
    // Long bus work shows the monitor's rows as it goes.
    TS_EEPROM->setProgressViews(withMonitor(progressViewsFor(this, SB1), [this] { return DW_Busmonitor; }));
}

TBusMonitor *TFO_I2C::busMonitor()
{
    if (DW_Busmonitor)
        return DW_Busmonitor;
    // Made in the window's font before scaling, its texts measured in it
    // as the pages' were, then scaled by what the window was.
    QWidget unscaled(this);
    unscaled.setFont(m_designFont);
    DW_Busmonitor = new TBusMonitor(
        *m_bus, [](uint8_t address) { return IC_List ? chipNameOf(*IC_List, address) : QString(); }, &unscaled,
        MI_Busmonitor);
    scaleDescendants(DW_Busmonitor, m_scaled);
    DW_Busmonitor->setShownHeight(m_monitorSettings.height);
    addDockWidget(Qt::BottomDockWidgetArea, DW_Busmonitor);
    DW_Busmonitor->hide();
    return DW_Busmonitor;
}

// The last menu, after every other.
void TFO_I2C::createHelpMenu()
{
    QMenu *help = menuBar()->addMenu(QStringLiteral("Hilfe"));
    help->setObjectName(QStringLiteral("MI_Help"));
    MI_About = help->addAction(aboutTitle());
    MI_About->setObjectName(QStringLiteral("MI_About"));
    connect(MI_About, &QAction::triggered, this, [] { dialogs().about(aboutTitle(), aboutText()); });
}

void TFO_I2C::FormCreate()
{
    // One handler: an error that escapes a step ends the steps after it.
    runHandler([this] {
        Load_Config();
        m_bus->Open_COM(1);
        IO_List = std::make_unique<QList<TIO>>();
        IC_List = std::make_unique<QList<TICDef>>();
        const QString folder = m_programFolder;
        Read_IO_File(folder + QStringLiteral("IOs.txt"), *IO_List, &m_ioFileRead);
        Read_ICDef_File(folder + QStringLiteral("I2CDef.txt"), *IC_List);
        PB_LookfordevicesClick();
        TS_IO1->Fill_IO_View();
        TS_Display->Fill_Segment_Table();
    });
}

void TFO_I2C::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        runHandler([this] { FormShow(); });
    }
}

void TFO_I2C::FormShow()
{
    const QScreen *s = screen();
    if (!s)
        return;
    scaleToScreen(s->geometry().width(), logicalDpiX());
}

int TFO_I2C::scaleToScreen(int screenWidth, int pixelsPerInch)
{
    if (layout())
        layout()->activate();
    const int wanted = scalePercent(screenWidth, pixelsPerInch - 96);
    const int applied =
        boundedScalePercent(wanted, fittingPercent(pageLayoutSize(), PC1->pageArea().size()));
    scaleContents(applied);
    holdPageMinimums();
    // At once: a monitor shown with the window gets what the pages leave.
    PC1->updateGeometry();
    if (QLayout *l = layout())
        l->activate();
    return applied;
}

void TFO_I2C::holdPageMinimums()
{
    // A control's own minimum overrides what its layout needs for the
    // controls inside it, and may lie below it; squeezed to it, they would
    // lie on top of each other. Inner boxes first, so each outer layout counts the raised ones.
    // Only the floor changes: a page that has room looks as before, and a
    // dock or a smaller window can no longer press the controls together.
    for (int i = 0; i < PC1->count(); ++i) {
        QWidget *page = PC1->widget(i);
        QList<QWidget *> boxes = page->findChildren<QWidget *>();
        std::reverse(boxes.begin(), boxes.end());
        boxes.append(page);
        for (QWidget *w : boxes) {
            // Qt's own parts of a control size themselves; a fixed size stays.
            QLayout *l = w->layout();
            if (!l || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // Where no minimum of its own is set, the layout's is the floor.
            remeasure(l);
            const QSize need = l->totalMinimumSize().boundedTo(w->maximumSize());
            if (w->minimumWidth() > 0 && w->minimumWidth() < need.width())
                w->setMinimumWidth(need.width());
            if (w->minimumHeight() > 0 && w->minimumHeight() < need.height())
                w->setMinimumHeight(need.height());
        }
        if (!page->layout()) {
            const QRect children = page->childrenRect();
            if (!children.isEmpty())
                page->setMinimumSize(page->minimumSize().expandedTo(
                    QSize(children.right() + 1, children.bottom() + 1)));
        }
    }
}

QSize TFO_I2C::pageLayoutSize() const
{
    QSize needed(0, 0);
    for (int i = 0; i < PC1->count(); ++i) {
        const QWidget *page = PC1->widget(i);
        QSize size;
        if (page->layout()) {
            size = page->minimumSizeHint();
        } else {
            // Controls placed by coordinates: the page needs their extent.
            const QRect children = page->childrenRect();
            if (!children.isEmpty())
                size = QSize(children.right() + 1, children.bottom() + 1);
        }
        if (size.isValid())
            needed = needed.expandedTo(size);
    }
    return needed;
}

void TFO_I2C::scaleContents(int percent)
{
    if (percent == 100 || percent <= 0)
        return;
    const qreal f = percent / 100.0;
    scaleDescendants(this, f);
    m_scaled *= f;
    setFont(scaledFont(font(), f));
}

void TFO_I2C::closeEvent(QCloseEvent *event)
{
    FormClose();
    event->accept();
}

void TFO_I2C::FormClose()
{
    if (m_closed)
        return;
    m_closed = true;
    // Each step on its own: the port is closed even when the definitions
    // could not be released, and the program ends whatever the last step says.
    runHandler([] { IC_List.reset(); });
    runHandler([this] { m_bus->Close_COM(); });
    runHandler([this] { Save_Config(); });
}

void TFO_I2C::Enable_Pages(bool enabled)
{
    for (int i = 0; i < PC1->count(); ++i) {
        if (!isDevicePage(PC1->tabText(i)))
            continue;
        PC1->widget(i)->setEnabled(enabled);
        PC1->setTabImage(i, enabled ? kGreenLamp : kRedLamp);
    }
}

void TFO_I2C::PB_LookfordevicesClick()
{
    BusScanResult result;
    {
        // A slow adapter (a USB converter) makes the scan last seconds.
        LongWorkProgress progress(withMonitor(progressViewsFor(this, SB1), [this] { return DW_Busmonitor; }),
                                  QStringLiteral("Suche Bausteine"));
        result = Scan_Bus(*m_bus, IC_List.get(), progress.reporter(), terminationRequested);
    }
    // A port that failed during the scan answered nothing the chips said:
    // the scan counts as a failed cable test.
    // What the cable test found follows the caption: the line and the likely
    // cause, or how late the inputs follow.
    const QString finding = lineCheckFinding(result.cable, m_bus->adapter().wiring, m_bus->portDriver());
    auto withFinding = [&finding](const QString &caption) {
        return finding.isEmpty() ? caption : caption + QLatin1Char(' ') + finding;
    };
    if (!result.cableOk || m_bus->faulted()) {
        SB1->setBackground(Qt::red);
        showBusResult(withFinding(kCableMessage) + wiringNote(m_bus->adapter().wiring));
        Enable_Pages(false);
        return;
    }
    Enable_Pages(true);
    SB1->setBackground(TStatusPanels::buttonFace());
    showBusResult(withFinding(QStringLiteral("Anschluss gefunden!")) + wiringNote(m_bus->adapter().wiring));
    TS_System->showScan(result, finding);
    for (size_t i = 0; i < kScanRoutes.size(); ++i) {
        auto *selector = findChild<QComboBox *>(QLatin1String(kScanRoutes[i].selector));
        if (!selector)
            continue;
        // Emptying the list empties an editable selector's text as well,
        // which the toolkit leaves alone when there were no entries.
        selector->clear();
        selector->clearEditText();
        selector->addItems(result.selectorEntries[i]);
        if (selector->count() > 0)
            selector->setCurrentIndex(0);
    }
}

// Once the port has failed, no result after it comes from the chips: the
// failed system call is what the user must know, or the line that did not
// follow within the bound.
void TFO_I2C::showBusResult(const QString &text)
{
    const BusError &fault = m_bus->fault();
    if (fault.open || fault.line)
        SB1->setPanelText(0, portFaultText(QStringLiteral("COM1"), busFaultReason(fault)));
    else if (fault.wait)
        SB1->setPanelText(0, waitFaultText(fault.wait, m_bus->adapter()));
    else
        SB1->setPanelText(0, text);
}

void TFO_I2C::PB_CheckCableClick()
{
    dialogs().message((m_bus->Check_Cable() ? QStringLiteral("Cable OK") : QStringLiteral("Cable Not OK")) +
                      wiringNote(m_bus->adapter().wiring));
}

void TFO_I2C::PB_WiringClick()
{
    const QString current = wiringText(m_bus->adapter().wiring);
    const QString text = dialogs().inputBox(QStringLiteral("Verdrahtung"),
                                            QStringLiteral("Verdrahtung des Adapters (invert=LEITUNG+... kehrt um):"),
                                            current);
    if (text.trimmed() == current)
        return;
    QString error;
    const std::optional<AdapterWiring> wiring = parseWiring(text, &error);
    if (!wiring) {
        dialogs().message(error);
        return;
    }
    m_bus->setWiring(*wiring);
    m_wiringChanged = true;
    PB_LookfordevicesClick();
}

void TFO_I2C::CB_RunWithoutCheckClick()
{
    if (TS_System->CB_RunWithoutCheck->isChecked())
        Enable_Pages(true);
    else
        PB_LookfordevicesClick();
}

void TFO_I2C::MI_SaveClick()
{
    if (!IO_List)
        return;
    // The names and kinds the user gave live in the rows; the list must
    // carry them, or the file would get back what was loaded.
    TS_IO1->storeRowsIn(*IO_List);
    refuseToReplace(m_ioFileRead);
    Write_IO_File(m_programFolder + QStringLiteral("IOs.txt"), *IO_List);
}

void TFO_I2C::MI_NewIOClick()
{
    if (!IO_List)
        IO_List = std::make_unique<QList<TIO>>();
    const QString name = QLatin1String(kAddedIOPage.captionPrefix) + QString::number(IO_List->size() + 1);
    IO_List->append(TIO(0, name));
    Create_IO_Page(name, int(IO_List->size()));
}

void TFO_I2C::Create_IO_Page(const QString &name, int k)
{
    PC1->setCurrentIndex(PC1->addTab(kAddedIOPage.make(*TS_IO1, k, PC1), name));
}

// The IO point commands act on the selected row of the IO page's list.
void TFO_I2C::ypndern1Click()
{
    TS_IO1->ypndern1Click();
}

void TFO_I2C::MI_IOPoint_NameClick()
{
    TS_IO1->MI_IOPoint_NameClick();
}

void TFO_I2C::Anschalten1Click()
{
    TS_Display->setEnabled(true);
}

QString TFO_I2C::configPath() const
{
    return m_programFolder + QStringLiteral("QUORAN.ini");
}

namespace {
const QString kConfiguration = QStringLiteral("Configuration");
const QString kView = QStringLiteral("View");
const QString kADDA = QStringLiteral("ADDA");

// A hand-edited place or size is not compared with the screen, but it must
// not take the window system down: window coordinates are 16-bit on X11,
// and a window of millions of pixels a side would need gigabytes to paint.
// Nor may the window vanish: no side is shorter than a usable minimum, as
// Windows keeps a window no smaller than its minimum tracking size.
constexpr int kMaxCoordinate = 32767;
constexpr int kMinExtent = 100;
constexpr int kMaxExtent = 8192;
int boundedCoordinate(int value)
{
    return std::clamp(value, -kMaxCoordinate, kMaxCoordinate);
}
int boundedExtent(int value)
{
    return std::clamp(value, kMinExtent, kMaxExtent);
}

// The ten keys of QUORAN.ini with their controls, in the order they are
// read and written; each is applied before the next is looked at.
std::vector<ConfigKey> configKeys(TFO_I2C &window)
{
    TCOMCB *chooser = window.TS_System->COMCB1;
    ADDAPage *adda = window.TS_ADDA1;
    TRadioGroup *inputs = adda->RG_ainadda1;
    const auto flag = [](QCheckBox *box) {
        return ConfigBinding<bool>{[box] { return box->isChecked(); }, [box](bool on) { box->setChecked(on); }};
    };
    const auto text = [](QLineEdit *edit) {
        return ConfigBinding<QString>{[edit] { return edit->text(); },
                                      [edit](const QString &t) { edit->setText(t); }};
    };
    return {
        {kConfiguration, QStringLiteral("COMPort"),
         ConfigBinding<int32_t>{[chooser] { return chooser->currentIndex() + 1; },
                                [chooser](int32_t port) {
                                    chooser->setCurrentIndex(port >= 1 && port <= chooser->count() ? port - 1 : -1);
                                }}},
        {kView, QStringLiteral("Left"),
         ConfigBinding<int32_t>{[&window] { return window.x(); },
                                [&window](int32_t v) { window.move(boundedCoordinate(v), window.y()); }}},
        {kView, QStringLiteral("Top"),
         ConfigBinding<int32_t>{[&window] { return window.y(); },
                                [&window](int32_t v) { window.move(window.x(), boundedCoordinate(v)); }}},
        {kView, QStringLiteral("Width"),
         ConfigBinding<int32_t>{[&window] { return window.width(); },
                                [&window](int32_t v) { window.resize(boundedExtent(v), window.height()); }}},
        {kView, QStringLiteral("Height"),
         ConfigBinding<int32_t>{[&window] { return window.height(); },
                                [&window](int32_t v) { window.resize(window.width(), boundedExtent(v)); }}},
        {kADDA, QStringLiteral("AIConfig"),
         ConfigBinding<int32_t>{[inputs] { return inputs->ItemIndex(); },
                                [inputs](int32_t index) {
                                    inputs->setItemIndex(std::clamp(index, -1, int(inputs->Items().size()) - 1));
                                }}},
        {kADDA, QStringLiteral("AOut"), flag(adda->CB_AoutAdda1)},
        {kADDA, QStringLiteral("UREF"), text(adda->ED_UrefADDA1)},
        {kADDA, QStringLiteral("UOUT"), text(adda->ED_UoutADDA1)},
        {kADDA, QStringLiteral("Autoincrement"), flag(adda->CB_AutoIncADDA1)},
    };
}
// The plots' spans, in a section of their own.
std::vector<KeptSpan> keptSpans(TFO_I2C &window)
{
    return {{window.TS_Temperature->CB_TempHistorySpan, QStringLiteral("TemperatureSpan")},
            {window.TS_ADDA1->CB_ADDAHistorySpan, QStringLiteral("ADDASpan")}};
}
} // namespace

void TFO_I2C::Load_Config()
{
    // A missing file or key, or a value that is no integer, leaves its
    // control as it is.
    const TIniFile &ini = m_settings.emplace(configPath());
    for (const ConfigKey &key : configKeys(*this))
        key.load(ini);
    // The monitor is made from these (here already, when it is to be shown).
    m_monitorSettings = BusMonitorSettings::read(ini);
    MI_Busmonitor->setChecked(m_monitorSettings.visible);
    TS_EEPROM->loadSettings(ini);
    loadSpans(keptSpans(*this), ini);
    const WiringChoice wiring = chooseWiring(m_wiringOption, ini);
    m_bus->setWiring(wiring.wiring);
    if (!wiring.problem.isEmpty())
        dialogs().message(wiring.problem);
}

void TFO_I2C::Save_Config()
{
    // Every key in one replacement of the file: a kill during the close or
    // a failed write leaves the old file whole, never a mix of old and new.
    if (!m_settings)
        m_settings.emplace(configPath());
    IniFileUpdate update(*m_settings);
    for (const ConfigKey &key : configKeys(*this))
        key.save(update);
    (DW_Busmonitor ? DW_Busmonitor->settings() : BusMonitorSettings{false, m_monitorSettings.height}).write(update);
    TS_EEPROM->saveSettings(update);
    saveSpans(keptSpans(*this), update);
    if (m_wiringChanged)
        storeWiring(update, m_bus->adapter().wiring);
    update.commit();
}
