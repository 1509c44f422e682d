// 24C-family EEPROM: word address with block bits from the address byte,
// page buffer with in-page roll-over, write cycle started by a clean stop,
// no acknowledge at all while it runs.

#include "sim/eeprom.h"

SimEeprom::SimEeprom(const chips::EepromType &type)
    : m_type(type), m_cells(size_t(type.size), 0xFF), m_page(size_t(type.page)),
      m_pageLoaded(size_t(type.page), false), m_writeCycle(std::chrono::milliseconds(type.writeCycleMs))
{
}

uint8_t SimEeprom::addressStep() const
{
    // The lowest address bit the pins set; a chip without any sits at 0xA0 only.
    return m_type.pinBits == 0 ? 2 : uint8_t(m_type.pinBits & -m_type.pinBits);
}

QByteArray SimEeprom::contents() const
{
    return QByteArray(reinterpret_cast<const char *>(m_cells.data()), size());
}

void SimEeprom::load(int address, const QByteArray &bytes)
{
    for (qsizetype i = 0; i < bytes.size(); ++i)
        m_cells[size_t((address + i) & (size() - 1))] = uint8_t(bytes[i]);
}

void SimEeprom::fill(uint8_t value)
{
    std::fill(m_cells.begin(), m_cells.end(), value);
}

bool SimEeprom::busy() const
{
    return m_everWritten && clock().now() < m_busyUntil;
}

bool SimEeprom::onStart(bool read)
{
    if (busy())
        return false;
    m_wordAddressBytesLeft = read ? 0 : m_type.wordAddressBytes;
    m_anyLoaded = false;
    std::fill(m_pageLoaded.begin(), m_pageLoaded.end(), false);
    // The block bits of the address byte are the high bits of the word
    // address that follows.
    m_wordAddress = ((addressedBy() & m_type.highBits()) >> m_type.highBitsAt) * m_type.wordAddressSpan();
    return true;
}

bool SimEeprom::onWrite(uint8_t byte)
{
    if (m_wordAddressBytesLeft > 0) {
        m_wordAddress |= byte << (8 * --m_wordAddressBytesLeft);
        if (m_wordAddressBytesLeft == 0)
            m_counter = m_wordAddress & (size() - 1);
        return true;
    }
    const int page = m_type.page;
    if (!m_anyLoaded)
        m_pageBase = m_counter - m_counter % page;
    const int slot = m_counter % page;
    m_page[size_t(slot)] = byte;
    m_pageLoaded[size_t(slot)] = true;
    m_anyLoaded = true;
    m_counter = m_pageBase + (slot + 1) % page;
    return true;
}

uint8_t SimEeprom::onRead()
{
    m_readByteOut = true;
    return m_cells[size_t(m_counter)];
}

void SimEeprom::onReadDone(bool)
{
    if (m_readByteOut) {
        const int block = m_type.rolloverBlock;
        m_counter = m_counter - m_counter % block + (m_counter + 1) % block;
    }
    m_readByteOut = false;
}

void SimEeprom::onEnd(TransferEnd how)
{
    m_readByteOut = false;
    m_wordAddressBytesLeft = 0;
    if (m_anyLoaded && how == TransferEnd::Stop) {
        for (int i = 0; i < m_type.page; ++i) {
            if (m_pageLoaded[size_t(i)])
                m_cells[size_t(m_pageBase + i)] = m_page[size_t(i)];
        }
        m_busyUntil = clock().now() + m_writeCycle;
        m_everWritten = true;
        ++m_cycles;
    }
    m_anyLoaded = false;
}

void SimEeprom::onPowerOn()
{
    m_anyLoaded = false;
    m_counter = 0;
    m_wordAddressBytesLeft = 0;
    m_readByteOut = false;
    m_everWritten = false;
}
