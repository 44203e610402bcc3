#pragma once
// The programmer-box simulator: a test peer that stands in for one programmer box on a
// pseudo-terminal. It is not part of either program and shares no code with link/: its SLIP,
// check word and frame cutting are its own, so a mistake on one side cannot hide in the other.
//
// Use:
//   quenby::boxsim::TBoxSim box;                 // opens a pty and starts answering at once
//   box.LinkAs(devDir, "COM1");                  // <devDir>/COM1 -> the pty slave
//   ... host opens COM1 (QUENBY_DEV_DIR=devDir), sends the link check, commands ...
//   EXPECT_EQ(box.Commands()[1], (TCommand{0x93, 5}));
//
// Threads: the box runs on a thread of its own (poll on the pty master and a wake-up eventfd),
// so it answers while the test's UI thread waits in its event loop. Every public member is
// thread-safe. The destructor stops and joins the thread and closes the pty.
//
// The pty: the slave is set raw (cfmakeraw) as soon as it exists, and the box keeps a slave
// descriptor of its own for its whole life. Facts behind that (checked on Linux 6.x):
// - Without any open slave descriptor the master polls POLLHUP at once, before the host opens the
//   port and again after each close, so a box without one would spin or see a hang-up; holding
//   the slave keeps the master quiet while the host opens and closes the port at will.
// - Bytes the box writes while the host has the port closed stay queued in the slave's input and
//   reach the next open unless the host flushes on open.
// - The host's TIOCEXCL outlives its close while the box still holds the slave, so a second open
//   of the same port by a non-root process fails with EBUSY (root is exempt; the host's own open
//   refuses such a line even then). A host that closes without clearing the mode (killed) leaves
//   it set: a test that reopens such a port calls ClearExclusive() first.
// - Terminal settings the host applies stay after it closes the port.
// - HangUp() closes the master (and the box's slave): the host's descriptor then polls
//   POLLIN|POLLERR|POLLHUP and read() gives 0.
//
// What the box answers (replies echo bytes 0..5 of the command; a status reply is
// cmd p p f s t 02 00 status 00 + check word; a data reply carries its data from byte 8 with a
// data length word of 3 or more; the success status is TBoxConfig::successStatus):
// - link check (C0 A3 A5 35 C0): the identification reply, see MakeIdentReply in BoxWire.h.
// - 0x53 project block: unmasks it with the parameter and projectMask into TArea::ProjectBlock;
//   "VRTK" and both check-word pairs must hold, else status 0x20.
// - 0x55 image block: 4096 bytes into TArea::StoredImage at parameter x 1024 (a parameter equal
//   to the block total, the CCx configuration block, lands just behind the image).
// - 0x5A NVM / option block: 4096 bytes into TArea::StoredOption.
// - 0x93 op 5 blank check: 0x13 when the chip is protected, 0x15 when flash bytes
//   0..KBx1024-1 (KB = settings bytes 10-11) are not all 0xFF, else success.
// - 0x93 op 3 erase: flash, option area and NVM to 0xFF, protection off, success.
// - 0x93 op 0x55 verify: success (an injected 0x34 answers the data reply
//   34 00 crc-lo crc-hi sum-lo sum-hi over the chip's flash range).
// - 0x93 op 0x53: settings only: success; settings + 4096 bytes: the page into TArea::Option 0.
// - 0x93 op 0x35 chip ID: data reply of the 32 bytes of TArea::ChipId.
// - 0x93 op 0x33 chip information: data reply of 4096 bytes: factory bytes (byte i = low byte of
//   i xor i/256) with the option area placed where the host takes it back: family '#' series
//   0x60/0x64: Option 0..4095 at 0; '#' 0x90: Option 0..511 at 0 and 512..2047 at 2048; other
//   '#': Option 0..511 at 0; '$' 0x40: Option 0..1023 at 1024 and 4096..5119 at 3072; '$' 0x34
//   or below 0x20: Option 0..2047 at 1024; other '$': Option 0..1023 at 256.
// - 0x93 op 0x25 read address (start: settings 32-35, length: 36-37, at most 4096): data reply
//   of the bytes at that address (see Address mapping); a length below 3 answers success.
// - 0x95 program block: the 4096 bytes after the settings into TArea::Flash at parameter x 1024.
// - 0x96 NVM write: the 2048 bytes after the settings into TArea::Nvm 0.
// - 0x99 UICR write: 2048 bytes into TArea::Option 0, or 16 bytes into Option 0x800.
// - 0x9B read flash block: data reply of 4096 bytes of TArea::Flash at parameter x 1024.
// - 0x9C read NVM: data reply of TArea::Nvm 0..1023.
// - 0xB7 firmware block: checks the block number, byte 5 = 0x0F, 2048 data bytes and the fourth
//   byte of every group (= k1), unscrambles with fwKeys into TArea::Firmware; else status 0x20.
// - 0xDA data write: checks 'PID' and the lengths, writes the data at its address, answers, then
//   always reports the job: 0xFD 0x40 (0, 100), 0xFB 'H' with the data when dataInfoOnWrite,
//   0xFD 0xF0 aux 6 with the check word and byte sum of the data (aux = the status when an
//   error status was injected).
// - 0x8A / 0x86 restarts: no reply. A 0x8A after the blocks of an upgrade switches
//   firmwareVersion to upgradeVersion (when set): every block below the announced total minus
//   one must have come (the host announces one block more than it sends when the end address
//   is a whole number of blocks). With statusPackets, 0x86 sends 0xFD 0xF0 aux 6
//   with the check word and byte sum of the flash range.
// - A wrong check word: status 0x23. A data length word that disagrees with the packet length:
//   0x2A. An unknown command or op: 0x25. Out-of-range blocks: 0x2C. Packets shorter than 10
//   bytes (other than the link check) are recorded and not answered.
// With statusPackets the box also sends, before the reply: 0xFD 0x20 (blank check), 0x30
// (erase), 0x40 (program block; Word1 = the KB index, Word2 = KB), 0x50 (0x99, 0x96 and the
// 0x93 op 0x53 writes; 0, 100), 0x70 (verify); and after an injected error status 0xFD 0xF0
// with aux = that status. The host's gauge follows these packets, so they are off by default.
//
// Address mapping (read address and data write): 0x10001000..0x10002FFF is TArea::Option from
// 0; an address below 2 MB is TArea::Flash at that offset; other addresses read 0xFF and
// writes there are dropped.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "tests/boxsim/BoxWire.h"

