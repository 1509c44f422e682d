#include "chips/pcf8591.h"

#include <array>
#include <cmath>

namespace chips::pcf8591 {

OutputCode outputCode(double uout, double uref)
{
    OutputCode out;
    if (uout > uref) {
        out.aboveReference = true;
        return out;
    }
    if (uref == 0) {
        out.fault = uout == 0 ? CodeFault::InvalidOperation : CodeFault::DivisionByZero;
        return out;
    }
    // Scaling by 256 is exact, so dividing first rounds the same as
    // uout x 256 / uref and cannot overflow.
    const double steps = uout / uref * 256.0;
    if (std::isnan(steps)) {
        out.fault = CodeFault::InvalidOperation;
        return out;
    }
    if (uout < 0 || steps < 0) {
        out.fault = CodeFault::OutOfRange;
        return out;
    }
    // Round half to even (the default rounding mode of the FPU).
    const double rounded = std::nearbyint(steps);
    out.code = rounded >= kHighestCode ? kHighestCode : uint8_t(rounded);
    return out;
}

Outcome writeControl(I2CBus &bus, uint8_t address, uint8_t control, uint8_t code)
{
    const std::array<uint8_t, 2> data{control, code};
    return writeTransfer(bus, address, data);
}

Outcome readInputs(I2CBus &bus, uint8_t address)
{
    Outcome read = readTransferFrom(bus, uint8_t(address + 1), kReadBytes);
    if (read.ok())
        read.bytes.erase(read.bytes.begin());
    return read;
}

} // namespace chips::pcf8591
