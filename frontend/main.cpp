// Program entry: the application object and its title, the forms in their order, the main window
// shown, and start-up run once from the event loop.

#include <QApplication>
#include <QTimer>

#include "chip/ChipSeltVQ.h"
#include "frontend/ConfigSN.h"
#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "frontend/SignalClose.h"
#include "link/Prompts.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromLatin1(quenby::kApplicationTitle));

    quenby::TProgrammerVQx programmerVQx;
    quenby::TChipSeltForm chipSeltForm(&programmerVQx);
    quenby::TConfigSNForm configSNForm(&programmerVQx);
    programmerVQx.SetConfigSNForm(&configSNForm);
    quenby::TQtPrompts prompts(&programmerVQx);
    quenby::SetPrompts(&prompts);
    quenby::TSignalClose signalClose([&programmerVQx] { programmerVQx.SpdBtnExitClick(); });
    programmerVQx.AttachChipForm(chipSeltForm);

    programmerVQx.show();
    // Start-up runs from the event loop once the window is up, and only once.
    QTimer::singleShot(0, &programmerVQx, &quenby::TProgrammerVQx::FormShow);
    const int rc = app.exec();
    quenby::SetPrompts(nullptr);
    return rc;
}
