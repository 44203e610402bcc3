#pragma once
// The mouse wheel changes no setting the operator did not pick: a spin box or combo box takes the
// wheel only while it has the keyboard focus, which a click or Tab gives it and the wheel does not;
// otherwise the wheel goes on to the panel or view the control lies in and scrolls that. One
// filter on the application covers the main window and every dialog opened over it.

namespace quenby {

// Puts the guard on the running application, once; later calls do nothing. Controls polished
// before the first call keep the focus policy they had.
void InstallWheelGuard();

}  // namespace quenby
