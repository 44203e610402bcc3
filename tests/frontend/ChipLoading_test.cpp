// Choosing a chip and loading object files without a window: the loader dispatch, Load and Load
// More, the after-load steps by family, the chip reaction, the configuration button, and files
// that cannot be loaded, which must leave everything as it was.

#include "frontend/ChipLoading.h"

#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "chip/OptionDialog.h"
#include "frontend/About.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/IntelHexRecord.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {
namespace {

using TBytes = std::vector<std::uint8_t>;

// Adds every byte into a 32-bit total, the same sum the loads leave in gFileAcc32.
std::uint32_t Sum(const TBytes &data) {
    std::uint32_t s = 0;
    for (std::uint8_t b : data) s += b;
    return s;
}

// Stands in for the main window. It records each request from TChipLoading: "reset" and "layout"
// in Calls, every dialog run and every load view in order, and the last file name shown. The
// option boxes and the NVM tab flag it returns are whatever the test sets.
class TFakeLoadingWindow final : public IChipLoadingWindow {
public:
    void ResetChipControls(const TChipControls &c) override {
        Controls = c;
        Calls << "reset";
    }
    void LayOutChipOptions() override { Calls << "layout"; }
    TOptionBoxStates CurrentOptionBoxes() const override { return Boxes; }
    void RunConfigDialog(TConfigDialog d) override { Dialogs.push_back(d); }
    void ShowLoadedFile(const QString &name) override { Panel2 = name; }
    bool NvmTabVisible() const override { return NvmTab; }
    void ShowLoadView(TLoadView v) override { Views.push_back(v); }

    TChipControls Controls;
    TOptionBoxStates Boxes;
    bool NvmTab = false;
    QStringList Calls;
    std::vector<TConfigDialog> Dialogs;
    std::vector<TLoadView> Views;
    QString Panel2;
};

class ChipLoadingTest : public ModelFixture {
protected:
    // The chip as the chip dialog leaves it, then the window's reaction to its name.
    void Choose(const char *caption) {
        // A caption missing from the catalogue fails here and returns from this helper only, so
        // the test goes on with the earlier chip.
        const TChipMenuRow *entry = FindChipEntry(QString::fromUtf8(caption));
        ASSERT_NE(entry, nullptr) << caption;
        // Sets the chip globals from the row's parameters before the name change runs the window's
        // reaction to the new caption.
        ApplyChipEntry(entry->Param);
        loading.MCUNameEditChange(QString::fromUtf8(caption));
        ChipChoiceFollowUp();
    }
    QString Path(const QString &name) const { return appDir.path() + u'/' + name; }
    // The path is returned even when the open fails; that failure is only recorded. The QFile
    // closes as it goes out of scope, so the bytes are on disk before the path is used.
    QString WriteFile(const QString &name, const QByteArray &bytes) {
        QFile f(Path(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return Path(name);
    }
    // Each record goes on its own line, ending in "\n".
    QString WriteHex(const QString &name, const std::vector<std::string> &lines) {
        QByteArray text;
        for (const std::string &l : lines) text += QByteArray::fromStdString(l) + "\n";
        return WriteFile(name, text);
    }
    // Queues the file name for the next open-file dialog, which the scripted prompts answer, and
    // then presses Load.
    void Load(const QString &path) {
        prompts.QueueFileName(path);
        loading.FileOpenBtnClick();
    }
    // Same as Load, but through Load More, which lays the file over the current image.
    void LoadMore(const QString &path) {
        prompts.QueueFileName(path);
        loading.SpeedButtonLMClick();
    }
    // Matches on the end of each line because every log line carries a prefix before its message.
    bool LogHas(const QString &tail) const {
        const QStringList lines = log.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(tail); });
    }
    // Compares bytes straight from the image at `at`; the caller keeps at plus the data size
    // within gImageBuf.
    bool ImageHolds(std::uint32_t at, const TBytes &data) const {
        return std::equal(data.begin(), data.end(), gImageBuf.begin() + at);
    }

