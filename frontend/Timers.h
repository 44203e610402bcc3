#pragma once
// What the main window's two timers do on each tick, free of widgets: the 10 ms tick that counts
// down the reply time-out of every busy channel, and the 100 ms start-up tick that runs the first
// device search and the download of a project named on the command line.

#include <QString>
#include <functional>

namespace quenby {

// Logged on a channel whose box has stopped answering.
inline constexpr char kOperationTimeOutText[] = "Operation Time Out!";
// Logged and shown when the command-line project file does not exist; %s is its name.
inline constexpr char kCmdLineProjectMissingFormat[] = "File of %s is not found!";

// One 10 ms tick over all twelve channel slots: each busy channel's time-out counts down by one,
// the gauges of blank check, erase and verify advance by one, and a channel whose time-out has
// reached 0 (or already held 0) logs kOperationTimeOutText and ends as failed.
void Timer1Tick();

// What the start-up tick asks of the main window.
struct TStartupTickHooks {
    // Sends the identification request on every listed port (Find Device).
    std::function<void()> FindDevice;
    // Disables the start-up timer; called before anything else the last tick does.
    std::function<void()> StopTimer;
    // Opens the project file at the given path; true when it was read and applied.
    std::function<bool(const QString &path)> OpenProject;
    // Starts Download on one channel.
    std::function<void(int channel)> StartChannelDownload;
    // True once the window has begun to close (a step of the tick may have waited on a message
    // while a shut-down signal arrived): from then on the tick starts nothing.
    std::function<bool()> Closing;
};

// One 100 ms start-up tick. The first tick runs the search; once a box has answered on every
// listed port that opened (one that did not open is not waited for) the timer is stopped and, in
// command-line mode, the project is opened and downloaded to every present idle channel. A
// project that fails to open starts no download. Once the window is closing the tick starts no
// search, no project open and no download. Unset hooks are skipped.
void Timer2Tick(const TStartupTickHooks &hooks);

}  // namespace quenby
