#pragma once
// What both programs' entries share: the forms in their order, the main window shown, start-up
// run once from the event loop, and the event loop itself.

class QApplication;

namespace quenby {

// Builds the main window and its forms for the window edition in force, runs `app`'s event loop
// and returns its exit code.
int RunProgram(QApplication &app);

}  // namespace quenby