namespace quenby::boxsim {

// The command code that records and faults use for the raw link check.
inline constexpr int kLinkCheck = 0x100;
// Matches any command code or parameter in a fault.
inline constexpr int kAny = -1;

// The box's memories. Flash, Option, Nvm and ChipId are the chip in the socket; StoredImage,
// StoredOption and ProjectBlock what a download left in the box; Firmware the box's own image.
enum class TArea { Flash, Option, Nvm, ChipId, StoredImage, StoredOption, ProjectBlock, Firmware };

inline constexpr std::size_t kFlashSize = 0x200000;  // chip flash, offset = KB index x 1024
inline constexpr std::size_t kOptionSize = 8192;     // UICR/CCFG/NVR, like the host's option area
inline constexpr std::size_t kNvmSize = 4096;
inline constexpr std::size_t kChipIdSize = 32;             // default: byte i = 0xA0 + i
inline constexpr std::size_t kStoredImageSize = 0x200000;  // downloaded image, offset = KB x 1024
inline constexpr std::size_t kStoredOptionSize = 4096;
inline constexpr std::size_t kProjectBlockSize = 1536;  // unmasked
inline constexpr std::size_t kFirmwareSize = 65536;     // plain image, 0xFF where nothing came

// What the box is and how it behaves. Change it at any time with SetConfig(); it applies from the
// next packet on.
struct TBoxConfig {
    std::string modelName = "Quenby310VQ";
    // The model text is modelName + " " + firmwareVersion (modelName alone when this is empty).
    std::string firmwareVersion = "V2.0";
    // Bytes 14..23 of the identification reply: cut or padded with blanks to 10 characters.
    std::string extraText = "BOX0000001";
    // Status of every successful status reply (0 and 6 both mean success to the host).
    std::uint8_t successStatus = 0x06;
    // Send 0xFD progress/completion packets around operations (see above).
    bool statusPackets = false;
    // Send a 0xFB 'H' packet with the written text during a 0xDA data write.
    bool dataInfoOnWrite = false;
    // The project block's wire mask (ProjectBlockWireMask of QuenbyKeys.ini; see ReadKeysFile).
    std::uint16_t projectMask = 0;
    // The firmware block key table (k0, k1 = fwKeys[n & 0xFE], fwKeys[(n & 0xFE) + 1]).
    std::vector<std::uint8_t> fwKeys = std::vector<std::uint8_t>(256, 0);
    // The version after a complete firmware upgrade and its 0x8A restart; empty keeps the old one.
    std::string upgradeVersion;
    // The line's rate in baud, both ways, at 11 bits a byte (start, 8 data, 2 stop); 0 = unpaced,
    // as fast as the pty goes. When set, a packet from the host counts as received only once its
    // last byte, trailer included, would have arrived, and output goes out in small
    // pieces, each when its last byte would have been through, so the host reads at the line's
    // pace. Faults apply as usual, but a paced answer never leaves in one write (see Coalesce).
    double lineBaud = 0;
    // Run the box thread at a real-time priority where the system allows it (else as ordinary),
    // so that on a busy machine the box still hands packets on and puts answers out when the
    // line would have, and a benchmark times the host rather than the box's wake-ups.
    bool realtimeThread = false;
};

// Reads ProjectBlockWireMask from the [Keys] section of a QuenbyKeys.ini into config.projectMask
// (decimal, or "0x"/"$" hexadecimal), and the firmware key table (ReadFirmwareKeys). False, and config unchanged, when the file cannot be read;
// a missing or unusable value sets the mask to 0, as the host reads it.
bool ReadKeysFile(const std::string &iniPath, TBoxConfig &config);
// Reads FirmwareKeyTable (512 hex digits) from [Keys] into config.fwKeys; all zero when missing
// or unusable, as the host reads it. False, and config unchanged, when the file cannot be read.
// ReadKeysFile reads it too.
bool ReadFirmwareKeys(const std::string &iniPath, TBoxConfig &config);

// One packet the box received, in arrival order.
struct TPacket {
    std::vector<std::uint8_t> bytes;  // decoded, check word included (link check: A3 A5 35)
    int cmd = 0;                      // bytes[0], or kLinkCheck
    std::uint16_t param = 0;          // bytes 1..2, little-endian (0 for the link check)
    std::uint16_t dataLen = 0;        // bytes 6..7, little-endian
    bool checkOk = false;             // the check word matched (true for the link check)

