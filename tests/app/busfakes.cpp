#include "tests/app/busfakes.h"

#include "app/fo_i2c.h"
#include "app/systempage.h"
#include "bus/i2cbus.h"
#include "files/filehandling.h"

#include <QFile>
#include <QTreeWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

FakePortScope::FakePortScope(I2CBus &bus, std::shared_ptr<ModemLines> lines) : m_bus(bus)
{
    auto map = std::make_unique<FakePortMap>(std::move(lines));
    m_map = map.get();
    bus.setPorts(std::move(map));
}

QString systemRows(const TFO_I2C &window)
{
    QTreeWidget *list = window.TS_System->LV_Sys;
    QStringList lines;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        lines << QStringLiteral("%1 | %2 | %3 | %4").arg(item->text(0), item->text(1), item->text(2), item->text(3));
    }
    return lines.join(QLatin1Char('\n'));
}

void resetProgramState()
{
    IO_List.reset();
    IC_List.reset();
}

void writeProgramFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    QFile file(dir.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

FakePortScope::~FakePortScope()
{
    m_bus.setPorts(std::make_unique<FakePortMap>(nullptr));
}

FakeChips::FakeChips(RecordingLines &lines, QSet<int> acknowledging)
    : m_lines(lines), m_acknowledging(std::move(acknowledging))
{
    m_lines.setResponder([this](bool dtr, bool rts) { return answer(dtr, rts); });
}

uint32_t FakeChips::answer(bool dtr, bool rts)
{
    follow();
    if (!m_powered)
        return 0;
    bool sda = dtr;
    if (m_bits == 9 && rts && m_acknowledging.contains(m_byte))
        sda = false;
    return AdapterWiring{}.statusFor(sda, rts);
}

void FakeChips::follow()
{
    const QStringList &log = m_lines.log();
    if (log.size() < m_position)
        m_position = 0; // the log was cleared
    for (; m_position < log.size(); ++m_position) {
        const QString &entry = log[m_position];
        if (entry == QLatin1String("SDA low")) {
            if (m_scl && m_sda) {
                m_events << QStringLiteral("START");
                m_bits = 0;
                m_byte = 0;
            }
            m_sda = false;
        } else if (entry == QLatin1String("SDA high")) {
            if (m_scl && !m_sda) {
                m_events << QStringLiteral("STOP");
                m_bits = -1;
            }
            m_sda = true;
        } else if (entry == QLatin1String("SCL high")) {
            if (!m_scl && m_bits >= 0 && m_bits < 8) {
                m_byte = (m_byte << 1) | (m_sda ? 1 : 0);
                if (++m_bits == 8)
                    m_events << QStringLiteral("BYTE ")
                                    + QString::number(m_byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
            } else if (!m_scl && m_bits == 8) {
                m_bits = 9;
                m_ackSeen = false;
            }
            m_scl = true;
        } else if (entry == QLatin1String("SCL low")) {
            if (m_scl && m_bits == 9) {
                m_bits = 0;
                m_byte = 0;
            }
            m_scl = false;
        } else if (entry.startsWith(QLatin1String("sense ")) && m_bits == 9 && !m_ackSeen) {
            m_ackSeen = true;
            m_events << (entry.contains(QLatin1String("SDA=0")) ? QStringLiteral("ACK")
                                                                 : QStringLiteral("NACK"));
        }
    }
}

QStringList FakeChips::events()
{
    follow();
    return m_events;
}

void FakeChips::clear()
{
    follow();
    m_events.clear();
}

QSet<int> allAddresses()
{
    QSet<int> all;
    for (int a = 0; a <= 255; ++a)
        all.insert(a);
    return all;
}
