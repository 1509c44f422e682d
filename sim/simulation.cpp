#include "sim/simulation.h"

namespace {
// Two open-drain lines with nothing attached: each reads what the master
// drives.
class BareLines : public ModemLines {
public:
    void setOutput(ModemOutput line, bool asserted) override
    {
        (line == ModemOutput::Dtr ? m_sda : m_scl) = asserted;
    }
    uint32_t status() override
    {
        return (m_sda ? ModemStatus::Cts : 0) | (m_scl ? ModemStatus::Dcd : 0);
    }

private:
    bool m_sda = true;
    bool m_scl = true;
};
} // namespace

Simulation createSimulation(const QString &descriptionFile)
{
    if (!descriptionFile.isEmpty())
        return {nullptr, QStringLiteral("%1: Busbeschreibungen werden noch nicht unterstützt").arg(descriptionFile)};
    return {std::make_shared<BareLines>(), {}};
}
