// Program entry of the current program: the application object, then the window and its forms
// with the current window edition.

#include <QApplication>

#include "frontend/ProgramEntry.h"

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    return quenby::RunProgram(app);
}
