// One main for every test binary: a QApplication on the offscreen platform,
// so widget tests get real widgets without a display.

#include "bus/i2csiou.h"
#include "bus/ports.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {
// No port at all, until a test puts the map it needs in place: nothing a
// test builds (the port chooser counts and probes ports at its creation)
// reaches one of this machine's serial ports by accident.
class NoPorts : public PortMap {
public:
    bool exists(int) const override { return false; }
    std::shared_ptr<ModemLines> open(int) override { return nullptr; }
};
} // namespace

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The bus pauses wait on the clock; tests need their order, not their
    // length, and no test waits on real time.
    setBusTurnLength(BusTurnLength::zero());
    setPortMap(std::make_unique<NoPorts>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