    // The data bytes 8 .. 8+dataLen-1 (bounded by the packet), empty when there are none.
    std::span<const std::uint8_t> Data() const;
    // The 64-byte settings block of 0x93, 0x95, 0x96, 0x99, 0x9B and 0x9C packets, else empty.
    // Bytes 4, 6 and 7 are random on every packet.
    std::span<const std::uint8_t> Settings() const;
};

// A command code and parameter, as Commands() lists them.
struct TCommand {
    int cmd = 0;
    std::uint16_t param = 0;
    bool operator==(const TCommand &) const = default;
};

enum class TFaultKind {
    Silence,      // the packet is recorded and otherwise ignored: no effect, no reply
    Status,       // answer `status` instead of the command's own answer, without its effect
                  // (command packets; the link check keeps its identification reply)
    BadCheck,     // the reply's last byte (its check word) is inverted
    BadEscape,    // the reply frame carries DB 41 after its fourth body byte
    ShortPacket,  // the reply is cut to `count` (< 8) bytes
    ShortReply,   // the reply keeps its first `count` bytes (data length word unchanged) and
                  // gets a fresh check word; the identification reply is just cut to `count`
    Split,        // every frame of the answer is written `count` bytes at a time, each piece
                  // waiting until the host has read the one before (at most 100 ms)
    Coalesce,     // every frame of the answer and the extra frame `bytes` (a decoded packet;
                  // empty: the device event 0xFD 0xFA "Chip is connected!") in one write (one
                  // buffer on a paced line, which still goes out piece by piece)
    Junk,         // `bytes` (none may be 0xC0) are written ahead of the answer's frames
};

// A fault for a matching packet: the nth match after injection (1 = the next one), or that one
// and every later match when `repeat`. Several faults may apply to one packet (e.g. Status and
// Split). Example: {.kind = TFaultKind::Status, .cmd = 0x95, .nth = 3, .status = 0x2C}.
struct TFault {
    TFaultKind kind = TFaultKind::Status;
    int cmd = kAny;    // command code, kLinkCheck, or kAny
    int param = kAny;  // parameter (the op of 0x93, the KB index of 0x95 ...), or kAny
    unsigned nth = 1;
    bool repeat = false;
    std::uint8_t status = 0;            // Status
    std::size_t count = 0;              // ShortPacket, ShortReply, Split (0 = 1 byte)
    std::vector<std::uint8_t> bytes{};  // Coalesce, Junk (Junk default: 00 11 FF 7E 33)
};

// One host turnaround on the box's clock (steady_clock): the last write of the box's output
// began and returned, then the first chunk of the host's next frame was read.
struct TTurnStamp {
    std::chrono::steady_clock::time_point lastWriteStart, lastWriteDone, frameRead;
};

// The box's own share of the time on the line. On a paced line a packet is handled once its
// last byte would have been through and an answer's last piece is written once the line would
// have carried it; the box thread's wake-ups come a little after those moments.
struct TBoxTimes {
    std::chrono::nanoseconds handling{0};                // handling packets and queuing answers
    std::vector<std::chrono::nanoseconds> packetLate;    // per packet: handled after its last byte was through
    std::vector<std::chrono::nanoseconds> answerLate;    // per answer: its last piece after the line had it through
    std::chrono::steady_clock::time_point lastHandled{};  // when the last packet was handled
};

class TBoxResponder;

class TBoxSim final {
public:
    // Opens the pty (slave raw) and starts the box thread. Throws std::system_error on failure.
    explicit TBoxSim(TBoxConfig config = {});
    ~TBoxSim();
    TBoxSim(const TBoxSim &) = delete;
    TBoxSim &operator=(const TBoxSim &) = delete;

