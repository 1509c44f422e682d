#pragma once
// The serial I2C bus driver: I2C bit-banged on the modem lines of COM1.
//
// One bus per program, kept in plain module globals. Every line operation is
// exactly one call on the port followed by one Bus_Delay pause; nothing here
// waits on a condition, stretches the clock, retries or reports an error.
// A missing acknowledge is only recorded in Ack_Received.

#include "bus/modemlines.h"

#include <chrono>
#include <cstdint>
#include <memory>

// The open bus port; empty until Open_COM. An empty handle (port never opened,
// or the open failed) makes every line call do nothing and every read see
// both lines low, so the cable test fails.
extern std::shared_ptr<ModemLines> COM_Handle;
// Length factor of the pause; 0 until the first I2C_Start, which sets it.
extern int32_t Delay_Factor;
// The acknowledge of the last byte written; set only by I2C_WriteByte.
extern bool Ack_Received;

// --- Line access ----------------------------------------------------------

// Opens "COMn" for n in 1..2 through the port map and stores the result,
// valid or not. Other n: nothing happens.
void Open_COM(int32_t n);
// Releases the port. The handle is not reset; no line operation follows.
void Close_COM();

// A busy-wait until busDelayTurns(f) turns of busTurnLength() each have
// passed on the monotonic clock: with the factor 10 of every transaction at
// least 1001 x 5.5 ns = 5.5 us, never less. It reads the clock (the vDSO on
// Linux, QueryPerformanceCounter on Windows) but makes no system call, does
// not sleep and does not yield.
void Bus_Delay(int32_t f);
// f*100+1 turns, a count from 0 to f*100; none for a negative factor.
constexpr int32_t busDelayTurns(int32_t f)
{
    return f * 100 < 0 ? 0 : f * 100 + 1;
}

void SDA_Low();   // clear DTR, pause
void SDA_High();  // assert DTR (release SDA), pause
void SCL_Low();   // clear RTS, pause
void SCL_High();  // assert RTS, pause
bool Read_SDA();  // CTS on = SDA high; samples, then pauses
bool Read_SCL();  // DCD on = SCL high; samples, then pauses

// --- Bits and bytes -------------------------------------------------------

// Delay_Factor := f, then the start condition: SDA falls while SCL is high.
// Works from idle and, as a repeated start, from SCL low / SDA low.
// Leaves SCL low, SDA low.
void I2C_Start(int32_t f);
// SDA rises while SCL is high. Leaves SCL high, SDA high (bus idle).
void I2C_Stop();
// One clock with SDA released. Leaves SCL low, SDA high.
void Send_One();
// One clock with SDA pulled low. Leaves SCL low, SDA low.
void Send_Zero();
// Eight bits MSB first, then the ninth clock; Ack_Received := SDA sensed low.
// The byte always goes out whole. Leaves SCL low, SDA low.
void I2C_WriteByte(uint8_t b);
// One clock sampling the released SDA. Leaves SCL low, SDA low.
bool Read_Bit();
// Eight bits MSB first, then the master's acknowledge (a 0 bit).
uint8_t I2C_ReadByte_Ack();
// Eight bits MSB first, then no acknowledge (a 1 bit): the last byte.
uint8_t I2C_ReadByte_NoAck();
// Loop-back test: each line must read low while driven low, then high while
// released. SCL is tested even when SDA failed. Leaves both lines low.
bool Check_Cable();

// --- Pause length and clock ------------------------------------------------

// The time one turn of the pause stands for.
using BusTurnLength = std::chrono::duration<int64_t, std::pico>;
// 5.5 ns: Bus_Delay(10) lasts 5.5 us, so that every SCL phase stays above the
// I2C standard-mode minimums (4.7 us low, 4.0 us high) even when the line
// calls themselves take no time.
inline constexpr BusTurnLength kBusTurnLength{5500};
BusTurnLength busTurnLength();
// Tests set 0: every pause then returns at once without reading the clock.
void setBusTurnLength(BusTurnLength length);
// The minimum time a pause of factor f waits: busDelayTurns(f) turns,
// rounded up to whole nanoseconds.
std::chrono::nanoseconds busDelayLength(int32_t f);

// The clock the pause waits on: nanoseconds since any fixed origin, never
// going backwards. Null (the default) is std::chrono::steady_clock; tests
// hand in a clock of their own to see the pause's bound without real time.
using BusPauseClock = std::chrono::nanoseconds (*)();
void setBusPauseClock(BusPauseClock clock);
