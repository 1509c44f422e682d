#pragma once
// The simulated adapter: two open-drain bus lines behind the four modem
// lines, with simulated chips on them.
//
// Electrically SDA and SCL are wired-AND: a line is high only while the
// master's output (DTR for SDA, RTS for SCL; asserted = released) and every
// chip release it. CTS reads the SDA level and DCD the SCL level. The bus
// feeds each change of a level to the bus decoder (capture/i2cdecoder.h), the
// one the transfer log reads the master's operations with; its events go to
// the chips' side (chipside.h), which drives the chip side of SDA and calls
// the chips (simchip.h); the chips never see a level. A line call costs a few
// comparisons; chips are called only at byte boundaries, and events are
// recorded as plain values, so the line path neither allocates nor builds
// strings.
//
// Use in a test:
//
//     auto clock = std::make_shared<ManualClock>();
//     auto bus = std::make_shared<SimulatedBus>(clock);
//     SimIoExpander &io = bus->attach<SimIoExpander>(0x40);
//     io.setOutsideDrive(0xFE);                 // P0 pulled low from outside
//     I2CBus i2c(nullptr);
//     i2c.setHandle(bus);                       // the real driver now talks to it
//     ... press a button ...
//     EXPECT_EQ(bus->transcript(), "START\n0x40 W ACK\n0xFF ACK\nSTOP");
//     EXPECT_EQ(bus->chip<SimIoExpander>(0x40)->latch(), 0xFF);
//     bus->clearTranscript();
//     clock->advance(std::chrono::milliseconds(5)); // let an EEPROM write finish
//
// Transcript lines, one per event of a transfer (see capture/busevent.h; stray
// clocks between transfers are not recorded):
//     START                  start condition on an idle bus
//     RESTART                start condition inside a transfer
//     0x90 W ACK             address byte 0x90, write, acknowledged
//     0x91 R NACK            address byte 0x91, read, nobody answered
//     0x40 ACK               data byte written by the master, chip acknowledged
//     READ 0x19 ACK          data byte read by the master, master acknowledged
//     READ 0xFF NACK         ... and the last byte, not acknowledged
//     PARTIAL 101            a byte cut short after three bits by a start/stop
//     STOP                   stop condition
// The ACK/NACK is the level seen on SDA in the ninth clock, so with SDA stuck
// low every address shows ACK.

#include "capture/busevent.h"
#include "capture/i2cdecoder.h"
#include "bus/adapter.h"
#include "port/modemlines.h"
#include "sim/chipside.h"
#include "sim/simchip.h"
#include "support/clock.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>
#include <type_traits>
#include <vector>

// What stands between the port's modem lines and the adapter: how a status
// read follows the bus. A USB serial converter answers its line calls
// through USB, and its driver may answer a status read from a copy.
enum class AdapterKind : uint8_t {
    Direct, // a port on the mainboard: the status live
    Live,   // FTDI, CP210x: the same, every call a control transfer of
            // `latency`
    Cached, // CH340/CH341, PL2303: setting a line takes `latency`; a status
            // read answers at once from a copy the converter refreshes every
            // `lag`, merging the changes in between
    Frozen, // a CH340 that never reports: the status stays as at the open
    Cdc,    // a modem-class converter: CTS always reads on, the other
            // inputs come as late as the Cached kind's
};

// Faults of the adapter or of the chip side, for the cable test and the
// reliability tests. Only one at a time; None is the sound bus.
enum class BusFault : uint8_t {
    None,
    NoAdapter,   // nothing plugged in: CTS and DCD stay off whatever is driven
    NoSupply,    // chip side unpowered: both lines read low; the chips lose
                 // their volatile state and power up afresh when it returns
    SdaStuckLow, // SDA shorted to ground: every address seems acknowledged
    SclStuckLow, // SCL shorted to ground: no chip ever sees a clock
};

class SimulatedBus : public ModemLines, private I2cDecoder::Listener {
public:
    // Without a clock the bus runs on the steady clock.
    explicit SimulatedBus(std::shared_ptr<const Clock> clock = nullptr);
    ~SimulatedBus() override;
    SimulatedBus(const SimulatedBus &) = delete;
    SimulatedBus &operator=(const SimulatedBus &) = delete;

