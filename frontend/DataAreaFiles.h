#pragma once
// Loads and saves of the data areas from the File menu and the grids' pop-up menus: the image as
// a binary file, the option area (UICR/user data, NVR or CCFG) and the NVM area. Widget-free:
// dialogs and messages go through IPrompts, the redraw through TDataViews.

#include <QDateTime>
#include <QString>
#include <cstdint>

#include "link/Prompts.h"

namespace quenby {

class TDataViews;

// The open dialog of the data-area loads: the object-file dialog under the platform's title.
TFileDialog DataFileOpenDialog();
// The save dialog's filter: every pattern also in lower and upper case, since file names on
// Linux are matched case by case.
QString BinaryFileDialogFilter();

// Bytes a raw option-area file may fill in gConfigBuf for the chip chosen; a longer file is cut
// there with "File is out of buffer!!!".
std::uint32_t RawOptionAreaLimit();

class TDataAreaFiles final {
public:
    // `now` stamps the load lines of the memo.
    TDataAreaFiles(TDataViews &views, const QDateTime &now) : views_(views), now_(now) {}

    // Saves image bytes 0..gFlashEnd once a file or project is loaded.
    void FileSaveBtnClick();
    // Asks for a file, then loads it into the lower option area (cleared first).
    void LoadUICRData1Click();
    // Saves the option area of the chosen family and series.
    void SaveUICRData1Click();
    // Asks for a file and loads it into the NVM area of the image.
    void LoadNVMData1Click();
    // Saves the NVM area of the image.
    void SaveNVMData1Click();
    // A UICR/user-data file of a '$' part: HEX or S19 by address, anything else raw.
    void LoadUICRDataFile(const QString &fileName);
    // An NVR (MXD) or CCFG file, read raw whatever its extension.
    void LoadNVRDataFile(const QString &fileName);

private:
    void AddLoadLine(const char *pattern, const QString &fileName);

    TDataViews &views_;
    QDateTime now_;
};

}  // namespace quenby
