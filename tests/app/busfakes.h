#pragma once
// Fakes for the window's tests: a port map that hands out one given port
// (or none), and chips that acknowledge chosen address bytes, played on a
// RecordingLines port by following the master's line operations.

#include "port/ports.h"
#include "tests/common/programbus.h"
#include "tests/common/recordinglines.h"

#include <QByteArray>
#include <QSet>
#include <QStringList>
#include <memory>
#include <ostream>

class QTemporaryDir;
class TFO_I2C;

// The System page's list, a row a line: "1 | PCF8574 IO-Erweiterung | 64 | 40".
QString systemRows(const TFO_I2C &window);

// After a window ran: the two lists are released.
void resetProgramState();
// Writes a file into a test's program folder.
void writeProgramFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content);

// Readable texts in test failures.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
inline void PrintTo(const QStringList &texts, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i)
        *os << (i ? ", \"" : "\"") << texts[i].toStdString() << '"';
    *os << '}';
}

// The cable test on lines that read off whatever is driven, and nothing after.
inline const QString kFailedCableTest = QStringLiteral("SDA low\n"
                                                "sense SDA=0 SCL=0\n"
                                                "SDA high\n"
                                                "sense SDA=0 SCL=0\n"
                                                "SCL low\n"
                                                "sense SDA=0 SCL=0\n"
                                                "SCL high\n"
                                                "sense SDA=0 SCL=0\n"
                                                "SDA low\n"
                                                "SCL low");

// COM1 is the given lines, or absent when there are none; no other port
// exists. Counts the opens.
class FakePortMap : public PortMap {
public:
    explicit FakePortMap(std::shared_ptr<ModemLines> lines) : m_lines(std::move(lines)) {}
    bool exists(int n) const override { return n == 1 && m_lines; }
    std::shared_ptr<ModemLines> open(int n) override
    {
        ++opens;
        return n == 1 ? m_lines : nullptr;
    }
    int opens = 0;

private:
    std::shared_ptr<ModemLines> m_lines;
};

// Puts a FakePortMap behind bus for its scope; afterwards no port can be
// opened, so no test ever reaches a real serial port. bus outlives it.
class FakePortScope {
public:
    FakePortScope(I2CBus &bus, std::shared_ptr<ModemLines> lines);
    ~FakePortScope();
    FakePortMap &map() { return *m_map; }

private:
    I2CBus &m_bus;
    FakePortMap *m_map;
};

// The bus behind a RecordingLines port: the lines read back what the master
// drives (a working cable with pull-ups), and during the ninth clock after
// an address byte in `acknowledging` the chip pulls SDA low. Also decodes
// the traffic into events: "START", "BYTE 40", "ACK", "NACK", "STOP".
class FakeChips {
public:
    explicit FakeChips(RecordingLines &lines, QSet<int> acknowledging = {});

    void setAcknowledging(QSet<int> addresses) { m_acknowledging = std::move(addresses); }
    // Without supply (or without adapter) every input reads off.
    void setPowered(bool powered) { m_powered = powered; }

    // Decoded events since the last clear.
    QStringList events();
    void clear();

private:
    uint32_t answer(bool dtr, bool rts);
    void follow();

    RecordingLines &m_lines;
    QSet<int> m_acknowledging;
    bool m_powered = true;
    qsizetype m_position = 0; // log entries already followed
    bool m_sda = false;       // as the master drives them
    bool m_scl = false;
    int m_bits = -1;          // bits of the byte so far; -1 outside a transfer, 9 in the ack clock
    int m_byte = 0;
    bool m_ackSeen = false;
    QStringList m_events;
};

// Every address byte 0..255.
QSet<int> allAddresses();