    TScriptedPrompts prompts;
    TFakeLoadingWindow window;
    // Declared after `window`, so the reference it is built with points at a fake that is already
    // constructed.
    TChipLoading loading{window};
};

// ---- Dispatch -------------------------------------------------------------------------------

TEST(ChipLoadingDispatch, PicksTheLoaderByChipAndExtension) {
    struct Case {
        std::uint8_t Family, Series, SubType;
        const char *File;
        TObjLoader Loader;
        std::uint32_t Offset;
    };
    // The extension is compared case-insensitively. The MXD layout needs family '#', series 0x90,
    // a sub-type of at least 0x20 and exactly .HEX. A series 0x70 binary is placed at 0x8000,
    // while a series 0x60 binary starts at 0.
    const Case cases[] = {
        {'$', 0x10, 0, "dir.v2/app.hex", TObjLoader::Hex, 0},  // compared in upper case
        {'$', 0x10, 0, "app.HexA", TObjLoader::Hex, 0},        // begins with .HEX
        {'$', 0x10, 0, "app.s19", TObjLoader::S19, 0},
        {'$', 0x10, 0, "app.S28", TObjLoader::Bin, 0},
        {'$', 0x10, 0, "app", TObjLoader::Bin, 0},  // no extension
        {'$', 0x10, 0, "app.bin", TObjLoader::Bin, 0},
        {'#', 0x90, 0x20, "img.hex", TObjLoader::MxdHex, 0},
        {'#', 0x90, 0x20, "img.HEXA", TObjLoader::Bin, 0},  // exactly .HEX only
        {'#', 0x90, 0x21, "img.S19", TObjLoader::Bin, 0},
        {'#', 0x90, 0x1F, "img.hex", TObjLoader::Hex, 0},  // older MXD parts read plain HEX
        {'#', 0x70, 0, "fw.bin", TObjLoader::Bin, 0x8000},
        {'#', 0x70, 0, "fw.hex", TObjLoader::Hex, 0},
        {'#', 0x60, 0, "fw.bin", TObjLoader::Bin, 0},
        // CC13xx/CC26xx sub-types reach past 0x20: only an MXD part reads the MXD layout.
        {'#', 0x60, 67, "fw.hex", TObjLoader::Hex, 0},
        {'#', 0x60, 75, "fw.s19", TObjLoader::S19, 0},
        {'$', 0x90, 0x20, "img.hex", TObjLoader::Hex, 0},
    };
    for (const Case &c : cases) {
        // The loader is chosen from the extension ObjectFileExtension takes from the file name, so
        // the dot in "dir.v2" does not count.
        const TLoaderChoice got =
            ChooseLoader(c.Family, c.Series, c.SubType, ObjectFileExtension(QString::fromLatin1(c.File)));
        EXPECT_EQ(got.Loader, c.Loader) << c.File << " series " << int{c.Series};
        EXPECT_EQ(got.BinOffset, c.Offset) << c.File;
    }
}

TEST(ChipLoadingDispatch, FiltersTakeEveryCaseAndKeepTheirDescriptions) {
    // Qt separates the filters of a file dialog with ";;".
    const QStringList filters = ObjectFileFilter().split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 5);
    EXPECT_TRUE(filters[0].startsWith("All Files (*.*)"));
    EXPECT_TRUE(filters[4].startsWith("All Hex/Binary Files (*.Hex,*.S1*,*.Bin)"));
    // The patterns are the last parenthesised group; matched case-sensitively, as the file system does.
    const QString last = filters[4].mid(filters[4].lastIndexOf('(') + 1).chopped(1);
    const auto matches = [&](const QString &name) {
        // The patterns inside the group are separated by spaces. Each one is turned into a regular
        // expression, so only a listed case variant matches.
        for (const QString &p : last.split(' ')) {
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch()) return true;
        }
        return false;
    };
    for (const char *name : {"a.hex", "A.HEX", "a.Hex", "b.Bin", "b.BIN", "c.s19", "d.S1X"}) {
        EXPECT_TRUE(matches(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(matches("e.txt"));
}

TEST(ChipLoadingDispatch, ConfigurationDialogAndNrf52ProtectionWord) {
    EXPECT_EQ(ConfigDialogFor('#', 0x30), TConfigDialog::Ccfg);
    EXPECT_EQ(ConfigDialogFor('$', 0x10), TConfigDialog::Nrf52Uicr);
    EXPECT_EQ(ConfigDialogFor('$', 0x40), TConfigDialog::Nrf53Uicr);
    EXPECT_EQ(ConfigDialogFor('$', 0x34), TConfigDialog::Rf500xUicr);
    EXPECT_EQ(ConfigDialogFor('$', 0x00), TConfigDialog::None);
    const struct {
        bool LockBug, DisHwp;
        std::uint16_t Word;
    } words[] = {{true, true, 0xFF5A}, {true, false, 0xFF00}, {false, true, 0xFFFF}, {false, false, 0xFFFF}};
    for (const auto &w : words) {
        TOptionBoxStates boxes;
        boxes.ChkBoxLockBug = w.LockBug;
        boxes.ChkBoxDisHWP = w.DisHwp;
        EXPECT_EQ(Nrf52LockWord(boxes), w.Word) << w.LockBug << w.DisHwp;
    }
}

// ---- Chip reaction and configuration button --------------------------------------------------

TEST_F(ChipLoadingTest, ChoosingAChipResetsTheFileAndLogsTheChipRange) {
    // Set beforehand so the test can see that choosing a chip clears both.
    gFileLoaded = 1;
    gSettingsMode = 0x35;
    Choose("NRF52832-QFAB");  // 256 KB, 4 KB pages
    EXPECT_EQ(gChipName, "NRF52832-QFAB");
    EXPECT_EQ(gChipSelected, 1);
    EXPECT_EQ(gFileLoaded, 0);
    EXPECT_EQ(gSettingsMode, 0);
    // 256 KB gives an end of 256 * 1024 - 1 = 0x3FFFF, and 262,144 bytes in 4,096-byte pages make
    // 64 pages.
    EXPECT_EQ(gFlashEnd, 0x3FFFFu);
    EXPECT_EQ(gDataRangeEnd, 0x3FFFFu);
    EXPECT_EQ(gPageCount, 64);
    // The controls are reset before the options are laid out, and nothing else is asked of the
    // window.
    EXPECT_EQ(window.Calls, QStringList({"reset", "layout"}));
    EXPECT_TRUE(window.Controls.EnSncVisible);
    EXPECT_TRUE(window.Controls.EraseEnabled);
    EXPECT_EQ(window.Controls.FlashSizeCaption, "Flash Size=256KB,Page Size=4096B");
    const QStringList lines = log.Lines();
    ASSERT_GE(lines.size(), 5);
    // The chip lines are the last five in the log: the selection, a blank line, the start and end
    // addresses, and another blank line.
    EXPECT_TRUE(lines[lines.size() - 5].endsWith("Chip \"NRF52832-QFAB\" is selectd!"));
    EXPECT_EQ(lines[lines.size() - 4], " ");
    EXPECT_TRUE(lines[lines.size() - 3].endsWith("Chip Start Address = 0x000000."));
    EXPECT_TRUE(lines[lines.size() - 2].endsWith("Chip End Address   = 0x03FFFF."));
    EXPECT_EQ(lines.back(), " ");
}

TEST_F(ChipLoadingTest, OtpAndTiChipsSetTheirControlsAndNoPageSizeGivesNoPages) {
    Choose("NRF24LE1-Oxxxx (OTP)");
    EXPECT_FALSE(window.Controls.EraseEnabled);
    Choose("CC2530F256");
    EXPECT_FALSE(window.Controls.EnSncVisible);
    EXPECT_TRUE(window.Controls.EraseEnabled);
    // With a zero page size, the same reaction gives a page count of 0.
    gFlashPageSize = 0;
    loading.MCUNameEditChange("CC2530F256");
    EXPECT_EQ(gPageCount, 0);
}

TEST_F(ChipLoadingTest, Nrf52ConfigurationSetsTheProtectionWordIntoTheUicr) {
    Choose("NRF52832-QFAA");
    window.Boxes.ChkBoxLockBug = true;
    // For an nRF52 part, the button runs the UICR dialog and then builds the protection word from
    // the option boxes; the lock box alone gives 0xFF00.
    loading.Btn52xCFGClick();
    EXPECT_EQ(window.Dialogs, std::vector<TConfigDialog>{TConfigDialog::Nrf52Uicr});
    EXPECT_EQ(gLockWord, 0xFF00);
    EXPECT_EQ(gConfigBuf[0x208], 0x00);  // APPROTECT from the word's low byte
    EXPECT_EQ(window.Views, std::vector<TLoadView>{TLoadView::ShowUICRGrid});

    // A CC26xx part gets the CCFG dialog, but the protection word stays as set and no UICR view is
    // asked for.
    Choose("CC2640R2Fxxx");
    window.Views.clear();
    gLockWord = 0x1234;
    loading.Btn52xCFGClick();
    EXPECT_EQ(window.Dialogs.back(), TConfigDialog::Ccfg);
    EXPECT_EQ(gLockWord, 0x1234);
    EXPECT_TRUE(window.Views.empty());
}

// ---- Load and Load More ---------------------------------------------------------------------

TEST_F(ChipLoadingTest, LoadWithoutAChipAsksForOneAndOpensNoDialog) {
    // Neither button gets as far as a file dialog: each one shows only the chip prompt, two
    // prompts in all, and nothing is loaded.
    loading.FileOpenBtnClick();
    loading.SpeedButtonLMClick();
    ASSERT_EQ(prompts.Recorded().size(), 2u);
    EXPECT_EQ(prompts.Recorded()[0].Kind, TPromptKind::Information);
    EXPECT_EQ(prompts.Recorded()[1].Text, "Please select the chip type!");
    EXPECT_EQ(gFileLoaded, 0);
}

TEST_F(ChipLoadingTest, LoadMoreLaysASecondFileOverTheFirstAndAddsItsSum) {
    Choose("NRF52832-QFAA");
    const TBytes first{1, 2, 3, 4}, second{0x10, 0x20, 0x30};
    // HexRecord takes an address, a record type and the data bytes; ":00000001FF" is the
    // end-of-file record.
    Load(WriteHex("a.hex", {HexRecord(0x0100, 0, first), ":00000001FF"}));
    LoadMore(WriteHex("b.HEX", {HexRecord(0x2000, 0, second), ":00000001FF"}));
    EXPECT_TRUE(ImageHolds(0x100, first));
    EXPECT_TRUE(ImageHolds(0x2000, second));
    // Both files count: 1 + 2 + 3 + 4 = 10, and 0x10 + 0x20 + 0x30 = 0x60, so the total is 0x6A.
    EXPECT_EQ(gFileAcc32, Sum(first) + Sum(second));
    // The start and end addresses are those of the last file only: three bytes from 0x2000 end at
    // 0x2002.
    EXPECT_EQ(gFileStartAddr, 0x2000u);
    EXPECT_EQ(gFileEndAddr, 0x2002u);
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(gLoadedFileName, "b.HEX");
    EXPECT_EQ(window.Panel2, Path("b.HEX"));
    EXPECT_TRUE(LogHas(QString("Load object file of \"%1\".").arg(Path("b.HEX"))));
    EXPECT_TRUE(LogHas("File Start Address = 0x002000."));
    EXPECT_TRUE(LogHas("File End Address   = 0x002002."));
    EXPECT_TRUE(LogHas("Open File ACC32 CheckSum = 0x0000006A."));  // 10 + 0x60

    // A plain Load starts again from an erased image and option buffer.
    gConfigBuf[0x10] = 0x00;
    // Loading b.HEX again with a plain Load erases the first file's byte at 0x100 and the option
    // byte set above, and the sum is that of the second file alone.
    Load(Path("b.HEX"));
    EXPECT_EQ(gImageBuf[0x100], 0xFF);
    EXPECT_EQ(gConfigBuf[0x10], 0xFF);
    EXPECT_EQ(gFileAcc32, Sum(second));
}

TEST_F(ChipLoadingTest, EveryLoadStartsFromTheCatalogueFlashRange) {
    Choose("nRF5001");  // 90 KB; the fit shrinks the flash to the 4 KB blocks holding data
    Load(WriteHex("small.hex", {HexRecord(0x0000, 0, {1, 2})}));
    // Two bytes at address 0 fit in one 4 KB block, so the flash becomes 4 KB, ending at 0xFFF.
    EXPECT_EQ(gFlashSizeKB, 4);
    EXPECT_EQ(gFlashEnd, 0xFFFu);
    // 0x8000 lies in the ninth 4 KB block (0x8000 / 0x1000 = 8, counting from 0), so fitting from
    // the full catalogue size gives 9 * 4 = 36 KB.
    Load(WriteHex("big.hex", {HexRecord(0x8000, 0, {7})}));
    EXPECT_EQ(gFlashSizeKB, 36);  // fitted from the full 90 KB again, not from 4 KB
    EXPECT_EQ(gImageBuf[0x8000], 7);

    Choose("CC8520xxx");  // flash from 0x8000: a binary lands there
    // The three binary bytes land at the chip's flash start, 0x8000.
    Load(WriteFile("fw.bin", QByteArray("\x11\x22\x33", 3)));
    EXPECT_EQ(gFlashStart, 0x8000u);
    EXPECT_EQ(gFlashEnd, 0x8000u + 32 * 1024 - 1);
    EXPECT_TRUE(ImageHolds(0x8000, {0x11, 0x22, 0x33}));
    // The file's end address counts from the file's own start: three bytes end at 2, not at
    // 0x8002.
    EXPECT_EQ(gFileEndAddr, 2u);
}

// ---- After-load steps by family -------------------------------------------------------------

TEST_F(ChipLoadingTest, AfterLoadStepsAndViewsFollowTheFamily) {
    struct Case {
        const char *Chip;
        bool NvmTab;
        std::vector<TLoadView> Views;
    };
    // Every family starts with RefreshDataViews. The nRF52 part adds reading the options and the
    // UICR grid, and the NVM grid only when that tab is visible. CC2530 gets nothing more, even
    // with the NVM tab shown.
    const Case cases[] = {
        {"NRF52832-QFAA",
         true,
         {TLoadView::RefreshDataViews, TLoadView::ReadOptionsFromConfig, TLoadView::ShowUICRGrid,
          TLoadView::ShowNVMGrid}},
        {"NRF52832-QFAA", false,
         {TLoadView::RefreshDataViews, TLoadView::ReadOptionsFromConfig, TLoadView::ShowUICRGrid}},
        {"MXD2660xx", false, {TLoadView::RefreshDataViews, TLoadView::ShowNVRGrid}},
        {"CC2640R2Fxxx", false, {TLoadView::RefreshDataViews, TLoadView::ShowCCFGGrid}},
        {"CC2530F256", true, {TLoadView::RefreshDataViews}},
    };
    // One small file is loaded for every chip; only the views asked for differ.
    const QString file = WriteHex("v.hex", {HexRecord(0x0000, 0, {1})});
    for (const Case &c : cases) {
        Choose(c.Chip);
        window.NvmTab = c.NvmTab;
        window.Views.clear();
        Load(file);
        EXPECT_EQ(window.Views, c.Views) << c.Chip << " NVM tab " << c.NvmTab;
    }
}

TEST_F(ChipLoadingTest, AfterLoadFixesOfEachFamily) {
    // CC26xx: the CCFG page behind the programmable flash goes to the option buffer.
    Choose("CC2640R2Fxxx");  // 124 KB: the page sits at 0x1F000, beyond the flash window
    // Load More does not erase the image, so these two bytes are still there when the load copies
    // the CCFG page to the option buffer.
    gImageBuf[0x1F000] = 0xAB;
    gImageBuf[0x1F001] = 0xCD;
    LoadMore(WriteHex("cc26.hex", {HexRecord(0x0000, 0, {1})}));
    EXPECT_EQ(gConfigBuf[0], 0xAB);
    EXPECT_EQ(gConfigBuf[1], 0xCD);

    // PAR2801: the flash range becomes the file's, rounded up to 4 KB.
    const TChipMenuRow *par = nullptr;
    for (const TChipMenuRow &row : ChipMenuRows()) {
        // The loop keeps the last PAR2801 entry in the menu.
        if (row.Kind == TChipRowKind::Entry && row.Param.Series == csPar2801) par = &row;
    }
    ASSERT_NE(par, nullptr);
    Choose(par->Caption);
    // Three bytes at 0x1000 make the flash range 0x1000 to 0x1FFF, one 4 KB block.
    Load(WriteHex("par.hex", {HexRecord(0x1000, 0, {1, 2, 3})}));
    EXPECT_EQ(gFlashStart, 0x1000u);
    EXPECT_EQ(gFlashEnd, 0x1FFFu);
    EXPECT_EQ(gDataRangeStart, 0x1000u);

    // NRF24LE1: the data memory at 0xFC00 is copied to 0x4400.
    Choose("NRF24LE1-F16xx (Flash)");
    // The flash size is raised here so that 0xFC00 falls inside the flash window.
    gFlashSizeKB = gChipFlashSizeKB = 64;  // let the flash window take 0xFC00
    Load(WriteHex("le1.hex", {HexRecord(0xFC00, 0, {0x5A, 0xA5}), HexRecord(0xFFFF, 0, {0x77})}));
    EXPECT_TRUE(ImageHolds(0x4400, {0x5A, 0xA5}));
    // The copy keeps offsets: 0xFC00 goes to 0x4400, so 0xFFFF goes to 0x47FF, the last of 1024
    // bytes.
    EXPECT_EQ(gImageBuf[0x47FF], 0x77);

    // MXD, sub-type below 0x20: the NVR bytes are picked out of the image.
    Choose("MXD2660xx");
    Load(WriteHex("mxd.hex", {HexRecord(0x00C0, 0, {0, 0, 0x3C})}));
    EXPECT_EQ(gConfigBuf[0x802], 0x3C);
}

// A CC13xx part whose sub-type is past the MXD file sub-types reads its HEX file as Intel HEX.
TEST_F(ChipLoadingTest, Cc13xxHexFileLoadsAsIntelHex) {
    Choose("CC1310F32RGZ");
    ASSERT_GE(gChipSubType, 0x20);
    Load(WriteHex("cc13.hex", {HexRecord(0x0100, 0, {0x12, 0x34})}));
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_TRUE(ImageHolds(0x100, {0x12, 0x34}));
    EXPECT_EQ(gFileStartAddr, 0x100u);
    // No "HEX Version" line means the MXD loader did not run, and no prompt was shown.
    EXPECT_EQ(log.Lines().filter("HEX Version").size(), 0);
    EXPECT_TRUE(prompts.Texts().isEmpty()) << prompts.Texts().join('|').toStdString();
}

// A one-time-programmable Nordic part programs only the 4 KB blocks that hold data.
TEST_F(ChipLoadingTest, OtpPartFlashFitsTheLoadedData) {
    Choose("NRF24LE1-Oxxxx (OTP)");
    ASSERT_EQ(gFlashSizeKB, 16);
    // Data at 0 and at 0x1800 touches the first two 4 KB blocks, so the flash shrinks from 16 KB
    // to 8 KB and ends at 0x1FFF.
    Load(WriteHex("otp.hex", {HexRecord(0x0000, 0, {1, 2}), HexRecord(0x1800, 0, {3})}));
    EXPECT_EQ(gFlashSizeKB, 8);
    EXPECT_EQ(gFlashEnd, 0x1FFFu);
    EXPECT_EQ(gDataRangeEnd, 0x1FFFu);
    Choose("NRF24LE1-F16xx (Flash)");  // the flash part keeps its catalogue size
    Load(WriteHex("flash.hex", {HexRecord(0x0000, 0, {1, 2})}));
    EXPECT_EQ(gFlashSizeKB, 16);
    EXPECT_EQ(gFlashEnd, 0x3FFFu);
}

// ---- Files that cannot be loaded ------------------------------------------------------------

class ChipLoadingBadInput : public ChipLoadingTest {
protected:
    // Makes a good load first, with flash data and one byte through an extended-address record
    // into the option buffer. The buffers and state are then copied so each failed load can be
    // compared against them.
    void SetUp() override {
        ChipLoadingTest::SetUp();
        Choose("NRF52832-QFAA");
        Load(WriteHex("good.hex", {HexRecord(0x0000, 0, good), HexRecord(0x0000, 0x04, {0x10, 0x00}),
                                   HexRecord(0x1000, 0, {0x42})}));  // UICR byte
        ASSERT_EQ(gFileLoaded, 1);
        ASSERT_EQ(gConfigBuf[0], 0x42);
        imageBefore = gImageBuf;
        configBefore = gConfigBuf;
        state = State();
    }
    using TLoadState = std::tuple<std::uint32_t, std::uint32_t, std::uint32_t, std::uint16_t, std::uint32_t,
                                  std::uint32_t, std::uint32_t, std::uint32_t, QString>;
    static TLoadState State() {
        return TLoadState(gFileAcc32, gFileStartAddr, gFileEndAddr, gFlashSizeKB, gFlashStart, gFlashEnd,
                               gDataRangeStart, gDataRangeEnd, gLoadedFileName);
    }
    // Nothing of the earlier load changed, and a file that failed to load does not count.
    void ExpectNothingChanged(const char *what) {
        EXPECT_TRUE(gImageBuf == imageBefore) << what;
        EXPECT_TRUE(gConfigBuf == configBefore) << what;
        EXPECT_TRUE(State() == state) << what;
        // The status panel still shows the good file, so a failed load never takes its place.
        EXPECT_EQ(window.Panel2, Path("good.hex")) << what;
    }

    const TBytes good{9, 8, 7, 6};
    std::array<std::uint8_t, kImageBufSize> imageBefore{};
    std::array<std::uint8_t, kConfigBufSize> configBefore{};
    TLoadState state;
};

TEST_F(ChipLoadingBadInput, FilesThatCannotBeReadChangeNothingAndAreReported) {
    // A folder named like a HEX file is one of the files that cannot be read.
    QDir(appDir.path()).mkdir("folder.hex");
    const QString unreadable = Path("mem.hex");
    ASSERT_TRUE(QFile::link("/proc/self/mem", unreadable));  // opens, but every read fails
    const QString files[] = {Path("vanished.hex"), Path("folder.hex"), unreadable, Path("vanished.bin")};
    for (const QString &file : files) {
        const auto before = prompts.Recorded().size();
        Load(file);
        // Each failed Load shows exactly one box, starting with "Cannot read" and the full path.
        ASSERT_EQ(prompts.Recorded().size(), before + 1) << file.toStdString();
        EXPECT_TRUE(prompts.Recorded().back().Text.startsWith(QString("Cannot read %1: ").arg(file)))
            << prompts.Recorded().back().Text.toStdString();
        ExpectNothingChanged(qPrintable(file));
        // Load More of the same file must leave everything as it was, too.
        LoadMore(file);
        ExpectNothingChanged(qPrintable(file));
    }
}

// A box quotes at most the first 1,024 characters of a file name, then "...".
TEST_F(ChipLoadingBadInput, ALongNameIsQuotedClipped) {
    // A 3000-character name, far past the 1,024 characters a box quotes.
    const QString file = Path(QString(3000, u'n') + ".hex");
    Load(file);
    ASSERT_FALSE(prompts.Recorded().empty());
    const QString text = prompts.Recorded().back().Text;
    EXPECT_TRUE(text.startsWith("Cannot read " + file.left(1024) + "...: ")) << text.left(80).toStdString();
    // The whole box text stays short: the clipped name plus the reason.
    EXPECT_LT(text.size(), 1200);
    ExpectNothingChanged("long name");
}

TEST_F(ChipLoadingBadInput, AnAbortedLoadChangesNothingAndOkGoesOn) {
    // A binary file under a .hex name: its first line is no record.
    const QString binary = WriteFile("raw.hex", QByteArray("\x01\x02\x03\x04\x05", 5));
    // Abort is queued as the answer to the data error box, so the load stops at the first bad
    // line.
    prompts.QueueAnswer(TPromptAnswer::Abort);
    Load(binary);
    EXPECT_EQ(prompts.Recorded().back().Text, "Line 1 Data Error : 1.");
    ExpectNothingChanged("binary file");
    // Cleared so the test can see that an aborted Load More does not mark a file as loaded.
    gFileLoaded = 0;
    prompts.QueueAnswer(TPromptAnswer::Abort);
    LoadMore(binary);
    EXPECT_EQ(gFileLoaded, 0);

    // 70,000 and more lines of 8 bytes with one bad checksum on line 70,000.
    std::vector<std::string> lines;
    std::vector<std::uint32_t> addresses;  // of each data line
    // Every 64 KB of addresses, a type 4 record gives the upper address. A 0 is pushed for it, so
    // `addresses` stays index-aligned with `lines`.
    for (std::uint32_t address = 0; lines.size() < 70010; address += 8) {
        // With 8-byte steps, this happens after every 8,192 data lines, never at address 0.
        if ((address & 0xFFFF) == 0 && address != 0) {
            lines.push_back(HexRecord(0, 4, {0, static_cast<std::uint8_t>(address >> 16)}));
            addresses.push_back(0);
        }
        lines.push_back(HexRecord(address & 0xFFFF, 0, {1, 2, 3, 4, 5, 6, 7, 8}));
        addresses.push_back(address);
    }
    ASSERT_TRUE(lines[69999].starts_with(":08"));
    lines[69999] = HexRecord(addresses[69999] & 0xFFFF, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 1);
    // Over 70,000 lines of 8 bytes need more flash than the smaller parts have, so a 1 MB part is
    // chosen.
    Choose("NRF52840-QIAA");  // 1 MB of flash takes the 560,000 bytes
    gFileLoaded = 1;
    // Taken again after the chip change, since choosing the chip changes the ranges.
    imageBefore = gImageBuf;
    configBefore = gConfigBuf;
    state = State();
    const QString big = WriteHex("big.hex", lines);
    prompts.QueueAnswer(TPromptAnswer::Abort);
    Load(big);
    // The reported line number goes past 65,535 and names the very line with the bad checksum.
    EXPECT_EQ(prompts.Recorded().back().Text, "Line 70000 Data Error : 4.");
    EXPECT_TRUE(gImageBuf == imageBefore);
    EXPECT_TRUE(State() == state);

    // Ok goes past the bad line, and the load finishes: the file counts as loaded, and the last
    // data record is in place.
    prompts.QueueAnswer(TPromptAnswer::Ok);
    Load(big);
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(gLoadedFileName, "big.hex");
    // The end address is the last data line's address plus its 8 bytes minus one.
    EXPECT_EQ(gFileEndAddr, addresses.back() + 7);
    EXPECT_TRUE(ImageHolds(addresses.back(), {1, 2, 3, 4, 5, 6, 7, 8}));
}

// A file without data is a failed load: the earlier image, ranges and file stay, and so does
// whether a file counts as loaded at all.
TEST_F(ChipLoadingBadInput, AFileWithoutDataFailsAndKeepsTheEarlierLoad) {
    const struct {
        const char *Name;
        QByteArray Text;
    } files[] = {
        {"empty.hex", ""},
        {"eof.hex", ":00000001FF\n"},
        {"blank.hex", "\n\n"},
        {"eof.s19", "S9030000FC\n"},
        {"empty.bin", ""},
        // A data record without data bytes, at an address the flash holds.
        {"no-bytes.s19", "S1030000FC\n"},
    };
    // While watching the log, each recorded prompt keeps the log's last line as it was when the
    // box showed.
    prompts.WatchLog(log);
    for (const auto &f : files) {
        const QString file = WriteFile(QString::fromLatin1(f.Name), f.Text);
        Load(file);
        EXPECT_EQ(prompts.Recorded().back().Text, "The file holds no data!") << f.Name;
        // The run log says so before the box does.
        EXPECT_TRUE(prompts.Recorded().back().LastLogLine.endsWith(" The file holds no data!")) << f.Name;
        // The good load from SetUp still counts, because a file without data is a failed load.
        EXPECT_EQ(gFileLoaded, 1) << f.Name;
        ExpectNothingChanged(f.Name);
        LoadMore(file);
        EXPECT_EQ(prompts.Recorded().back().Text, "The file holds no data!") << f.Name;
        ExpectNothingChanged(f.Name);
    }
    // No failed load logs a start address left at 0xFFFFFFFF.
    EXPECT_FALSE(LogHas("File Start Address = 0xFFFFFFFF."));

    // Before any file: still none.
    Choose("NRF52832-QFAA");
    Load(Path("eof.hex"));
    EXPECT_EQ(gFileLoaded, 0);
    EXPECT_TRUE(gImageBuf == imageBefore);

    // PAR2801: a file above the first MB has no data the flash range can take.
    const TChipMenuRow *par = nullptr;
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind == TChipRowKind::Entry && row.Param.Series == csPar2801) par = &row;
    }
    ASSERT_NE(par, nullptr);
    Choose(par->Caption);
    state = State();
    // Ok answers the box about the record outside the chip, so the load goes on to find no data.
    prompts.QueueAnswer(TPromptAnswer::Ok);  // the record out of chip
    // Upper address 0x0010 puts the data record at 0x100000, 1 MB up.
    Load(
        WriteHex("high.hex", {HexRecord(0x0000, 4, {0x00, 0x10}), HexRecord(0x0000, 0, {1}), ":00000001FF"}));
    EXPECT_EQ(prompts.Recorded().back().Text, "The file holds no data!");
    EXPECT_EQ(gFileLoaded, 0);
    EXPECT_TRUE(State() == state);
}