    // The pty slave's path (/dev/pts/N).
    const std::string &SlavePath() const { return slavePath_; }
    // Creates the symlink dir/name -> SlavePath() (replacing one of that name) and returns its
    // path. Throws std::system_error on failure.
    std::string LinkAs(const std::string &dir, const std::string &name) const;

    TBoxConfig Config() const;
    void SetConfig(const TBoxConfig &config);

    // Arms a fault; it is used up when it applies (unless `repeat`).
    void InjectFault(const TFault &fault);
    // Disarms every fault.
    void ClearFaults();
    // Armed faults not used up yet.
    std::size_t PendingFaults() const;

    // Every packet received since the start or the last ClearReceived(), in order. A packet is
    // recorded before its answer is written, so once the host has a reply its command is here.
    // Records keep whole packets: a long benchmark calls ClearReceived() between runs.
    std::vector<TPacket> Received() const;
    // The same as (command code, parameter) pairs.
    std::vector<TCommand> Commands() const;
    std::size_t ReceivedCount() const;
    // Job reports (status packets 0xFD 0xF0) the box has put out in answer to the packets
    // received since the start or the last ClearReceived(), counted as they are queued.
    std::size_t JobReports() const;
    // Waits until at least `count` packets were received; false at the deadline. Do not call it
    // on a thread that must run for the host to send (use the host's event loop there).
    bool WaitReceived(std::size_t count, std::chrono::milliseconds timeout) const;
    void ClearReceived();
    // Frames that did not decode (bad escape or oversized), which are not recorded.
    std::size_t DroppedFrames() const;
    // Bytes read from and written to the pty since the start (all frames, trailers and junk).
    std::uint64_t BytesIn() const;
    std::uint64_t BytesOut() const;
    // True when the box has answered everything the host wrote and the host has read everything
    // the box wrote (a hung-up box is quiet); false while a packet or an answer is on its way,
    // however long the box thread has to wait for the processor.
    bool Quiet() const;
    // Host turnarounds: for each frame that began arriving after the box's output had all been
    // written, the time from that last write (on a paced line: its last piece, written when the
    // last byte would have been through) to the first chunk of the frame. It includes the box
    // thread's own wake-up, so it is an upper bound of the host's share.
    std::vector<std::chrono::nanoseconds> Turnarounds() const;
    // The same turnarounds with their moments, to line them up with the host's own stamps.
    std::vector<TTurnStamp> TurnStamps() const;
    // The box's own time since the start or the last ClearTurnarounds().
    TBoxTimes BoxTimes() const;
    // Clears the turnarounds, their stamps and the box's times.
    void ClearTurnarounds();

    // Copies len bytes of an area from offset (bounded by the area).
    std::vector<std::uint8_t> Read(TArea area, std::size_t offset, std::size_t len) const;
    // Writes bytes into an area at offset (what does not fit is dropped).
    void Write(TArea area, std::size_t offset, std::span<const std::uint8_t> bytes);
    // Marks the chip read-protected: blank check answers 0x13 until an erase.
    void SetChipProtected(bool isProtected);

    // Sends a packet of the box's own accord, SLIP-framed as it stands (no check word is added;
    // see MakeStatusPacket, MakeDataInfoPacket, MakeIdentReply). Queued behind earlier output.
    void SendPacket(std::vector<std::uint8_t> packet);
    // Writes bytes to the host unframed (junk, hand-made frames). Queued behind earlier output.
    void SendRaw(std::vector<std::uint8_t> bytes);

    // Closes the master (the host sees a hang-up) and the box's slave; returns once closed. The
    // box answers nothing afterwards.
    void HangUp();
    bool IsHungUp() const;
    // Clears the exclusive-use flag the host's open set on the slave (TIOCNXCL), so that a
    // non-root host can open the port again after closing it.
    void ClearExclusive();

private:
    struct TState;
    void Run();

    std::string slavePath_;
    std::unique_ptr<TState> state_;
    std::thread thread_;
};

}  // namespace quenby::boxsim
