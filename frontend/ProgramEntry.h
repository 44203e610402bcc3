#pragma once
// What both programs' entries share: the forms in their order, the main window shown, start-up
// run once from the event loop, and the event loop itself.

class QApplication;

namespace quenby {

class TProgrammerVQx;

// What a shut-down signal does: closes `window` as its Exit button does, with no message of the
// close waiting, and ends the program with status 0 whatever else is still open. A box a handler
// shows after that returns at once.
void EndProgramOnSignal(TProgrammerVQx &window);

// Builds the main window and its forms for the window edition in force, runs `app`'s event loop
// and returns its exit code.
int RunProgram(QApplication &app);

}  // namespace quenby
