#include "app/comcb.h"

#include "bus/i2cbus.h"
#include "port/ports.h"

namespace {
// The ports the chooser looks for.
constexpr int kHighestPort = 5;
// "COMn" is five characters; a longer entry carries the busy word.
constexpr qsizetype kPlainNameLength = 5;

QString portName(int n)
{
    return QStringLiteral("COM%1").arg(n);
}
} // namespace

TCOMCB::TCOMCB(I2CBus &bus, QWidget *owner)
    : TComboBox_SAVE(owner)
    , m_bus(bus)
    , m_comUsedText(QStringLiteral("belegt"))
{
    setEditable(false);
    setEnabled(true);
    setFixedWidth(97);
    setMaxVisibleItems(8);
    RefreshCOMList();
}

TCOMCB::~TCOMCB() = default;

void TCOMCB::CountCOMPorts()
{
    // One listing of the system's ports for all five.
    m_comCount = int32_t(m_bus.ports().existing(kHighestPort).size());
}

void TCOMCB::RefreshCOMList()
{
    const int selected = currentIndex();
    if (m_comCount == 0)
        CountCOMPorts();
    m_freeComCount = 0;
    clear();
    for (int n = 1; n <= m_comCount; ++n) {
        const QString name = portName(n);
        // Opened as the bus opens its port, exclusively. The probe holds the
        // only handle, so dropping it closes the port again at once.
        if (std::shared_ptr<ModemLines> probe = m_bus.ports().open(n)) {
            probe.reset();
            addItem(name);
            ++m_freeComCount;
        } else {
            addItem(name + QStringLiteral(": ") + m_comUsedText);
        }
    }
    if (selected == -1 && m_freeComCount > 0)
        setCurrentIndex(0);
    else
        setCurrentIndex(selected < count() ? selected : -1);
}

void TCOMCB::focusEntry()
{
    TComboBox_SAVE::focusEntry();
    RefreshCOMList();
}

void TCOMCB::dropDown()
{
    TComboBox_SAVE::dropDown();
    RefreshCOMList();
}

void TCOMCB::changeHandling()
{
    TComboBox_SAVE::changeHandling();
    m_comInUse = currentText().size() > kPlainNameLength;
}
