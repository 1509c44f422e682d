#pragma once
// 24C02-kind serial EEPROM, 256 bytes, address bytes 0xA0 to 0xAE.
//
// The first byte of a write is the word address; the data bytes after it
// go into an 8-byte page buffer whose address rolls over inside the page.
// Nothing reaches the cells until a stop right after a whole byte: then the
// internally timed write cycle runs (5 ms unless set), during which the chip
// ignores the bus and acknowledges nothing, not even its own address. A stop
// inside a byte or a repeated start drops the buffered bytes. Reads send the
// byte at the address counter and advance it once the byte has gone out,
// rolling over from 255 to 0. The cells keep their contents without supply
// and are 0xFF when new.
//
// An image file keeps the cells between runs of a program: read when the
// chip is set up (over what fill= and data= gave), written back whole by
// storeImage(), and locked meanwhile (FILE.lock beside it), so that a
// second program on the same file is refused rather than both writing it.

#include "sim/simchip.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <chrono>
#include <memory>

class QLockFile;

class SimEeprom : public SimChip {
public:
    SimEeprom();
    ~SimEeprom() override;

    static constexpr int kSize = 256;
    static constexpr int kPageSize = 8;

    static constexpr const char *kPartName = "24C02";
    const char *partName() const override { return kPartName; }
    uint8_t firstAddress() const override { return 0xA0; }
    uint8_t lastAddress() const override { return 0xAE; }

    // The cells as they stand (a write cycle under way counts as done).
    QByteArray contents() const;
    uint8_t at(int wordAddress) const { return m_cells[size_t(wordAddress & 0xFF)]; }
    // Puts bytes into the cells from wordAddress on, wrapping at 256.
    void load(int wordAddress, const QByteArray &bytes);
    void fill(uint8_t value) { m_cells.fill(value); }

    // Keeps the cells in the file at path: locks it and, when it exists,
    // loads it from word address 0. The German refusal, empty when taken.
    QString useImageFile(const QString &path);
    bool hasImageFile() const { return !m_imagePath.isEmpty(); }
    // Loads the image file's bytes again over the cells, so that they win
    // over values set after useImageFile(); nothing when none was read.
    void reloadImage();
    // Replaces the image file with the cells, once all of them are written,
    // and lets go of its lock: the program's end. The German reason when
    // the write fails, empty when done or without an image file.
    QString storeImage();

    std::chrono::nanoseconds writeCycle() const { return m_writeCycle; }
    void setWriteCycle(std::chrono::nanoseconds t) { m_writeCycle = t; }
    // Inside a write cycle now (by the bus's clock)?
    bool busy() const;
    // The internal address counter: where the next read starts.
    uint8_t addressCounter() const { return m_counter; }
    // Write cycles started since attaching.
    int writeCycles() const { return m_cycles; }

protected:
    bool onStart(bool read) override;
    bool onWrite(uint8_t byte) override;
    uint8_t onRead() override;
    void onReadDone(bool masterAck) override;
    void onEnd(TransferEnd how) override;
    void onPowerOn() override;

private:
    std::array<uint8_t, kSize> m_cells = filled();
    std::array<uint8_t, kPageSize> m_page{}; // page buffer, by address & 7
    uint8_t m_pageLoaded = 0;        // which page buffer bytes were written (bit mask)
    uint8_t m_pageBase = 0;          // word address of the buffered page
    uint8_t m_counter = 0;           // address counter
    bool m_wordAddressNext = false;  // the next byte written is the word address
    bool m_readByteOut = false;      // a byte from onRead() is on its way
    std::chrono::nanoseconds m_busyUntil{0};
    std::chrono::nanoseconds m_writeCycle = std::chrono::milliseconds(5);
    bool m_everWritten = false;      // m_busyUntil means something
    int m_cycles = 0;
    QString m_imagePath;
    QByteArray m_imageRead; // what the image file held when it was taken
    std::unique_ptr<QLockFile> m_imageLock;

    static std::array<uint8_t, kSize> filled()
    {
        std::array<uint8_t, kSize> a;
        a.fill(0xFF);
        return a;
    }
};
