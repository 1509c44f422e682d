// 24C02-kind EEPROM: word address, page buffer with in-page roll-over, write
// cycle started by a clean stop, no acknowledge at all while it runs.

#include "sim/eeprom.h"

#include "files/filereader.h"
#include "files/filewriter.h"

#include <QLockFile>

SimEeprom::SimEeprom() = default;
SimEeprom::~SimEeprom() = default;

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
    const std::optional<QByteArray> bytes = readRegularFile(path, kSize, &why);
    if (why == ReadRefusal::TooLarge)
        return QStringLiteral("Abbild %1 ist größer als %2 Bytes").arg(path).arg(kSize);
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