    // --- ModemLines -----------------------------------------------------
    // How the simulated adapter wires the bus to the port; by default as
    // the real one (bus/adapter.h). The outputs start asserted, as the
    // serial driver leaves them on open.
    void setWiring(const AdapterWiring &wiring);
    const AdapterWiring &wiring() const { return m_wiring; }

    void setOutput(ModemOutput line, bool asserted) override;
    uint32_t status() override;
    // The first call that failed once the adapter was unplugged.
    LineFault lineFault() const override { return m_lineFault; }
    // Afterwards the lines are dead: calls do nothing, status() answers 0.
    void close() override;

    // --- Chips ----------------------------------------------------------
    // Creates a chip of type Chip and attaches it at the write address byte
    // (even, inside the part's pin-selectable range, not yet taken); throws
    // std::invalid_argument otherwise. The bus owns it; the reference stays
    // valid until the chip is detached or the bus goes.
    template <class Chip, class... Args>
    Chip &attach(uint8_t address, Args &&...args)
    {
        static_assert(std::is_base_of_v<SimChip, Chip>);
        auto chip = std::make_unique<Chip>(std::forward<Args>(args)...);
        Chip &ref = *chip;
        attachChip(address, std::move(chip));
        return ref;
    }
    SimChip &attachChip(uint8_t address, std::unique_ptr<SimChip> chip);
    // Why attaching would be refused, in German; empty when it would not.
    QString attachRefusal(uint8_t address, const SimChip &chip) const;
    void detach(uint8_t address);

    // The chip attached at this write address byte (present or vanished),
    // or nullptr; the typed form is nullptr also for another part.
    SimChip *chip(uint8_t address) const;
    template <class Chip>
    Chip *chip(uint8_t address) const
    {
        return dynamic_cast<Chip *>(chip(address));
    }
    // Attached write address bytes in ascending order.
    std::vector<uint8_t> addresses() const;
    // Writes back the image files of the EEPROMs that keep one (image=FILE),
    // as a program does when it ends. The German reason for each that failed.
    QStringList storeImages();

    // A vanished chip answers nothing and lets go of SDA at once, like a
    // part that lost its supply; made present again it powers up afresh.
    void setChipPresent(uint8_t address, bool present);
    bool chipPresent(uint8_t address) const;
    // Arms the vanishing in mid-transfer: the chip vanishes once it has
    // taken part in this many more bytes (its address bytes counted; the
    // last of them still goes through whole). 0 disarms.
    void vanishAfter(uint8_t address, int bytes);

    // --- Faults ---------------------------------------------------------
    void setFault(BusFault fault);
    BusFault fault() const { return m_fault; }

    // --- Unplugging ------------------------------------------------------
    // Pulls the adapter out just before the calls-th line call from now on
    // (setOutput and status alike): that call and every one after it fails
    // with EIO, named as a serial port names it (TIOCMBIS, TIOCMBIC,
    // TIOCMGET), does nothing and takes no time; status() answers 0. Nothing
    // heals it, a re-open of the port neither, since the port map hands the
    // same lines again. 0 disarms an unplug that has not yet happened.
    void unplugAfter(int calls);
    bool unplugged() const { return bool(m_lineFault); }

    // --- Latency --------------------------------------------------------
    // The time each line call takes, spent on the bus's clock: 0 for a port
    // on the mainboard, some 0.1 to 1 ms for a USB serial converter, whose
    // every modem-line call is a control transfer. On the kinds that answer
    // a status read from a copy only setOutput spends it.
    void setLatency(std::chrono::nanoseconds latency);
    std::chrono::nanoseconds latency() const { return m_latency; }

