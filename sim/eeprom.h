#pragma once
// A serial EEPROM of the 24C family (chips/eepromtypes.h), by default the
// 24C02: 256 bytes at one of the address bytes 0xA0 to 0xAE.
//
// The first byte or two of a write are the word address; the address bits
// beyond it come from the address byte the chip was addressed with, so a
// 24C16 answers at all eight of 0xA0 to 0xAE and a 24LC1025 at its base and
// base + 8. The data bytes after the word address go into a page buffer
// whose address rolls over inside the page. Nothing reaches the cells until
// a stop right after a whole byte: then the internally timed write cycle runs
// (the type's longest unless set), during which the chip ignores the bus and
// acknowledges nothing at any of its addresses. A stop inside a byte or a
// repeated start drops the buffered bytes. Reads send the byte at the address
// counter and advance it once the byte has gone out, rolling over at the end
// of the chip (of the 64 KiB block for the 24LC1025). The cells keep their
// contents without supply and are 0xFF when new.
//
// An image file keeps the cells between runs of a program: read when the
// chip is set up (over what fill= and data= gave), written back whole by
// storeImage(), and locked meanwhile (FILE.lock beside it), so that a
// second program on the same file is refused rather than both writing it.

#include "chips/eepromtypes.h"
#include "sim/simchip.h"

#include <QByteArray>
#include <QString>
#include <chrono>
#include <memory>
#include <vector>

class QLockFile;

class SimEeprom : public SimChip {
public:
    explicit SimEeprom(const chips::EepromType &type = chips::kDefaultEepromType);
    ~SimEeprom() override;

    const chips::EepromType &type() const { return m_type; }
    int size() const { return m_type.size; }

    const char *partName() const override { return m_type.name; }
    uint8_t firstAddress() const override { return 0xA0; }
    uint8_t lastAddress() const override { return uint8_t(0xA0 | m_type.pinBits); }
    uint8_t addressStep() const override;
    uint8_t alsoAnswersAt() const override { return m_type.highBits(); }

    // The cells as they stand (a write cycle under way counts as done).
    QByteArray contents() const;
    uint8_t at(int address) const { return m_cells[size_t(address & (size() - 1))]; }
    // Puts bytes into the cells from address on, wrapping at the end.
    void load(int address, const QByteArray &bytes);
    void fill(uint8_t value);

    // Keeps the cells in the file at path: locks it and, when it exists,
    // loads it from address 0. The German refusal, empty when taken.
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
    int addressCounter() const { return m_counter; }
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
    const chips::EepromType &m_type;
    std::vector<uint8_t> m_cells;    // by chip address
    std::vector<uint8_t> m_page;     // page buffer, by address within the page
    std::vector<bool> m_pageLoaded;  // which page buffer bytes were written
    bool m_anyLoaded = false;        // some were
    int m_pageBase = 0;              // chip address of the buffered page
    int m_counter = 0;               // address counter
    int m_wordAddressBytesLeft = 0;  // word address bytes still to come in this write
    int m_wordAddress = 0;           // the word address so far, block bits included
    bool m_readByteOut = false;      // a byte from onRead() is on its way
    std::chrono::nanoseconds m_busyUntil{0};
    std::chrono::nanoseconds m_writeCycle;
    bool m_everWritten = false;      // m_busyUntil means something
    int m_cycles = 0;
    QString m_imagePath;
    QByteArray m_imageRead; // what the image file held when it was taken
    std::unique_ptr<QLockFile> m_imageLock;
};
