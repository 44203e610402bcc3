/*
 * Adapts the shared main window and dialogs to the 8.0 program. PatchMainForm retitles two menus,
 * deletes controls this program does not use and sets a read-interval timeout on every port.
 * PatchChipMenu removes chip entries. OnFormShow matches kRunTimeCaptions rows against the shown
 * form's object name and applies each caption through SetCaption. The found count lives in
 * gChannelCount, and the device search is handed to TDeviceSearch80.
 */
#include "edition80/FrontEdition80.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <array>

#include "frontend/MainVQX4Form.h"
#include "frontend/StartUp.h"
#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"

namespace quenby {
namespace {

// printf-style formats for the UICR and user-data checksum lines and the control-setting line,
// then the About box version caption.
constexpr TFrontTexts kTexts80{
    "UICR ACC CheckSum  = 0x%0.4x",
    "User Data ACC SN CheckSum  = 0x%0.4x",
    "> Control Setting(Hex): %0.2x,%0.2x,%0.2x,%0.2x,",
    "%0.2x,%0.2x,%0.4x,%0.2x,",
    kAboutVersion80,
};

constexpr char kExecuteMenuCaption[] = "&Execute";
constexpr char kMonitorMenuCaption[] = "Monitor";
constexpr std::uint32_t kReadIntervalTimeout80 = 2;
// The chip menu's separator N6 and the three entries after it.
constexpr std::array<const char *, 4> kAbsentChipItems{"N6", "MDBT50Q1MV21", "MDBT50QP1MV21",
                                                       "MDBT50QU1MV21"};

// One row of the caption table: the form's object name, the child control's object name and the
// text to give it.
struct TRunTimeCaption {
    const char *Form;  // the form's object name
    const char *Control;
    const char *Caption;
};

// clang-format off
constexpr std::array<TRunTimeCaption, 9> kRunTimeCaptions{{
    {"ChipSeltForm",   "Label1",      "Click to select Chip"},
    {"ConfigSNForm",   "Label6",      "Start Address of Data: "},
    {"ConfigSNForm",   "CheckBoxO",   "Save to OTP Area"},
    {"ConfigSNForm",   "RadioGrpDT",  "Data Format"},
    {"ConfigSNForm",   "Label1",      "Data Input: "},
    {"SetAddressForm", "Label1",      "Set Start Addressvto read:  "},
    {"SetAddressForm", "Label2",      "Set Byte Length to be Read:  "},
    {"ProgrammerVQx",  "ButtonSNCFG", "Fill Data"},
    {"ProgrammerVQx",  "ChkBoxStrSN", "Use Digital and ASCII Code"},
}};
// clang-format on
// The items of RadioGrpDT, in their order.
constexpr std::array<const char *, 2> kDataFormatItems{"ASCII Characters", "Hexdecimal Data(space to gap)"};

// Chooses the setter by widget kind: label text, button text or group title. Any other kind is
// left unchanged.
void SetCaption(QWidget &control, const QString &caption) {
    if (auto *label = qobject_cast<QLabel *>(&control)) {
        label->setText(caption);
    } else if (auto *button = qobject_cast<QAbstractButton *>(&control)) {
        button->setText(caption);
    } else if (auto *group = qobject_cast<QGroupBox *>(&control)) {
        group->setTitle(caption);
        // For a group, its direct child buttons are renamed in order from kDataFormatItems, at
        // most two of them; extra buttons keep their text.
        const auto items = group->findChildren<QAbstractButton *>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < items.size() && i < static_cast<qsizetype>(kDataFormatItems.size()); ++i) {
            items[i]->setText(QString::fromLatin1(kDataFormatItems[static_cast<std::size_t>(i)]));
        }
    }
}

// Nulls the form's member so later code finds the control gone instead of holding a pointer to a
// deleted object.
template <class T>
void DeleteAndForget(T *&object) {
    delete object;
    object = nullptr;
}

}  // namespace

void TFrontEdition80::PatchMainForm(TMainVQX4Form &form) {
    form.Execute2->setTitle(QString::fromLatin1(kExecuteMenuCaption));
    form.Monitor1->setTitle(QString::fromLatin1(kMonitorMenuCaption));
    // Deleting the separator, checkbox and timer also removes them from their Qt parents.
    DeleteAndForget(form.N6);
    DeleteAndForget(form.ChkBoxEnSNC);
    DeleteAndForget(form.Timer2);
    for (TComm *comm : form.Comms()) comm->SetReadIntervalTimeout(kReadIntervalTimeout80);
}

void TFrontEdition80::PatchChipMenu(QMenu &menu) {
    for (const char *name : kAbsentChipItems) {
        // Every action with the name is deleted; a name not in the menu does nothing.
        for (QAction *action : menu.findChildren<QAction *>(QString::fromLatin1(name))) delete action;
    }
}

void TFrontEdition80::OnFormShow(QWidget &form) {
    for (const TRunTimeCaption &c : kRunTimeCaptions) {
        // Only the rows for this form apply, and a control the form does not have is skipped.
        if (form.objectName() != QLatin1String(c.Form)) continue;
        if (auto *control = form.findChild<QWidget *>(QString::fromLatin1(c.Control))) {
            SetCaption(*control, QString::fromLatin1(c.Caption));
        }
    }
}

const TFrontTexts &TFrontEdition80::Texts() const { return kTexts80; }

// No command line and no start-up timer: the search begins at once.
void TFrontEdition80::StartUpTail(IStartUpView &view, const TStartUpContext &) {
    // Order matters: the firmware check and captions come first, and the channels are listed
    // before FindDevice, because the search returns at once when the port list is empty.
    CheckFirmwareFile();
    view.ApplyRunTimeCaptions();
    ListChannels(view);
    view.FindDevice();
}

void TFrontEdition80::ClearFoundCount() { gChannelCount = 0; }

std::uint8_t TFrontEdition80::BoxesFound() const { return gChannelCount; }

int TFrontEdition80::CommandSlots() const { return kChannelCountMax; }

// Log text when the firmware file is missing; the next method gives the message-box text.
QString TFrontEdition80::FirmwareMissingLogText(const QString &fullName) const {
    return QStringLiteral("File of \"") + fullName + QStringLiteral("\" not Found!");
}

QString TFrontEdition80::FirmwareMissingBoxText(const QString &fullName) const {
    return QStringLiteral("File \"") + fullName + QStringLiteral("\" not find,please confirm!");
}

}  // namespace quenby