    // --- The converter -------------------------------------------------
    // Direct by default. The lag of Cached and Cdc is timed on the steady
    // clock, whatever clock the bus runs on, so that whoever waits for a
    // level waits as long as on a real converter.
    void setAdapter(AdapterKind kind);
    AdapterKind adapter() const { return m_adapter; }
    // How late the copy of the status follows the bus: it is refreshed every
    // lag (1 ms by default), showing the levels of that moment.
    void setLag(std::chrono::nanoseconds lag);
    std::chrono::nanoseconds lag() const { return m_lag; }
    // The driver the port of this adapter names (ftdi_sio, ch341-uart, ...);
    // empty for a port that shows none, such as one on the mainboard.
    void setDriverName(const QString &name) { m_driverName = name; }
    QString driverName() const override { return m_driverName; }

    // --- Levels, for tests ---------------------------------------------
    bool sdaLevel() const { return m_sda; }
    bool sclLevel() const { return m_scl; }
    bool masterSda() const { return m_dtr; } // SDA released (by default DTR asserted)
    bool masterScl() const { return m_rts; } // SCL released (by default RTS asserted)

    // --- Transcript -----------------------------------------------------
    const std::vector<BusEvent> &rawEvents() const { return m_events; }
    QStringList events() const;           // one text line per event
    QString transcript() const;           // the same joined with '\n'
    void clearTranscript();
    // Recording is on for a new bus. Off, neither the transcript nor the
    // chips' received bytes grow (the program's long runs).
    void setRecording(bool on);
    bool recording() const { return m_recording; }

    const Clock &clock() const { return *m_clock; }

private:
    struct Slot {
        std::unique_ptr<SimChip> chip;
        bool present = true;
        int vanishCountdown = 0; // bytes left before vanishing; 0 = not armed
    };

    void busEvent(const BusEvent &event) override;
    void clockFell(const I2cDecoder::NextClock &next) override;
    bool pulled(const char *call);
    uint32_t inputs() const;
    void followInputs(bool lineCall = false);
    bool computeLevels(bool chipPull);
    void settle(std::chrono::nanoseconds time);
    // The time of a line call, for the events it makes; read only while
    // recording, since nothing else sees an event's time.
    std::chrono::nanoseconds eventTime() const;
    void powerUpChips();
    Slot *slot(uint8_t address);
    const Slot *slot(uint8_t address) const;
    // The address bytes a chip at this address answers at, its own first.
    static std::vector<uint8_t> answeredAt(uint8_t address, const SimChip &chip);
    // Routes every address the chip in the slot at `address` answers at to
    // `chip` (null: to nobody, and the chips' side lets go of it).
    void route(uint8_t address, SimChip *chip);

    static constexpr uint8_t kNoOwner = 0xFF;

    std::shared_ptr<const Clock> m_clock;
    std::array<Slot, 128> m_slots; // by address byte / 2
    ChipSide::Route m_route;       // present chips only: the fast path
    std::array<uint8_t, 128> m_owner; // by address byte / 2: the address of the slot whose chip answers there
    ChipSide m_chipSide{m_route};
    I2cDecoder m_decoder{*this};
    std::vector<BusEvent> m_events;
    BusFault m_fault = BusFault::None;
    std::chrono::nanoseconds m_latency{0};
    AdapterKind m_adapter = AdapterKind::Direct;
    std::chrono::nanoseconds m_lag{std::chrono::milliseconds(1)};
    QString m_driverName;
    // The status word a read answers on the kinds that answer from a copy,
    // and when (steady clock) the copy is refreshed next; taken at the first
    // line call, the open.
    bool m_copyTaken = false;
    uint32_t m_copy = 0;
    std::chrono::nanoseconds m_copyStart{0};
    std::chrono::nanoseconds m_nextRefresh{0};
    bool m_unplugArmed = false;
    int m_callsBeforeUnplug = 0; // line calls that still work while armed
    LineFault m_lineFault;
    bool m_recording = true;
    bool m_closed = false;
    AdapterWiring m_wiring;
    bool m_dtr = true; // SDA and SCL released by the master: the outputs as the serial driver leaves them on open
    bool m_rts = true;
    bool m_sda = true; // the bus levels now (what CTS and DCD report)
    bool m_scl = true;
};