TEST_F(ChipLoadingBadInput, AFileLargerThanTheChipLoadsWhatFits) {
    const int chipBytes = 512 * 1024;  // NRF52832-QFAA, no NVM
    const QString file = WriteFile("big.bin", QByteArray(chipBytes + 1, '\x5A'));
    Load(file);
    // The first byte past 512 KB is 0x80000, and that is the address the box names.
    EXPECT_EQ(prompts.Recorded().back().Text, QString("File Address is out of Chip : 0x%1!").arg("00080000"));
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(gImageBuf[chipBytes - 1], 0x5A);
    EXPECT_EQ(gImageBuf[chipBytes], 0xFF);
    // The sum counts only the bytes that fit: 0x5A * 524,288.
    EXPECT_EQ(gFileAcc32, 0x5Au * chipBytes);
}

TEST_F(ChipLoadingTest, MxdFilesOfBothLayoutsLoadAndLayoutAGetsItsHeader) {
    const TChipMenuRow *mxd = nullptr;
    for (const TChipMenuRow &row : ChipMenuRows()) {
        // Keeps the last MXD entry in the menu whose sub-type is at least 0x20, so its HEX files
        // use the MXD loader.
        if (row.Kind == TChipRowKind::Entry && row.Param.Series == csMxd && row.Param.SubType >= 0x20) mxd = &row;
    }
    ASSERT_NE(mxd, nullptr);
    Choose(mxd->Caption);
    // A file with the upper address 0x0001 and data at 0x8800 is read as layout B, and its bytes
    // land at 0x4800 in the image.
    Load(WriteHex("b.hex", {HexRecord(0x0000, 4, {0x00, 0x01}), HexRecord(0x8800, 0, {0x11, 0x22})}));
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(log.Lines().filter("> MXD2657xx HEX Version B!").size(), 1);
    EXPECT_FALSE(prompts.Texts().contains("The file holds no data!"));
    EXPECT_TRUE(ImageHolds(0x4800, {0x11, 0x22}));

    // Layout A: 1024 + 32 bytes counted from 0x20002000 on.
    std::vector<std::string> lines{HexRecord(0x0000, 4, {0x00, 0x01}), HexRecord(0x4000, 0, {1}),
                                   HexRecord(0x0000, 4, {0x20, 0x00})};
    // 1056 bytes in 16-byte records: 66 records from 0x2000.
    for (std::uint16_t a = 0x2000; a < 0x2000 + 1056; a += 16) lines.push_back(HexRecord(a, 0, TBytes(16, 0x33)));
    gFileLoaded = 0;
    Load(WriteHex("a.hex", lines));
    EXPECT_EQ(gFileLoaded, 1);
    EXPECT_EQ(log.Lines().filter("> MXD2657xx HEX Version A!").size(), 1);
    EXPECT_FALSE(prompts.Texts().contains("The file holds no data!"));
    EXPECT_EQ(gImageBuf[0x38008], 0xF0);  // the header's fixed tail
    EXPECT_EQ(gConfigBuf[0], 32);         // the data length behind the header's kilobyte
}

