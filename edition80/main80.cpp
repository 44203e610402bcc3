// Entry of the 8.0 program: the same window and forms as the current program, with the 8.0
// window edition installed before anything is built.

#include <QApplication>

#include "edition80/FrontEdition80.h"
#include "frontend/ProgramEntry.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    // The edition outlives the window, which asks it until its last event.
    quenby::TFrontEdition80 frontEdition;
    quenby::SetFrontEdition(&frontEdition);
    const int rc = quenby::RunProgram(app);
    quenby::SetFrontEdition(nullptr);
    return rc;
}
