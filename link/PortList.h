#pragma once
// The list of serial ports that may carry a programmer box, and the number of channels. The port
// list file "ConfigQbg.ini" in the program folder decides the ports and binds each to a channel;
// without it the system's USB serial adapters of the two box families that can be opened are
// listed, and Find Device binds them to channels in list order.

#include <QString>
#include <cstdint>

namespace quenby {

// The port combo box `ComboBoxCOM`, as the port list sees it.
class IPortCombo {
public:
    virtual ~IPortCombo() = default;
    virtual void Clear() = 0;                       // removes every item
    virtual void AddItem(const QString &name) = 0;  // appends one item
    virtual int Count() const = 0;
    virtual QString Item(int index) const = 0;
    virtual void SetText(const QString &text) = 0;  // the combo's shown text
};

// The port list file's name in the program folder.
inline constexpr char kPortConfigFileName[] = "ConfigQbg.ini";
// The combo text when the system lists no usable port.
inline constexpr char kNoDeviceText[] = "No Device Availiable!";
// Device-name prefixes of the two adapter families a box may sit behind.
inline constexpr char kVcpDevicePrefix[] = "\\Device\\VCP";
inline constexpr char kSilabserDevicePrefix[] = "\\Device\\Silabser";

// Fills `combo` from ConfigQbg.ini in gAppDir, else from the system's serial ports; sets gChannelCount (at
// most 12).
void LoadPortList(IPortCombo &combo);
// Fills `combo` from the port list file `fileName` and sets each listed channel's CommName and
// gChannelCount (the number of items); lines it cannot use and read errors are logged, never thrown.
void ReadPortConfigIni(const QString &fileName, IPortCombo &combo);
// Fills `combo` with the system's VCP and Silabser ports that can be opened exclusively at once,
// then closes them; sets gChannelCount to the number of items.
void EnumSerialPorts(IPortCombo &combo);
// The text after the first '=' of `line` in `value`; false, and `value` untouched, without one.
bool ValueAfterEquals(const QString &line, QString &value);

}  // namespace quenby
