// 24C02-kind EEPROM: word address, page buffer with in-page roll-over, write
// cycle started by a clean stop, no acknowledge at all while it runs.

#include "sim/eeprom.h"

QByteArray SimEeprom::contents() const
{
    return QByteArray(reinterpret_cast<const char *>(m_cells.data()), kSize);
}

void SimEeprom::load(int wordAddress, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_cells[size_t((wordAddress + i) & 0xFF)] = uint8_t(bytes[i]);
}

bool SimEeprom::busy() const
{
    return m_everWritten && clock().now() < m_busyUntil;
}

bool SimEeprom::onStart(bool read)
{
    if (busy())
        return false;
    m_wordAddressNext = !read;
    m_pageLoaded = 0;
    return true;
}

bool SimEeprom::onWrite(uint8_t byte)
{
    if (m_wordAddressNext) {
        m_wordAddressNext = false;
        m_counter = byte;
        return true;
    }
    if (m_pageLoaded == 0)
        m_pageBase = uint8_t(m_counter & ~(kPageSize - 1));
    const int slot = m_counter & (kPageSize - 1);
    m_page[size_t(slot)] = byte;
    m_pageLoaded |= uint8_t(1u << slot);
    m_counter = uint8_t(m_pageBase | ((slot + 1) & (kPageSize - 1)));
    return true;
}

uint8_t SimEeprom::onRead()
{
    m_readByteOut = true;
    return m_cells[m_counter];
}

void SimEeprom::onReadDone(bool)
{
    if (m_readByteOut)
        ++m_counter;
    m_readByteOut = false;
}

void SimEeprom::onEnd(TransferEnd how)
{
    m_readByteOut = false;
    m_wordAddressNext = false;
    if (m_pageLoaded != 0 && how == TransferEnd::Stop) {
        for (int i = 0; i < kPageSize; ++i) {
            if (m_pageLoaded & (1u << i))
                m_cells[size_t(m_pageBase | i)] = m_page[size_t(i)];
        }
        m_busyUntil = clock().now() + m_writeCycle;
        m_everWritten = true;
        ++m_cycles;
    }
    m_pageLoaded = 0;
}

void SimEeprom::onPowerOn()
{
    m_pageLoaded = 0;
    m_counter = 0;
    m_wordAddressNext = false;
    m_readByteOut = false;
    m_everWritten = false;
}