TEST_F(ChipLoadingBadInput, AnMxdImageTooShortForItsHeaderDoesNotLoad) {
    const TChipMenuRow *mxd = nullptr;
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind == TChipRowKind::Entry && row.Param.Series == csMxd && row.Param.SubType >= 0x20) mxd = &row;
    }
    ASSERT_NE(mxd, nullptr);
    Choose(mxd->Caption);
    gFileLoaded = 0;
    imageBefore = gImageBuf;
    configBefore = gConfigBuf;
    state = State();
    // Two bytes at 0x2000 under the upper address 0x2000 are far fewer than the 1056 the header
    // needs, so nothing loads and neither buffer changes.
    Load(WriteHex("short.hex", {HexRecord(0x0000, 4, {0x00, 0x01}), HexRecord(0x4000, 0, {1, 2, 3}),
                                HexRecord(0x0000, 4, {0x20, 0x00}), HexRecord(0x2000, 0, {4, 5})}));
    EXPECT_EQ(gFileLoaded, 0);
    EXPECT_TRUE(gImageBuf == imageBefore);
    EXPECT_TRUE(gConfigBuf == configBefore);
}

// ---- Through the main window ----------------------------------------------------------------

class ChipLoadingWindow : public ModelFixture {
protected:
    // The option dialog runner records each dialog's object name and returns Rejected without
    // showing it, so no modal loop blocks the test.
    void SetUp() override {
        ModelFixture::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        chipForm = std::make_unique<TChipSeltForm>(window.get());
        window->AttachChipForm(*chipForm);
        window->SetChipSeltForm(chipForm.get());
        SetOptionDialogRunner([this](QDialog &dialog) {
            shownDialogs << dialog.objectName();
            return int{QDialog::Rejected};
        });
    }
    // The runner is cleared first. The chip form is deleted before the window because the window
    // is its Qt parent, and deleting the window first would also delete the chip form under its
    // unique_ptr.
    void TearDown() override {
        SetOptionDialogRunner(nullptr);
        chipForm.reset();
        window.reset();
        ModelFixture::TearDown();
    }
    // The chip button, with the operator picking `item` from the chip menu.
    void ChooseFromMenu(const char *item) {
        // Instead of showing the menu, the popup runner triggers the action named `item`. If there
        // is no such action, nothing happens, and the deadline below closes the dialog.
        chipForm->SetPopupRunner([this, item](QMenu &, const QPoint &) {
            QAction *action = chipForm->findChild<QAction *>(QString::fromLatin1(item));
            if (action) action->trigger();
        });
        QTimer deadline;  // a dialog left open fails the test instead of hanging it
        deadline.setSingleShot(true);
        // The timer fires inside the chip dialog's modal loop that DevButtonClick runs, so a
        // dialog left open is rejected and the test goes on.
        QObject::connect(&deadline, &QTimer::timeout, chipForm.get(), [this] {
            ADD_FAILURE() << "the chip dialog did not close";
            chipForm->reject();
        });
        deadline.start(10000);
        window->DevButtonClick();
    }
    int LinesEndingWith(const QString &tail) const {
        const QStringList lines = log.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(tail); }));
    }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TChipSeltForm> chipForm;
    QStringList shownDialogs;
};

