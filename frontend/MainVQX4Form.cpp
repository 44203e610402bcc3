#include "frontend/MainVQX4Form.h"

namespace quenby {

std::array<QProgressBar *, kMainFormChannels> TMainVQX4Form::Gauges() const {
    return {Gauge1, Gauge2, Gauge3, Gauge4, Gauge5, Gauge6, Gauge7, Gauge8, Gauge9, Gauge10, Gauge11, Gauge12};
}

std::array<TComm *, kMainFormChannels> TMainVQX4Form::Comms() const {
    return {SPxComm1, SPxComm2, SPxComm3, SPxComm4, SPxComm5, SPxComm6,
            SPxComm7, SPxComm8, SPxComm9, SPxCommA, SPxCommB, SPxCommC};
}

void BuildMainVQX4Form(QMainWindow &, TMainVQX4Form &) {}

std::span<const TControlCaption> MainVQX4FormControls() { return {}; }

}  // namespace quenby
