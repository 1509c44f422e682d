#include "bus/i2csiou.h"

#include "bus/buscheck.h"
#include "bus/ports.h"

#include <algorithm>
#include <chrono>
#if defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
#include <immintrin.h>
#endif

std::shared_ptr<ModemLines> COM_Handle;
int32_t Delay_Factor = 0;
bool Ack_Received = false;

namespace {
BusTurnLength g_turnLength = kBusTurnLength;
BusPauseClock g_pauseClock = nullptr;

inline std::chrono::nanoseconds pauseNow()
{
    if (g_pauseClock)
        return g_pauseClock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// Lets a sibling hardware thread on the same core run while this one waits.
inline void spinHint()
{
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
    __builtin_ia32_pause();
#elif (defined(__GNUC__) || defined(__clang__)) && defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#elif defined(_MSC_VER) && (defined(_M_X64) || defined(_M_IX86))
    _mm_pause();
#endif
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

std::chrono::nanoseconds busDelayLength(int32_t f)
{
    return std::chrono::ceil<std::chrono::nanoseconds>(busDelayTurns(f) * g_turnLength);
}

// The pause is bounded by time, not by a count of loop turns: a counting
// loop runs at whatever speed the processor gives it at that moment, and on
// a core shared with another thread, or after a change of clock rate, the
// same count takes half the time it took a moment before, so no calibration
// can promise that a pause is long enough. Waiting for the monotonic clock
// to pass the pause's start plus its length makes every pause at least that
// long, on every machine; being preempted only ever makes it longer, which
// the bus tolerates (every phase has a minimum, none a maximum).
void Bus_Delay(int32_t f)
{
    const std::chrono::nanoseconds length = busDelayLength(f);
    if (length.count() <= 0)
        return;
    const std::chrono::nanoseconds start = pauseNow();
    while (pauseNow() - start < length)
        spinHint();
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
    return cableCheck().ok();
}

BusTurnLength busTurnLength() { return g_turnLength; }
void setBusTurnLength(BusTurnLength length) { g_turnLength = std::max(BusTurnLength::zero(), length); }
void setBusPauseClock(BusPauseClock clock) { g_pauseClock = clock; }
