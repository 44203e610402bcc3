#include "frontend/ProgCommands.h"

#include <QString>
#include <Qt>
#include <array>
#include <initializer_list>

#include "link/ChannelCommands.h"
#include "link/DefinVQX4.h"
#include "link/HdlReadBack.h"
#include "link/Prompts.h"

namespace quenby {
namespace {

// Preparation steps, run in the order a command lists them.
enum class TPrep : std::uint8_t {
    End,           // ends a list
    MemoLine,      // an empty line in the log memo
    ApplyOptions,  // ApplyOptionsToConfig
    UicrIfDirty,   // ShowUICRGrid while gUicrViewDirty
    Collect,       // CollectControlSettings
    PlaceSN,       // PlaceOnlineSN
    Heading,       // the command's own memo line
};

// Which channels a command addresses.
enum class TChannels : std::uint8_t {
    Listed,    // every present idle channel below gChannelCount
    Channel1,  // slot 0 alone
};

struct TCommandRow {
    TProgCommand Command;
    bool FocusFirst;  // takes the focus off the edits before the guards
    bool NeedsFile;
    std::array<TPrep, 5> Prep;
    TChannels Channels;
    bool (*Start)(int channel);
    const char *Heading;
    bool ReportsNoChannel;
};

using P = TPrep;
constexpr P kEnd = P::End;

constexpr std::array<TCommandRow, 13> kCommands{{
    {TProgCommand::Download,
     false,
     true,
     {P::ApplyOptions, P::UicrIfDirty, P::Collect, kEnd},
     TChannels::Listed,
     StartChannelDownload,
     nullptr,
     false},
    {TProgCommand::AutoProgram,
     true,
     true,
     {P::ApplyOptions, P::UicrIfDirty, P::Collect, P::PlaceSN, P::MemoLine},
     TChannels::Listed,
     StartChannelAuto,
     nullptr,
     true},
    {TProgCommand::BlankCheck,
     false,
     false,
     {P::MemoLine, P::ApplyOptions, P::Collect, kEnd},
     TChannels::Listed,
     StartChannelBlankCheck,
     nullptr,
     true},
    {TProgCommand::Erase,
     false,
     false,
     {P::MemoLine, P::ApplyOptions, P::Collect, kEnd},
     TChannels::Listed,
     StartChannelErase,
     nullptr,
     true},
    {TProgCommand::Program,
     false,
     true,
     {P::ApplyOptions, P::UicrIfDirty, P::Collect, P::PlaceSN, P::MemoLine},
     TChannels::Listed,
     StartChannelProgram,
     nullptr,
     true},
    {TProgCommand::Verify,
     false,
     true,
     {P::ApplyOptions, P::Collect, P::MemoLine, kEnd},
     TChannels::Listed,
     StartChannelVerify,
     nullptr,
     true},
    {TProgCommand::WriteUicr,
     false,
     false,
     {P::ApplyOptions, P::Collect, P::MemoLine, kEnd},
     TChannels::Listed,
     StartChannelWriteUicr,
     nullptr,
     true},
    {TProgCommand::WriteProtection,
     false,
     false,
     {P::ApplyOptions, P::Collect, P::MemoLine, kEnd},
     TChannels::Listed,
     StartChannelWriteProtection,
     nullptr,
     true},
    {TProgCommand::WriteNvm,
     false,
     true,
     {P::ApplyOptions, P::Collect, P::MemoLine, kEnd},
     TChannels::Listed,
     StartChannelWriteNvm,
     nullptr,
     true},
    {TProgCommand::ReadChipId,
     false,
     false,
     {P::MemoLine, P::Collect, kEnd},
     TChannels::Listed,
     StartChannelReadChipId,
     nullptr,
     true},
    {TProgCommand::ReadChipInfo,
     false,
     false,
     {P::MemoLine, P::Collect, kEnd},
     TChannels::Listed,
     StartChannelReadChipInfo,
     nullptr,
     true},
    {TProgCommand::ReadChipMemory,
     false,
     false,
     {P::Collect, P::MemoLine, P::Heading, kEnd},
     TChannels::Channel1,
     StartReadFlash,
     kReadChipMemoryLine,
     true},
    {TProgCommand::ReadNvm,
     false,
     false,
     {P::MemoLine, P::Heading, P::Collect, kEnd},
     TChannels::Channel1,
     StartReadNvm,
     kReadNvmLine,
     true},
}};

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
bool Prepare(TPrep step, const TCommandRow &row, const TProgCommandHooks &hooks) {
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
        case TPrep::Heading:
            AddMemoLine(QString::fromLatin1(row.Heading));
            return true;
    }
    return true;
}

bool PrepareAll(const TCommandRow &row, const TProgCommandHooks &hooks) {
    for (TPrep step : row.Prep) {
        if (step == TPrep::End) break;
        if (!Prepare(step, row, hooks)) return false;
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
    const int count = StartPresentIdleChannels(row.Start, gChannelCount);
    if (count == 0 && row.ReportsNoChannel) AddMemoLine(QString::fromLatin1(kConnectDeviceLine));
}

bool KeyStartsAuto(int qtKey, bool autoEnabled) {
    return autoEnabled && (qtKey == Qt::Key_Space || qtKey == Qt::Key_Return || qtKey == Qt::Key_Enter);
}

}  // namespace quenby
