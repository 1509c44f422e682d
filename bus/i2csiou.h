#pragma once
// The serial I2C bus driver by its given names: I2C bit-banged on the modem
// lines of COM1. Each name is a call on the default bus (bus/i2cbus.h, where
// the contracts stand), so the chip layer and the window's designed line
// sequences read as they were written; a test puts a bus of its own in the
// default's place with UseBus.

#include "bus/i2cbus.h"

inline void Open_COM(int32_t n) { defaultBus().Open_COM(n); }
inline void Close_COM() { defaultBus().Close_COM(); }
inline void Bus_Delay(int32_t f) { defaultBus().Bus_Delay(f); }

inline void SDA_Low() { defaultBus().SDA_Low(); }
inline void SDA_High() { defaultBus().SDA_High(); }
inline void SCL_Low() { defaultBus().SCL_Low(); }
inline void SCL_High() { defaultBus().SCL_High(); }
inline bool Read_SDA() { return defaultBus().Read_SDA(); }
inline bool Read_SCL() { return defaultBus().Read_SCL(); }

inline void I2C_Start(int32_t f) { defaultBus().I2C_Start(f); }
inline void I2C_Stop() { defaultBus().I2C_Stop(); }
inline void Send_One() { defaultBus().Send_One(); }
inline void Send_Zero() { defaultBus().Send_Zero(); }
inline void I2C_WriteByte(uint8_t b) { defaultBus().I2C_WriteByte(b); }
inline bool Read_Bit() { return defaultBus().Read_Bit(); }
inline uint8_t I2C_ReadByte_Ack() { return defaultBus().I2C_ReadByte_Ack(); }
inline uint8_t I2C_ReadByte_NoAck() { return defaultBus().I2C_ReadByte_NoAck(); }
inline bool Check_Cable() { return defaultBus().Check_Cable(); }

// The acknowledge of the last byte the default bus wrote (Ack_Received).
inline bool ackReceived() { return defaultBus().Ack_Received; }
