#include "frontend/ProgramEntry.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

#include "chip/ChipSeltVQ.h"
#include "frontend/About.h"
#include "frontend/ConfigSN.h"
#include "frontend/FrontEdition.h"
#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "frontend/SignalClose.h"
#include "frontend/WindowPlacement.h"
#include "link/Prompts.h"

namespace quenby {

void EndProgramOnSignal(TProgrammerVQx &window) {
    window.CloseOnSignal();
    // Every event loop a box or dialog still runs returns, no later one waits, and no window left
    // shown keeps the program going.
    QCoreApplication::exit(0);
}

int RunProgram(QApplication &app) {
    // No application display name: the platform would add it to every window's caption, and
    // each window shows exactly its own.
    TProgrammerVQx programmerVQx;
    TAboutForm aboutForm(&programmerVQx, FrontEdition().Texts().AboutVersion);
    programmerVQx.SetAboutForm(&aboutForm);
    TChipSeltForm chipSeltForm(&programmerVQx);
    programmerVQx.SetChipSeltForm(&chipSeltForm);
    TConfigSNForm configSNForm(&programmerVQx);
    programmerVQx.SetConfigSNForm(&configSNForm);
    TQtPrompts prompts(&programmerVQx);
    SetPrompts(&prompts);
    TSignalClose signalClose([&programmerVQx] { EndProgramOnSignal(programmerVQx); });
    programmerVQx.AttachChipForm(chipSeltForm);

    const QScreen *screen = QGuiApplication::primaryScreen();
    programmerVQx.ShowFirstTime(screen ? screen->availableGeometry() : QRect(), kFrameAllowance);
    // Start-up runs from the event loop once the window is up, and only once.
    QTimer::singleShot(0, &programmerVQx, &TProgrammerVQx::FormShow);
    const int rc = app.exec();
    SetPrompts(nullptr);
    return rc;
}

}  // namespace quenby
