#pragma once
// What the main window does when it first shows: program folder, buffers and defaults, the Log
// folder, the greeting, the programmer firmware file, the channel bindings, the port list and
// gauge layout, the command line, and the start-up timer that begins the search for boxes.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

#include "link/EngineHooks.h"

namespace quenby {

class TComm;

// The programmer firmware file in the program folder.
inline constexpr char kFirmwareFileName[] = "QuenbyVQX.QFR";
// The run logs' folder inside the program folder.
inline constexpr char kLogFolderName[] = "Log";
// Followed by today's date.
inline constexpr char kGreetingText[] = " Hello Quenby310VQ User!------ ";
inline constexpr char kEnSncCaption[] = "Use BarCode Prog. Mode";
// The missing firmware file's message: head, '"', full name, '"', tail.
inline constexpr char kFirmwareMissingHead[] = "文件";
inline constexpr char kFirmwareMissingTail[] = "没有找到，请确认！";

// The parts of start-up that touch the window; the main window implements it, tests record it.
class IStartUpView {
public:
    virtual ~IStartUpView() = default;
    // Column widths and header rows of the three hex grids.
    virtual void LayOutHexGrids() = 0;
    // The log memo the log lines go to from now on.
    virtual ILogSink &LogMemo() = 0;
    // Hides the UICR and NVM pages and shows the chip page.
    virtual void ShowStartPages() = 0;
    virtual void SetEnSncCaption(const QString &caption) = 0;
    // The serial component and the gauge of channel n (0..11).
    virtual TComm *ChannelComm(int channel) = 0;
    virtual IGauge *ChannelGauge(int channel) = 0;
    // Empties the port combo box and lists the ports again (sets gChannelCount).
    virtual void ListPorts() = 0;
    // Places the gauges and sizes the log memo for gChannelCount.
    virtual void ArrangeChannelGauges() = 0;
    // Starts the 100 ms start-up timer.
    virtual void StartTimer2() = 0;
    // Sets the window's run-time captions (editions without them leave the window alone).
    virtual void ApplyRunTimeCaptions() {}
    // Runs Find Device.
    virtual void FindDevice() {}
    // Runs `step` with its plain messages shown in boxes that do not wait to be closed.
    virtual void RunUnattended(const std::function<void()> &step) { step(); }
};

struct TStartUpContext {
    QString AppDir;          // the program folder, ending in '/'
    QStringList Arguments;   // the command line without the program name
    QDateTime Now;           // for the greeting's date
};

// The folder of `programPath` (argument 0) with a trailing '/'; the executable's own folder when
// the path names no folder.
QString ProgramFolderOf(const QString &programPath);

// Runs the whole start-up sequence once, in order, against `view`; the part after the greeting
// is the window edition's.
void RunStartUp(IStartUpView &view, const TStartUpContext &context);

// Binds serial component n and gauge n of `view` to channel n (0..11); no box is counted yet.
void BindChannelComponents(IStartUpView &view);

// Command-line mode and project from the arguments (without the program name): the first one
// names the project, any further ones are not used.
void ParseCommandLine(const QStringList &arguments);

// Loads the firmware file from the program folder, or logs and shows that it is missing.
void CheckFirmwareFile();
// The message of a missing firmware file, with its full name in the program folder.
QString FirmwareMissingMessage();

// Binds the channels, lists the ports again and lays the gauges out for them.
void ListChannels(IStartUpView &view);

}  // namespace quenby
