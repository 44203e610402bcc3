#include "frontend/ProgCommands.h"

#include <QString>
#include <Qt>
#include <array>
#include <initializer_list>

#include "frontend/FrontEdition.h"
#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"
#include "link/HdlReadBack.h"
#include "link/Prompts.h"

namespace quenby {
namespace {

// Preparation steps, run in the order a command lists them.
enum class TPrep : std::uint8_t {
    End,            // ends a list
    MemoLine,       // an empty line in the log memo
    ApplyOptions,   // ApplyOptionsToConfig
    UicrIfDirty,    // ShowUICRGrid while gUicrViewDirty
    Collect,        // CollectControlSettings
    PlaceSN,        // PlaceOnlineSN
    MemoryHeading,  // kReadChipMemoryLine in the log memo
    NvmHeading,     // kReadNvmLine in the log memo
};

// Which channels a command addresses.
enum class TChannels : std::uint8_t {
    Listed,    // every present idle channel among the edition's command slots
    Channel1,  // slot 0 alone
};

struct TCommandRow {
    TProgCommand Command;
    bool FocusFirst;  // takes the focus off the edits before the guards
    bool NeedsFile;
    std::array<TPrep, 5> Prep;  // in order
    TChannels Channels;
    bool (*Start)(int channel);
    bool ReportsNoChannel;
};

using P = TPrep;
using C = TProgCommand;
using TPrepList = std::array<TPrep, 5>;
constexpr TChannels kListed = TChannels::Listed;
constexpr TChannels kChannel1 = TChannels::Channel1;

// Preparation lists; each ends at its first End, the value of the entries left out.
constexpr TPrepList kDownloadPrep{P::ApplyOptions, P::UicrIfDirty, P::Collect};
constexpr TPrepList kProgramPrep{P::ApplyOptions, P::UicrIfDirty, P::Collect, P::PlaceSN, P::MemoLine};
constexpr TPrepList kChipOpPrep{P::MemoLine, P::ApplyOptions, P::Collect};
constexpr TPrepList kWritePrep{P::ApplyOptions, P::Collect, P::MemoLine};
constexpr TPrepList kReadPrep{P::MemoLine, P::Collect};
constexpr TPrepList kReadMemoryPrep{P::Collect, P::MemoLine, P::MemoryHeading};
constexpr TPrepList kReadNvmPrep{P::MemoLine, P::NvmHeading, P::Collect};

// clang-format off
constexpr std::array<TCommandRow, 13> kCommands{{
    // command          focus  file   preparation      channels   starter                      no-channel line
    {C::Download,       false, true,  kDownloadPrep,   kListed,   StartChannelDownload,        false},
    {C::AutoProgram,    true,  true,  kProgramPrep,    kListed,   StartChannelAuto,            true},
    {C::BlankCheck,     false, false, kChipOpPrep,     kListed,   StartChannelBlankCheck,      true},
    {C::Erase,          false, false, kChipOpPrep,     kListed,   StartChannelErase,           true},
    {C::Program,        false, true,  kProgramPrep,    kListed,   StartChannelProgram,         true},
    {C::Verify,         false, true,  kWritePrep,      kListed,   StartChannelVerify,          true},
    {C::WriteUicr,      false, false, kWritePrep,      kListed,   StartChannelWriteUicr,       true},
    {C::WriteProtection, false, false, kWritePrep,      kListed,   StartChannelWriteProtection, true},
    {C::WriteNvm,       false, true,  kWritePrep,      kListed,   StartChannelWriteNvm,        true},
    {C::ReadChipId,     false, false, kReadPrep,       kListed,   StartChannelReadChipId,      true},
    {C::ReadChipInfo,   false, false, kReadPrep,       kListed,   StartChannelReadChipInfo,    true},
    {C::ReadChipMemory, false, false, kReadMemoryPrep, kChannel1, StartReadFlash,              true},
    {C::ReadNvm,        false, false, kReadNvmPrep,    kChannel1, StartReadNvm,                true},
}};
// clang-format on

const TCommandRow &RowOf(TProgCommand command) {
    for (const TCommandRow &row : kCommands) {
        if (row.Command == command) return row;
    }
    return kCommands.front();
}

void AddMemoLine(const QString &line) {
    if (gLogMemo) gLogMemo->AddLine(line);
}

bool GuardsPass(const TCommandRow &row) {
    if (row.NeedsFile && gFileLoaded == 0) {
        ShowMessage(QString::fromLatin1(kNoObjectFileText));
        return false;
    }
    if (gChipSelected == 0) {
        ShowMessage(QString::fromLatin1(kNoChipTypeText));
        return false;
    }
    return true;
}

// Runs one preparation step; false stops the command.
bool Prepare(TPrep step, const TProgCommandHooks &hooks) {
    switch (step) {
        case TPrep::End:
            return true;
        case TPrep::MemoLine:
            AddMemoLine(QString());
            return true;
        case TPrep::ApplyOptions:
            if (hooks.ApplyOptionsToConfig) hooks.ApplyOptionsToConfig();
            return true;
        case TPrep::UicrIfDirty:
            if (gUicrViewDirty != 0 && hooks.ShowUICRGrid) hooks.ShowUICRGrid();
            return true;
        case TPrep::Collect:
            return !hooks.CollectControlSettings || hooks.CollectControlSettings();
        case TPrep::PlaceSN:
            return !hooks.PlaceOnlineSN || hooks.PlaceOnlineSN();
        case TPrep::MemoryHeading:
            AddMemoLine(QString::fromLatin1(kReadChipMemoryLine));
            return true;
        case TPrep::NvmHeading:
            AddMemoLine(QString::fromLatin1(kReadNvmLine));
            return true;
    }
    return true;
}

bool PrepareAll(const TCommandRow &row, const TProgCommandHooks &hooks) {
    for (TPrep step : row.Prep) {
        if (step == TPrep::End) break;
        if (!Prepare(step, hooks)) return false;
    }
    return true;
}

// Channel 1 alone: an absent box gets the memo line, a busy one is left to finish its operation.
bool Channel1Ready() {
    if (gChannelPresent[0] != 1) {
        AddMemoLine(QString::fromLatin1(kConnectDeviceLine));
        return false;
    }
    return gChannelBusy[0] == 0;
}

}  // namespace

void RunProgCommand(TProgCommand command, const TProgCommandHooks &hooks) {
    // A search still opening ports would close the ports of channels started now.
    FrontEdition().RunAfterDeviceSearch([command, hooks] { RunProgCommandNow(command, hooks); });
}

void RunProgCommandNow(TProgCommand command, const TProgCommandHooks &hooks) {
    const TCommandRow &row = RowOf(command);
    // Auto takes the focus off the edits before anything else, so that their texts count.
    if (row.FocusFirst && hooks.FocusPanel1) hooks.FocusPanel1();
    if (!GuardsPass(row)) return;
    if (row.Channels == TChannels::Channel1) {
        if (!Channel1Ready() || !PrepareAll(row, hooks)) return;
        row.Start(0);
        return;
    }
    if (!PrepareAll(row, hooks)) return;
    const IFrontEdition &edition = FrontEdition();
    const int count = StartPresentIdleChannels(row.Start, edition.CommandSlots());
    // Download is the one command without the line, unless the edition gives it one.
    const bool reports = row.ReportsNoChannel || edition.DownloadReportsNoChannel();
    if (count == 0 && reports) AddMemoLine(QString::fromLatin1(kConnectDeviceLine));
}

bool KeyStartsAuto(int qtKey, bool autoEnabled) {
    return autoEnabled && (qtKey == Qt::Key_Space || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter);
}

}  // namespace quenby
