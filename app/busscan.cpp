#include "app/busscan.h"

#include "bus/i2csiou.h"
#include "support/conversions.h"

int scanRouteOf(int32_t address)
{
    for (size_t i = 0; i < kScanRoutes.size(); ++i) {
        if (kScanRoutes[i].first <= address && address <= kScanRoutes[i].last)
            return int(i);
    }
    return -1;
}

ScanOutcome scanOutcome(const BusScanResult &result)
{
    if (!result.cableOk)
        return ScanOutcome::CableFailed;
    if (result.rows.isEmpty())
        return ScanOutcome::NoSlave;
    if (result.rows.size() == 128)
        return ScanOutcome::AllAnswered;
    return ScanOutcome::Found;
}

BusScanResult Scan_Bus(const QList<TICDef> *definitions, const ProgressReport &progress)
{
    BusScanResult result;
    result.cableOk = Check_Cable();
    if (!result.cableOk)
        return result;

    const QList<TICDef> none;
    const QList<TICDef> &defs = definitions ? *definitions : none;
    ProgressSteps probes(progress, 256);
    for (int a = 0; a <= 255; ++a) {
        I2C_Start(10);
        I2C_WriteByte(uint8_t(a));
        if (Ack_Received && a % 2 == 0) {
            ScanRow row{int(result.rows.size()) + 1, QString(), uint8_t(a)};
            bool named = false;
            for (const TICDef &d : defs) {
                if (d.AdrMin <= a && a <= d.AdrMax) {
                    const int route = scanRouteOf(a);
                    if (route >= 0)
                        result.selectorEntries[size_t(route)] << ByteToHex(uint8_t(a));
                    // Later definitions that hold the address too are routed
                    // as well but their names stay out of sight.
                    if (!named)
                        row.slave = d.Name;
                    named = true;
                }
            }
            if (!named)
                row.slave = defs.isEmpty() ? kUnknownChipName : defs.last().Name;
            result.rows << row;
        } else if (Ack_Received) {
            // A chip that answers its read address starts sending at once;
            // if its first bit is 0 it would hold SDA through the stop and
            // garble the probes after it. One byte without acknowledge tells
            // it the read is over, as every master-receiver must.
            I2C_ReadByte_NoAck();
        }
        I2C_Stop();
        probes.done(a + 1);
    }
    return result;
}