TEST_F(ChipLoadingWindow, ChosenChipThenAHexFileMadeBySrecCat) {
    const QString tool = QStandardPaths::findExecutable("srec_cat");
    if (tool.isEmpty()) GTEST_SKIP() << "srec_cat not found (Debian package srecord)";
    const TMainVQX4Form &f = window->Form();

    ChooseFromMenu("NRF52832QFAA1");
    EXPECT_EQ(LinesEndingWith("Chip \"NRF52832-QFAA\" is selectd!"), 1);  // the reaction ran once
    EXPECT_EQ(f.MCUNameEdit->text(), "NRF52832-QFAA");
    EXPECT_EQ(f.lbFlashSize->text(), "Flash Size=512KB,Page Size=4096B");
    EXPECT_EQ(gChipSelected, 1);
    EXPECT_EQ(f.HexViewer->model()->rowCount(), 0);

    // 300 bytes from 0x1000 on, written as Intel HEX by the peer tool.
    QByteArray data;
    // The bytes follow i * 7 + 3, cut to eight bits.
    for (int i = 0; i < 300; ++i) data += static_cast<char>(i * 7 + 3);
    const QString bin = appDir.path() + "/image.bin";
    const QString hex = appDir.path() + "/Image.Hex";
    QFile out(bin);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(data);
    out.close();
    QProcess peer;
    // srec_cat reads the binary, moves it to 0x1000 and writes it out as Intel HEX.
    peer.start(tool, {bin, "-binary", "-offset", "0x1000", "-o", hex, "-intel"});
    ASSERT_TRUE(peer.waitForFinished(30000));
    ASSERT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();

    prompts.QueueFileName(hex);
    f.SpdBtnOpen->click();
    ASSERT_EQ(gFileLoaded, 1);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), gImageBuf.begin() + 0x1000,
                           [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; }));
    EXPECT_EQ(gImageBuf[0x0FFF], 0xFF);
    // 0x1000 + 300 = 0x112C, the first byte after the data, which must stay erased.
    EXPECT_EQ(gImageBuf[0x112C], 0xFF);
    EXPECT_EQ(f.StatusPanels[2]->text(), hex);
    EXPECT_EQ(f.StatusPanels[2]->toolTip(), hex);
    EXPECT_EQ(LinesEndingWith("File Start Address = 0x001000."), 1);
    EXPECT_EQ(LinesEndingWith("File End Address   = 0x00112B."), 1);
    const QAbstractItemModel *grid = f.HexViewer->model();
    // The grid covers the whole 512 KB flash at 16 bytes per row: 32,768 rows.
    EXPECT_EQ(grid->rowCount(), 512 * 1024 / 16);  // the whole flash
    // Row 0x100 is address 0x1000, since each row holds 16 bytes.
    EXPECT_EQ(grid->index(0x100, 0).data().toString(), "0x00001000");
    // Column 2 holds the row's second byte: 1 * 7 + 3 = 10, shown as 0A.
    EXPECT_EQ(grid->index(0x100, 2).data().toString(), "0A");  // the second byte, 1 * 7 + 3
    EXPECT_TRUE(f.StatusPanels[0]->text().startsWith("AccSum: 0x"));
}

