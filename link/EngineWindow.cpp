/*
 * Holds the installed window pointer; EngineWindow() falls back to a default IEngineWindow whose
 * calls do nothing.
 */
#include "link/EngineWindow.h"

namespace quenby {
namespace {

IEngineWindow gEmptyWindow;
IEngineWindow *gInstalledWindow = nullptr;

}  // namespace

IEngineWindow &EngineWindow() { return gInstalledWindow ? *gInstalledWindow : gEmptyWindow; }

void SetEngineWindow(IEngineWindow *window) { gInstalledWindow = window; }

}  // namespace quenby
