#pragma once
// What the box does with each packet it receives: its memories and its answer to every command.
// No I/O and no locking here; TBoxSim feeds it under its own lock.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tests/boxsim/BoxSim.h"

namespace quenby::boxsim {

// The decoded packets one received packet produces, in the order they go out.
struct TBoxAnswer {
    std::vector<std::vector<std::uint8_t>> before;  // status packets ahead of the reply
    std::vector<std::uint8_t> reply;                // empty: no reply
    std::vector<std::vector<std::uint8_t>> after;   // status and data-info packets behind it
};

class TBoxResponder final {
public:
    TBoxResponder();

    // The answer to one packet and its effect on the memories. A forced status (an injected
    // error) replaces the command's own answer and effect. A complete firmware upgrade followed
    // by 0x8A may change config.firmwareVersion.
    TBoxAnswer Answer(const TPacket &packet, TBoxConfig &config, std::optional<std::uint8_t> forcedStatus);

    // Copies len bytes of an area from offset, bounded by the area.
    std::vector<std::uint8_t> Read(TArea area, std::size_t offset, std::size_t len) const;
    // Writes bytes into an area at offset; what does not fit is dropped.
    void Write(TArea area, std::size_t offset, std::span<const std::uint8_t> bytes);
    void SetProtected(bool isProtected) { protected_ = isProtected; }

private:
    struct TCtx {
        const TPacket &packet;
        TBoxConfig &config;
        TBoxAnswer &answer;
    };
    using THandler = void (TBoxResponder::*)(TCtx &);
    struct TEntry {
        int code;
        THandler handler;
    };

    void Ok(TCtx &ctx) const;
    void Fail(TCtx &ctx, std::uint8_t status) const;
    bool NeedData(TCtx &ctx, std::size_t len) const;
    void Progress(TCtx &ctx, std::uint8_t step, std::uint16_t word1, std::uint16_t word2) const;
    void AnswerForced(TCtx &ctx, std::uint8_t status);
    std::span<const std::uint8_t> FlashRange() const;
    std::span<std::uint8_t> AddressBytes(std::uint32_t address, std::size_t len);

    void DownloadProject(TCtx &ctx);
    void DownloadImage(TCtx &ctx);
    void DownloadOption(TCtx &ctx);
    void Operation(TCtx &ctx);
    void BlankCheck(TCtx &ctx);
    void Erase(TCtx &ctx);
    void Verify(TCtx &ctx);
    void WriteProtected(TCtx &ctx);
    void ReadChipId(TCtx &ctx);
    void ReadChipInfo(TCtx &ctx);
    void ReadAddress(TCtx &ctx);
    void ProgramBlock(TCtx &ctx);
    void WriteNvm(TCtx &ctx);
    void WriteUicr(TCtx &ctx);
    void ReadFlashBlock(TCtx &ctx);
    void ReadNvm(TCtx &ctx);
    void FirmwareBlock(TCtx &ctx);
    void BoxRestart(TCtx &ctx);
    void JobRestart(TCtx &ctx);
    void WriteData(TCtx &ctx);

    static const TEntry kCommands[];
    static const TEntry kOperations[];

    std::vector<std::uint8_t> &Area(TArea area);
    const std::vector<std::uint8_t> &Area(TArea area) const;

    std::vector<std::uint8_t> flash_, option_, nvm_, chipId_, storedImage_, storedOption_, project_,
        firmware_;
    bool protected_ = false;
    std::size_t flashKB_ = 0;  // from the last settings block
    unsigned fwTotal_ = 0;     // blocks announced by the firmware upgrade in progress
    std::vector<bool> fwSeen_;
};

}  // namespace quenby::boxsim