TEST_F(ChipLoadingWindow, ConfigurationAboutAndDetectTimeControls) {
    const TMainVQX4Form &f = window->Form();
    ChooseFromMenu("NRF52832QFAA1");
    f.ChkBoxLockBug->setChecked(true);
    f.ChkBoxDisHWP->setChecked(true);
    f.Btn52xCFG->click();
    EXPECT_EQ(shownDialogs, QStringList{"Cfg52xUICRForm"});
    // Both boxes ticked give 0xFF5A, and its low byte goes into the UICR copy at 0x208.
    EXPECT_EQ(gLockWord, 0xFF5A);
    EXPECT_EQ(gConfigBuf[0x208], 0x5A);

    TAboutForm about(window.get());
    window->SetAboutForm(&about);
    f.About1->trigger();
    EXPECT_EQ(shownDialogs.back(), "AboutForm");

    // The detect-time spin boxes are enabled only while the auto-detect box is ticked.
    f.CheckBoxAut->setChecked(true);
    EXPECT_TRUE(f.SpinEditIn->isEnabled());
    EXPECT_TRUE(f.SpinEditOut->isEnabled());
    f.CheckBoxAut->setChecked(false);
    EXPECT_FALSE(f.SpinEditIn->isEnabled());
    EXPECT_FALSE(f.SpinEditOut->isEnabled());

    // An empty name stands for a cancelled dialog: nothing loads.
    prompts.QueueFileName(QString());  // Load More, the dialog cancelled: nothing happens
    f.SpeedButtonLM->click();
    EXPECT_EQ(gFileLoaded, 0);
}

