// 24C-family EEPROM: word address with block bits from the address byte,
// page buffer with in-page roll-over, write cycle started by a clean stop,
// no acknowledge at all while it runs.

#include "sim/eeprom.h"

#include "files/filereader.h"
#include "files/filewriter.h"

#include <QLockFile>

SimEeprom::SimEeprom(const chips::EepromType &type)
    : m_type(type), m_cells(size_t(type.size), 0xFF), m_page(size_t(type.page)),
      m_pageLoaded(size_t(type.page), false), m_writeCycle(std::chrono::milliseconds(type.writeCycleMs))
{
}

SimEeprom::~SimEeprom() = default;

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

QString SimEeprom::useImageFile(const QString &path)
{
    auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
    lock->setStaleLockTime(0); // held as long as the program runs, however long
    if (!lock->tryLock(0)) {
        qint64 pid = 0;
        QString host;
        QString application;
        if (lock->error() == QLockFile::LockFailedError && lock->getLockInfo(&pid, &host, &application))
            return QStringLiteral("Abbild %1 ist gesperrt: ein anderes Programm (PID %2) benutzt es").arg(path).arg(pid);
        return QStringLiteral("Abbild %1 kann nicht gesperrt werden (%2.lock)").arg(path, path);
    }
    ReadRefusal why = ReadRefusal::None;
    const std::optional<QByteArray> bytes = readRegularFile(path, size(), &why);
    if (why == ReadRefusal::TooLarge)
        return QStringLiteral("Abbild %1 ist größer als %2 Bytes").arg(path).arg(size());
    if (!bytes && why != ReadRefusal::Missing)
        return QStringLiteral("Abbild %1 kann nicht gelesen werden").arg(path);
    m_imageRead = bytes.value_or(QByteArray());
    m_imagePath = path;
    reloadImage();
    m_imageLock = std::move(lock);
    return QString();
}

void SimEeprom::reloadImage()
{
    load(0, m_imageRead);
}

QString SimEeprom::storeImage()
{
    if (m_imagePath.isEmpty())
        return QString();
    const QString problem = FileWriter::writeFile(m_imagePath, contents(), FileWriter::Dash::File, true);
    m_imagePath.clear();
    m_imageLock.reset();
    return problem;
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
