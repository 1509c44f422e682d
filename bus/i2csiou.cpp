#include "bus/i2csiou.h"

#include "bus/ports.h"

#include <algorithm>
#include <chrono>

std::shared_ptr<ModemLines> COM_Handle;
int32_t Delay_Factor = 0;
bool Ack_Received = false;

namespace {
int g_spinsPerTurn = 0;

inline void busTurn()
{
    for (int i = 0; i < g_spinsPerTurn; ++i) {
#if defined(__GNUC__) || defined(__clang__)
        asm volatile("" ::: "memory");
#else
        static volatile int sink;
        sink = i;
#endif
    }
}

// One line operation: one call on the port, then the pause.
inline void drive(const BusLineWiring &wiring, bool released)
{
    if (ModemLines *lines = COM_Handle.get())
        lines->setOutput(wiring.output, released);
    Bus_Delay(Delay_Factor);
}

inline bool sense(const BusLineWiring &wiring)
{
    const uint32_t status = COM_Handle ? COM_Handle->status() : 0;
    Bus_Delay(Delay_Factor);
    return (status & wiring.senseBit) == wiring.senseBit;
}

uint8_t readByte(bool acknowledge)
{
    uint8_t value = 0;
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        if (Read_Bit())
            value += mask;
    }
    if (acknowledge)
        Send_Zero();
    else
        Send_One();
    return value;
}
} // namespace

void Open_COM(int32_t n)
{
    if (n < 1 || n > 2)
        return;
    COM_Handle = portMap().open(n);
}

void Close_COM()
{
    if (COM_Handle)
        COM_Handle->close();
}

void Bus_Delay(int32_t f)
{
    const int32_t turns = busDelayTurns(f);
    for (int32_t turn = 0; turn < turns; ++turn)
        busTurn();
}

void SDA_Low() { drive(kSdaWiring, false); }
void SDA_High() { drive(kSdaWiring, true); }
void SCL_Low() { drive(kSclWiring, false); }
void SCL_High() { drive(kSclWiring, true); }
bool Read_SDA() { return sense(kSdaWiring); }
bool Read_SCL() { return sense(kSclWiring); }

void I2C_Start(int32_t f)
{
    Delay_Factor = f;
    SCL_Low();
    SDA_High();
    SCL_High();
    SDA_Low();
    SCL_Low();
}

void I2C_Stop()
{
    SCL_Low();
    SDA_Low();
    SCL_High();
    SDA_High();
}

void Send_One()
{
    SCL_Low();
    SDA_High();
    SCL_High();
    SCL_Low();
}

void Send_Zero()
{
    SCL_Low();
    SDA_Low();
    SCL_High();
    SCL_Low();
}

void I2C_WriteByte(uint8_t b)
{
    for (uint8_t mask = 0x80; mask != 0; mask >>= 1) {
        if ((b & mask) == mask)
            Send_One();
        else
            Send_Zero();
    }
    SDA_High();
    SCL_High();
    const bool sdaHigh = Read_SDA();
    SCL_Low();
    SDA_Low();
    Ack_Received = !sdaHigh;
}

bool Read_Bit()
{
    SCL_Low();
    SDA_High();
    SCL_High();
    const bool sample = Read_SDA();
    SCL_Low();
    SDA_Low();
    return sample;
}

uint8_t I2C_ReadByte_Ack() { return readByte(true); }
uint8_t I2C_ReadByte_NoAck() { return readByte(false); }

bool Check_Cable()
{
    bool sdaOk = false;
    bool sclOk = false;
    SDA_Low();
    if (!Read_SDA()) {
        SDA_High();
        sdaOk = Read_SDA();
    }
    SCL_Low();
    if (!Read_SCL()) {
        SCL_High();
        sclOk = Read_SCL();
    }
    SDA_Low();
    SCL_Low();
    return sdaOk && sclOk;
}

int busDelaySpins() { return g_spinsPerTurn; }
void setBusDelaySpins(int spins) { g_spinsPerTurn = std::max(0, spins); }

void calibrateBusDelay()
{
    using Clock = std::chrono::steady_clock;
    constexpr double kTargetNs = 5500.0; // the middle of 5..6 us
    constexpr int kRepeats = 200;

    // The shortest of several runs: the others were interrupted.
    auto pauseNs = [](int spins) {
        setBusDelaySpins(spins);
        double best = 1e300;
        for (int run = 0; run < 7; ++run) {
            const auto begin = Clock::now();
            for (int r = 0; r < kRepeats; ++r)
                Bus_Delay(10);
            const auto end = Clock::now();
            best = std::min(best,
                            std::chrono::duration<double, std::nano>(end - begin).count() / kRepeats);
        }
        return best;
    };

    // The pause grows linearly with the spins: time = base + spins * slope.
    const double base = pauseNs(0);
    const double atProbe = pauseNs(64);
    const double slope = std::max((atProbe - base) / 64.0, 1e-3);
    int spins = std::max(0, int((kTargetNs - base) / slope + 0.5));
    // One correction step each way absorbs what the linear model missed.
    for (int step = 0; step < 4; ++step) {
        const double ns = pauseNs(spins);
        if (ns < 5050.0)
            spins += std::max(1, int((kTargetNs - ns) / slope + 0.5));
        else if (ns > 5950.0 && spins > 0)
            spins -= std::max(1, int((ns - kTargetNs) / slope + 0.5));
        else
            break;
        spins = std::max(0, spins);
    }
    setBusDelaySpins(spins);
}