// Data only outside the flash is data all the same: an nRF52 file of UICR words, an OTP part's
// file for its NVM area.
TEST_F(ChipLoadingWindow, FilesWithDataOnlyOutsideTheFlashLoad) {
    const struct {
        const char *Item;
        std::vector<std::string> Records;
        std::uint8_t *Byte;
    } cases[] = {
        {"NRF52832QFAA1",
         {HexRecord(0x0000, 4, {0x10, 0x00}), HexRecord(0x1080, 0, {0x12})},
         &gConfigBuf[0x80]},
        {"NRF24LE1xxOTP1", {HexRecord(0x4400, 0, {0x12})}, &gImageBuf[0x4400]},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Item);
        ChooseFromMenu(c.Item);
        // Each chip choice clears gFileLoaded, so the case starts without a file.
        ASSERT_EQ(gFileLoaded, 0);
        QFile file(appDir.filePath(QStringLiteral("outside.hex")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const std::string &r : c.Records) file.write(QByteArray::fromStdString(r + "\n"));
        file.close();
        prompts.QueueFileName(file.fileName());
        window->Form().SpdBtnOpen->click();
        EXPECT_EQ(gFileLoaded, 1);
        EXPECT_FALSE(prompts.Texts().contains("The file holds no data!"));
        EXPECT_EQ(*c.Byte, 0x12);
    }
}

// ---- On the line: a load without data programs nothing -----------------------------------------

class EmptyLoadOnTheLine : public ChipWindowRig {
protected:
    void SetUp() override {
        ChipWindowRig::SetUp();
        ReadyChannels(1);
        Choose("NRF24LE1-F16xx (Flash)");  // 16 KB
        ASSERT_EQ(gChipSelected, 1);
    }
    // Writes `text` into the program folder as `name`; its path is queued for the next open dialog.
    void QueueFile(const QString &name, const QByteArray &text) {
        QFile f(appDir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
        f.close();
        prompts.QueueFileName(f.fileName());
    }
    void Load(const QByteArray &text, const QString &name = QStringLiteral("line.hex")) {
        QueueFile(name, text);
        window->Form().SpdBtnOpen->click();
    }

    TScriptedPrompts prompts;
};

TEST_F(EmptyLoadOnTheLine, ProgramStartsNothingWithoutAFile) {
    // An empty file, and one that holds only the end-of-file record.
    for (const QByteArray &text : {QByteArray(), QByteArray(":00000001FF\n")}) {
        Load(text);
        EXPECT_EQ(prompts.Texts().back(), "The file holds no data!");
        window->Form().Programming1->trigger();
        // Program refuses without a loaded file, and channel 1 stays free.
        EXPECT_EQ(prompts.Texts().back(), "Please load object file!");
        EXPECT_EQ(gChannelBusy[0], 0);
    }
    // After the box has caught up, it has received nothing.
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).ReceivedCount(), 0u);
}

TEST_F(EmptyLoadOnTheLine, ProgramAfterAnEmptyLoadWritesTheEarlierFile) {
    // Three bytes at 0x10; the fourth byte, at 0x13, stays erased at 0xFF on the box.
    Load(QByteArray::fromStdString(HexRecord(0x0010, 0, {0x12, 0x34, 0x56}) + "\n:00000001FF\n"));
    ASSERT_EQ(gFileLoaded, 1);
    // The empty load keeps the earlier file, and Program writes that file.
    Load(":00000001FF\n");
    EXPECT_EQ(prompts.Texts().back(), "The file holds no data!");
    window->Form().Programming1->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(ChannelMessages(log, 0).contains("Main Flash Programming Success!"));
    EXPECT_EQ(Box(0).Read(boxsim::TArea::Flash, 0x10, 4), (TBytes{0x12, 0x34, 0x56, 0xFF}));
}

