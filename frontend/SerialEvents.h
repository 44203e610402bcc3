#pragma once
// The hang-up event of each channel's serial component: a broken connection closes the port and
// marks the channel's box gone. (Its receive event goes straight to HandleChannelRxData.)

#include <QString>

namespace quenby {

// Shown in the port combo box once the last port has gone.
inline constexpr char kConnectDeviceText[] = "Please connect the device......";

// The port combo box (ComboBoxCOM) as the hang-up handler needs it.
class IComboBoxCOM {
public:
    virtual ~IComboBoxCOM() = default;
    // Number of items in the list.
    virtual int Count() const = 0;
    // Sets the edit text without choosing an item.
    virtual void SetText(const QString &text) = 0;
    // Chooses the item at `index`; its text becomes the edit text.
    virtual void SelectItem(int index) = 0;
};

// Hang-up event of `channel`: closes its serial component, marks its box absent and puts the
// port combo box on its first item, or on kConnectDeviceText when it holds none. A busy channel
// stays busy and ends later through the reply time-out.
void ChannelRequestHangup(int channel, IComboBoxCOM &combo);

}  // namespace quenby
