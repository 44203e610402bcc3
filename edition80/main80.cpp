// Entry of the 8.0 program: the same window and forms as the current program, with the 8.0
// engine and window editions installed before anything is built.

#include <QApplication>

#include "edition80/EngineEdition80.h"
#include "edition80/FrontEdition80.h"
#include "frontend/ProgramEntry.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The editions outlive the window, which asks them until its last event.
    quenby::TFrontEdition80 frontEdition;
    quenby::TEngineEdition80 engineEdition;
    engineEdition.SetDeviceSearch(&frontEdition.Search());
    quenby::SetEdition(&engineEdition);
    quenby::SetFrontEdition(&frontEdition);
    const int rc = quenby::RunProgram(app);
    quenby::SetFrontEdition(nullptr);
    quenby::SetEdition(nullptr);
    return rc;
}