// A one-time programmable part passes over what lies outside its flash and NVM windows without a
// word; a file that holds nothing else has nothing to program, however its records read.
TEST_F(EmptyLoadOnTheLine, OtpPartsProgramNothingFromAFileWithNoDataInTheirWindows) {
    const char *chips[] = {"NRF24LE1-Oxxxx (OTP)", "NRF24LU1P-OTP", "NRF31562xx_OTP", "nRF31512X-OTP"};
    const struct {
        const char *Name;
        QByteArray Text;
    } files[] = {
        // Above the flash and every NVM area, and in the second 128 KB.
        {"outside.hex", QByteArray::fromStdString(HexRecord(0x9000, 0, {1, 2, 3}) + "\n" +
                                                  HexRecord(0x0000, 4, {0x00, 0x02}) + "\n" +
                                                  HexRecord(0x0010, 0, {4}) + "\n:00000001FF\n")},
        {"outside.s19",
         "S1069000010203"
         "63\nS9030000FC\n"},
        {"no-bytes.s19", "S1030000FC\n"},
    };
    prompts.WatchLog(log);
    for (const char *chip : chips) {
        Choose(chip);
        for (const auto &f : files) {
            SCOPED_TRACE(testing::Message() << chip << ", " << f.Name);
            // The copy is made on the heap, since it holds the whole image.
            const auto image = std::make_unique<std::array<std::uint8_t, kImageBufSize>>(gImageBuf);
            Load(f.Text, QString::fromLatin1(f.Name));
            ASSERT_FALSE(prompts.Texts().isEmpty());
            EXPECT_EQ(prompts.Texts().back(), "The file holds no data!");
            EXPECT_TRUE(prompts.Recorded().back().LastLogLine.endsWith(" The file holds no data!"));
            // The chip choice cleared gFileLoaded, and a load without data leaves it at 0, so
            // Program refuses.
            EXPECT_EQ(gFileLoaded, 0);
            EXPECT_TRUE(gImageBuf == *image);
            window->Form().Programming1->trigger();
            EXPECT_EQ(prompts.Texts().back(), "Please load object file!");
            EXPECT_EQ(gChannelBusy[0], 0);
        }
    }
    ASSERT_TRUE(SyncWithBox(0));
    EXPECT_EQ(Box(0).ReceivedCount(), 0u);
}

// ---- NRF24LE1: the data memory the operator loaded -------------------------------------------

class Nrf24le1NvmOnTheLine : public EmptyLoadOnTheLine {
protected:
    void LoadMore(const QByteArray &text, const QString &name) {
        QueueFile(name, text);
        window->Form().SpeedButtonLM->click();
    }
    // "Load NVM Data" with a file of 1024 bytes of `value`.
    void LoadNvmData(std::uint8_t value) {
        // 1024 bytes, the size of the NVM area from 0x4400 to 0x47FF.
        QueueFile(QStringLiteral("data.bin"), QByteArray(1024, static_cast<char>(value)));
        window->Form().LoadNVMData1->trigger();
    }
    // Program, then what the box holds in its NVM area.
    std::vector<std::uint8_t> ProgramAndReadNvm() {
        // The box's NVM area is zeroed first, so the read shows only what Program wrote there.
        Box(0).Write(boxsim::TArea::Nvm, 0, std::vector<std::uint8_t>(1024, 0x00));
        window->Form().Programming1->trigger();
        EXPECT_TRUE(WaitIdle());
        return Box(0).Read(boxsim::TArea::Nvm, 0, 1024);
    }
    // Checks the 1024 image bytes from 0x4400 up to, but not including, 0x4800.
    static bool NvmAreaHolds(std::uint8_t value) {
        return std::all_of(gImageBuf.begin() + 0x4400, gImageBuf.begin() + 0x4800,
                           [value](std::uint8_t b) { return b == value; });
    }
};

// No object file addresses the data memory, so a Load More leaves the NVM data loaded with "Load
// NVM Data" where it is, "Write NVM Data" ticked, and Program writes it.
TEST_F(Nrf24le1NvmOnTheLine, LoadMoreKeepsTheNvmDataLoadedForIt) {
    for (const char *chip : {"NRF24LE1-F16xx (Flash)", "NRF24LE1-Oxxxx (OTP)"}) {
        SCOPED_TRACE(chip);
        Choose(chip);
        Load(QByteArray::fromStdString(HexRecord(0x0010, 0, {0x12, 0x34}) + "\n:00000001FF\n"));
        ASSERT_EQ(gFileLoaded, 1);
        LoadNvmData(0x3C);
        ASSERT_TRUE(NvmAreaHolds(0x3C));
        ASSERT_TRUE(window->Form().CheckBoxNVM->isChecked());

        LoadMore(QByteArray::fromStdString(HexRecord(0x0100, 0, {0x56}) + "\n:00000001FF\n"),
                 QStringLiteral("more.hex"));
        EXPECT_EQ(gImageBuf[0x100], 0x56);
        EXPECT_TRUE(NvmAreaHolds(0x3C));
        EXPECT_TRUE(window->Form().CheckBoxNVM->isChecked());
        EXPECT_EQ(ProgramAndReadNvm(), std::vector<std::uint8_t>(1024, 0x3C));
        EXPECT_EQ(Box(0).Read(boxsim::TArea::Flash, 0x10, 2), (TBytes{0x12, 0x34}));
    }
}

// The OTP part's file may carry its NVM data itself (its NVM window): the load keeps it.
TEST_F(Nrf24le1NvmOnTheLine, OtpFileKeepsTheNvmDataItCarries) {
    Choose("NRF24LE1-Oxxxx (OTP)");
    Load(QByteArray::fromStdString(HexRecord(0x0010, 0, {0x12}) + "\n" + HexRecord(0x4400, 0, {0xA1, 0xA2}) +
                                   "\n:00000001FF\n"));
    ASSERT_EQ(gFileLoaded, 1);
    EXPECT_EQ(gImageBuf[0x4400], 0xA1);
    EXPECT_EQ(gImageBuf[0x4401], 0xA2);
    EXPECT_TRUE(window->Form().CheckBoxNVM->isChecked());
    // Only the two bytes the file carries are set; the rest of the NVM area is 0xFF, as the load
    // left it erased.
    std::vector<std::uint8_t> nvm(1024, 0xFF);
    nvm[0] = 0xA1, nvm[1] = 0xA2;
    EXPECT_EQ(ProgramAndReadNvm(), nvm);
}

}  // namespace
}  // namespace quenby::test
