// Project commands through the main window: a project saved from one state and opened over
// another brings back the chip, the image, the option controls, the views and the S/N fields; a
// corrupted or cancelled open changes nothing.

#include "frontend/ProjectCommands.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "chip/HdlPrjRdWtRT.h"
#include "link/BufferAccess.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
#include "tests/common/IntelHexRecord.h"
#include "tests/common/ScriptedPrompts.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

// Every named check box, spin edit, combo box and line edit of the window with its value and
// enabled state, and what the window shows beside them.
using TControlMap = std::map<std::string, std::string>;

struct TWindowState {
    TControlMap Controls;
    std::string Panel2;
    int FlashRows = 0;
    int UicrRows = 0;
    std::string ChipName;
    std::uint8_t Family = 0, Series = 0, SubType = 0, ChipSelected = 0, FileLoaded = 0;
    std::uint16_t FlashKB = 0, ChipFlashKB = 0;
    std::uint32_t FlashStart = 0, FlashEnd = 0, RangeStart = 0, RangeEnd = 0;
    std::vector<std::uint8_t> Image, Config;

    bool operator==(const TWindowState &) const = default;
};

// The settings block the next command sends, without its three random bytes.
std::vector<std::uint8_t> SettingsBlockSent() {
    TSettingsBlock block = MakeSettingsBlock();
    for (std::size_t i : {4, 6, 7}) block[i] = 0;
    return {block.begin(), block.end()};
}

class ProjectCommandsTest : public ChipWindowFixture {
protected:
    void SetUp() override {
        ChipWindowFixture::SetUp();
        path = appDir.filePath("line.TQP");
    }

    TMainVQX4Form &Form() { return const_cast<TMainVQX4Form &>(window->Form()); }

    TControlMap Controls() {
        TControlMap m;
        for (QWidget *w : window->findChildren<QWidget *>()) {
            const QString name = w->objectName();
            if (name.isEmpty()) continue;
            QString value;
            if (auto *b = qobject_cast<QCheckBox *>(w))
                value = b->isChecked() ? "on" : "off";
            else if (auto *s = qobject_cast<QSpinBox *>(w))
                value = QString::number(s->value());
            else if (auto *c = qobject_cast<QComboBox *>(w))
                value = QString::number(c->currentIndex());
            else if (auto *e = qobject_cast<QLineEdit *>(w))
                value = e->text();
            else
                continue;
            m[name.toStdString()] = (value + (w->isEnabled() ? "" : " (disabled)")).toStdString();
        }
        m["RadioGpVolt"] = std::to_string(Form().RadioGpVoltGroup->checkedId());
        return m;
    }

    TWindowState State() {
        TWindowState s;
        s.Controls = Controls();
        s.Panel2 = Form().StatusPanels[2]->text().toStdString();
        s.FlashRows = Form().HexViewer->model()->rowCount();
        s.UicrRows = Form().UICR_View->model()->rowCount();
        s.ChipName = gChipName.toStdString();
        s.Family = gChipFamily, s.Series = gChipSeries, s.SubType = gChipSubType;
        s.ChipSelected = gChipSelected, s.FileLoaded = gFileLoaded;
        s.FlashKB = gFlashSizeKB, s.ChipFlashKB = gChipFlashSizeKB;
        s.FlashStart = gFlashStart, s.FlashEnd = gFlashEnd;
        s.RangeStart = gDataRangeStart, s.RangeEnd = gDataRangeEnd;
        s.Image.assign(gImageBuf.begin(), gImageBuf.begin() + 0x100000);
        s.Config.assign(gConfigBuf.begin(), gConfigBuf.begin() + 4096);
        return s;
    }

    // Fills the image's first `bytes` with a pattern that differs from every erased image.
    static void FillImage(std::uint32_t from, std::uint32_t bytes) {
        for (std::uint32_t i = 0; i < bytes; ++i)
            gImageBuf[from + i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    }

    void Save() {
        prompts.QueueFileName(path);
        window->SavetoTorvelProject1Click();
        ASSERT_TRUE(QFile::exists(path));
    }
    void Open() {
        prompts.QueueFileName(path);
        window->LoadfromTorvelProject1Click();
    }
    int LogCount(const QString &text) const {
        const QStringList lines = log.Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); }));
    }

    TScriptedPrompts prompts;
    QString path;
};

// The values of the controls a project carries, beside the check boxes.
struct TCarried {
    bool on;  // every carried check box, except "Shut VO After Programming" (the opposite)
    int pwr, clk, in, out, volt, num;
    const char *sn, *gain, *addr;
};

void SetCarriedControls(TMainVQX4Form &f, const TCarried &v) {
    f.SpinEditPwr->setValue(v.pwr);
    f.ComBoxSpdCLK->setCurrentIndex(v.clk);
    f.SpinEditIn->setValue(v.in);
    f.SpinEditOut->setValue(v.out);
    f.RadioGpVoltGroup->button(v.volt)->setChecked(true);
    // The S/N box first on, last off: its handler unchecks the on-line box when it goes off.
    if (v.on) f.CheckBoxSN->setChecked(true);
    for (QCheckBox *b :
         {f.CheckBoxAut, f.ChkBoxDelay, f.SNOrderChk, f.ChkBoxBLDrv, f.ChkBoxNotBlk, f.ChkBoxStrChip,
          f.CheckBoxCtrl, f.ChkBoxLockBug, f.ChkBoxDisHWP, f.ChkBoxErsRST, f.ChkBoxSNDP, f.ChkBoxPCSN})
        b->setChecked(v.on);
    f.CheckBoxSN->setChecked(v.on);
    f.ChkBoxShutPow->setChecked(!v.on);
    f.SpinEditNum->setValue(v.num);
    f.SNEdit->setText(v.sn);
    f.GainEdit->setText(v.gain);
    f.AddrEdit->setText(v.addr);
}

// An nRF52 state with every control the project carries away from its start value.
void SetNrf52State(TMainVQX4Form &f) {
    SetCarriedControls(f, {true, 120, 3, 600, 900, 1, 5000, "123456", "3", "0x00001000"});
}

// Every carried control changed again, and the buffers erased.
void ChangeEverything(TMainVQX4Form &f) {
    SetCarriedControls(f, {false, 40, 5, 300, 330, 2, 100, "0x00000009", "1", "0x00002000"});
    gImageBuf.fill(0xFF);
    gConfigBuf.fill(0xFF);
}

TEST_F(ProjectCommandsTest, OpenBringsBackChipImageControlsViewsAndSerialNumbersOfTheSave) {
    Choose("NRF52832-QFAA");
    FillImage(0, 512 * 1024);
    gFileLoaded = 1;
    gLoadedFileName = "fw.hex";
    window->RefreshDataViews();
    SetNrf52State(Form());
    Save();
    const std::vector<std::uint8_t> sent = SettingsBlockSent();
    TWindowState saved = State();

    Choose("CC2530F256");
    ChangeEverything(Form());
    ASSERT_NE(State(), saved);
    Open();

    TWindowState opened = State();
    EXPECT_EQ(opened.Panel2, "fw.hex");
    // Nothing of the chip chosen in between shows: not even a box its layout disabled.
    EXPECT_EQ(opened.Controls, saved.Controls);
    EXPECT_EQ(opened.ChipName, "NRF52832-QFAA");
    EXPECT_GT(opened.FlashRows, 0);
    EXPECT_EQ(opened.ChipSelected, 1);
    EXPECT_EQ(opened.FileLoaded, 1);
    opened.Panel2 = saved.Panel2;
    EXPECT_EQ(opened, saved);
    // The next command sends what a command before the save sent.
    ASSERT_TRUE(window->CollectControlSettings());
    EXPECT_EQ(SettingsBlockSent(), sent);
}

// A CC85xx project (flash from 0x8000) opened while an nRF52 is chosen.
TEST_F(ProjectCommandsTest, ProjectOfAnotherChipKeepsItsFlashRangeAndBlockValues) {
    Choose("CC8520xxx");
    gFlashStart = 0x8000;
    gFlashEnd = 0x8000 + gFlashSizeKB * 1024u - 1;
    FillImage(0x8000, gFlashSizeKB * 1024u);
    Form().ComBoxSpdCLK->setCurrentIndex(4);
    Form().ChkBoxLockBug->setChecked(true);
    Save();
    const std::uint16_t kb = gFlashSizeKB;
    const std::uint8_t controlFlags = gControlFlags;
    const std::uint16_t lockWord = gLockWord, cfgCrc = gCfgCrc, cfgAcc = gCfgAcc;

    Choose("NRF52832-QFAA");
    const int reactionsBefore = LogCount("is selectd!");
    Open();

    EXPECT_EQ(LogCount("is selectd!") - reactionsBefore, 1);
    EXPECT_EQ(gChipFamily, '#');
    EXPECT_EQ(gFlashSizeKB, kb);
    EXPECT_EQ(gChipFlashSizeKB, kb);
    EXPECT_EQ(gFlashStart, 0x8000u);
    EXPECT_EQ(gFlashEnd, 0x8000u + kb * 1024u - 1);
    EXPECT_EQ(gDataRangeStart, 0x8000u);
    EXPECT_EQ(gDataRangeEnd, gFlashEnd);
    EXPECT_EQ(gSclkCode, 15);
    EXPECT_EQ(gControlFlags, controlFlags);
    EXPECT_EQ(gLockWord, lockWord);
    // The UICR view is not drawn for this family, so the option area's check values stay.
    EXPECT_EQ(gCfgCrc, cfgCrc);
    EXPECT_EQ(gCfgAcc, cfgAcc);
    EXPECT_EQ(Form().ComBoxSpdCLK->currentIndex(), 4);
    EXPECT_EQ(gImageBuf[0x8000 + 5], static_cast<std::uint8_t>(5 * 7));
}

TEST_F(ProjectCommandsTest, ClockCode127ShowsNoItemAndIsSentAgain) {
    Choose("NRF52832-QFAA");
    Form().ComBoxSpdCLK->setCurrentIndex(-1);
    Save();
    ASSERT_EQ(gSclkCode, 127);
    Form().ComBoxSpdCLK->setCurrentIndex(2);
    ASSERT_TRUE(window->CollectControlSettings());
    Open();
    EXPECT_EQ(gSclkCode, 127);
    EXPECT_EQ(Form().ComBoxSpdCLK->currentIndex(), -1);
    ASSERT_TRUE(window->CollectControlSettings());
    EXPECT_EQ(gSclkCode, 127);
}

// An OTP part keeps its S/N relative to the NVM start; the edit shows it absolute, so the next
// command places and sends it as before the save.
TEST_F(ProjectCommandsTest, SerialNumberInNvmAreaSurvivesSaveAndOpen) {
    Choose("NRF24LE1-Oxxxx (OTP)");
    TMainVQX4Form &f = Form();
    f.CheckBoxSN->setChecked(true);
    f.AddrEdit->setText("0x00004410");
    Save();
    ASSERT_EQ(gSnAddress, 0x10u);
    f.AddrEdit->setText("0x00000100");
    Open();
    EXPECT_EQ(f.AddrEdit->text(), "0x00004410");
    EXPECT_EQ(gSnAddress, 0x10u);
    ASSERT_TRUE(window->CollectControlSettings());
    EXPECT_EQ(gSnAddress, 0x10u);
    EXPECT_NE(gControlFlags & 0x20, 0);
}

// The option controls each chip's project values give, without the window.
TEST_F(ProjectCommandsTest, ProtectionBoxesFollowTheProjectValuesOfEachFamily) {
    using B = std::optional<bool>;
    struct TCase {
        std::uint8_t family, series;
        std::uint16_t lockWord;
        std::uint8_t writeArea, cfgByte1, rowByte0, rowByte15;
        B lockBug, lockPag, nvm, disHwp, writeUicr;
        std::optional<int> nupp;
    };
    const B n = std::nullopt;
    const TCase cases[] = {
        {'#', 0x90, 0x8001, 0x01, 0xFF, 0xFF, 0xFF, true, n, true, n, n, n},
        {'#', 0x90, 0x8000, 0x04, 0xFF, 0xFF, 0xFF, false, n, false, n, n, n},
        {'#', 0x20, 0xFFFF, 0x00, 0x01, 0xFF, 0xFF, false, true, n, n, n, n},
        {'#', 0x10, 0xFFFF, 0x00, 0xFE, 0xFF, 0xFF, true, false, n, n, n, n},
        {'#', 0x30, 0xFFFF, 0x00, 0x00, 0x00, 0x7F, true, true, n, n, n, n},
        // Either side of 0x30 the option byte and the lock row disagree: each series reads its own.
        {'#', 0x30, 0xFFFF, 0x00, 0xFF, 0x00, 0x7F, true, true, n, n, n, n},
        {'#', 0x2F, 0xFFFF, 0x00, 0xFF, 0x00, 0x7F, false, false, n, n, n, n},
        {'#', 0x2F, 0xFFFF, 0x00, 0x00, 0xFF, 0xFF, true, true, n, n, n, n},
        {'#', 0x5F, 0xFFFF, 0x00, 0x00, 0x01, 0x80, false, false, n, n, n, n},
        {'#', 0x60, 0x8001, 0x03, 0x00, 0x00, 0x00, n, n, n, n, n, n},
        {'#', 0x80, 0x8001, 0x03, 0x00, 0x00, 0x00, n, n, n, n, n, n},
        {'$', 0x00, 0x00FF, 0x00, 0xFF, 0xFF, 0xFF, true, false, n, n, true, n},
        {'$', 0x00, 0xFF00, 0x00, 0xFF, 0xFF, 0xFF, false, true, n, n, true, n},
        {'$', 0x00, 0xFFFF, 0x02, 0xFF, 0xFF, 0xFF, false, false, n, n, true, n},
        {'$', 0x00, 0xFFFF, 0x00, 0xFF, 0xFF, 0xFF, false, false, n, n, false, n},
        {'$', 0x10, 0xFF5A, 0x00, 0xFF, 0xFF, 0xFF, true, n, n, true, false, n},
        {'$', 0x10, 0xFF00, 0x00, 0xFF, 0xFF, 0xFF, true, n, n, false, false, n},
        {'$', 0x10, 0xFFFF, 0x00, 0xFF, 0xFF, 0xFF, false, n, n, false, false, n},
        {'$', 0x20, 0x05FF, 0x48, 0xFF, 0xFF, 0xFF, false, n, true, n, false, 5},
        {'$', 0x20, 0xFF00, 0x00, 0xFF, 0xFF, 0xFF, true, n, false, n, false, 32},
    };
    for (const TCase &c : cases) {
        gChipFamily = c.family, gChipSeries = c.series, gLockWord = c.lockWord, gWriteAreaFlags = c.writeArea;
        gConfigBuf[1] = c.cfgByte1;
        gFlashEnd = 0x3FFFF;
        gImageBuf[0x3FFF0] = c.rowByte0;
        gImageBuf[0x3FFFF] = c.rowByte15;
        const TProjectControls got = ProjectControlsFromModel(false);
        SCOPED_TRACE(testing::Message() << c.family << " series " << int{c.series} << " lock " << c.lockWord);
        EXPECT_EQ(got.ChkBoxLockBug, c.lockBug);
        EXPECT_EQ(got.ChkBoxLockPag, c.lockPag);
        EXPECT_EQ(got.CheckBoxNVM, c.nvm);
        EXPECT_EQ(got.ChkBoxDisHWP, c.disHwp);
        EXPECT_EQ(got.ChkBoxEnWtUICR, c.writeUicr);
        EXPECT_EQ(got.ComBoxNUPP, c.nupp);
        EXPECT_EQ(got.CheckBoxHWD, c.nupp ? B(c.writeArea == 0x48) : n);
    }
}

TEST_F(ProjectCommandsTest, TimingAndInterfaceControlsFollowTheProjectValues) {
    const std::pair<std::uint8_t, std::optional<int>> clocks[] = {
        {0, 0}, {1, 1}, {3, 2}, {7, 3}, {15, 4}, {31, 5}, {127, -1}, {2, std::nullopt}};
    for (const auto &[code, item] : clocks) {
        gSclkCode = code;
        EXPECT_EQ(ProjectControlsFromModel(false).ComBoxSpdCLK, item) << int{code};
    }
    gPowerStableTime = 5, gChipInTime = 17, gChipOffTime = 20, gAutoDetect = 15;
    gControlFlags = 0xFC, gOpFlags = 0x01, gPowerFlags = 0x05, gNumCtrlOn = 15, gNumCtrlLimit = 700;
    const TProjectControls c = ProjectControlsFromModel(false);
    EXPECT_EQ(std::tie(c.SpinEditPwr, c.SpinEditIn, c.SpinEditOut, c.SpinEditNum),
              std::make_tuple(50, 510, 600, 700));
    EXPECT_EQ(c.RadioGpVolt, 2);  // both voltage bits: the last item
    EXPECT_TRUE(c.CheckBoxAut && c.ChkBoxDelay && c.SNOrderChk && c.ChkBoxBLDrv && c.ChkBoxNotBlk &&
                c.ChkBoxStrChip && c.CheckBoxCtrl && c.ChkBoxSNxOTP);
    EXPECT_FALSE(c.ChkBoxShutPow);
    gControlFlags = 0x04, gOpFlags = 0, gPowerFlags = 0, gNumCtrlOn = 0, gAutoDetect = 0;
    const TProjectControls d = ProjectControlsFromModel(false);
    EXPECT_EQ(d.RadioGpVolt, 1);
    EXPECT_FALSE(d.CheckBoxAut || d.ChkBoxDelay || d.SNOrderChk || d.ChkBoxBLDrv || d.ChkBoxNotBlk ||
                 d.ChkBoxStrChip || d.CheckBoxCtrl || d.ChkBoxSNxOTP);
    EXPECT_TRUE(d.ChkBoxShutPow);
    // The NVM flags come from the header's option bits, unpacked first.
    gPrjOptFlagsA = 0x82;  // has NVM, write NVM data
    EXPECT_EQ(ProjectControlsFromModel(false).CheckBoxNVM, true);
    gPrjOptFlagsA = 0x80;
    EXPECT_EQ(ProjectControlsFromModel(false).CheckBoxNVM, false);
}

// One flag bit at a time: each shows in its own box and in no other.
TEST_F(ProjectCommandsTest, EachFlagBitShowsInItsOwnBox) {
    struct TCase {
        std::uint8_t control, op, power;
        const char *box;  // the one box the bit ticks ("ShutPow" is the one it clears)
    };
    const TCase cases[] = {
        {0x80, 0, 0, "Delay"},  {0x40, 0, 0, "BLDrv"},   {0x20, 0, 0, "SNxOTP"},  {0x10, 0, 0, "SNOrder"},
        {0, 0x01, 0, "NotBlk"}, {0, 0, 0x04, "StrChip"}, {0, 0, 0x01, "ShutPow"}, {0, 0x04, 0x02, ""},
    };
    for (const TCase &c : cases) {
        gChipFamily = '#', gChipSeries = 0x20;
        gControlFlags = c.control, gOpFlags = c.op, gPowerFlags = c.power;
        const TProjectControls got = ProjectControlsFromModel(false);
        const std::map<std::string, bool> boxes = {
            {"Delay", got.ChkBoxDelay},      {"BLDrv", got.ChkBoxBLDrv},   {"SNxOTP", got.ChkBoxSNxOTP},
            {"SNOrder", got.SNOrderChk},     {"NotBlk", got.ChkBoxNotBlk}, {"StrChip", got.ChkBoxStrChip},
            {"ShutPow", !got.ChkBoxShutPow},
        };
        for (const auto &[name, on] : boxes) EXPECT_EQ(on, name == c.box) << c.box << ": " << name;
    }
}

// The open logs the file facts between two one-space lines, as a load by hand does.
TEST_F(ProjectCommandsTest, OpenLogsTheFileFactsBetweenTwoSpaceLines) {
    Choose("NRF52832-QFAA");
    FillImage(0x2000, 0x300);
    gFileLoaded = 1;
    gFileStartAddr = 0x2000;
    gFileEndAddr = 0x22FF;
    gFileAcc32 = 0x0001A2B3;
    Save();
    gFileStartAddr = gFileEndAddr = gFileAcc32 = 0;
    log.Clear();
    Open();
    const QStringList lines = log.Lines();
    const auto first = std::find(lines.begin(), lines.end(), QStringLiteral(" "));
    ASSERT_NE(first, lines.end()) << lines.join('\n').toStdString();
    ASSERT_GE(lines.end() - first, 5);
    QStringList facts(first, first + 5);
    static const QRegularExpression stamp(QStringLiteral("^> [0-9:]+ "));
    for (QString &line : facts) line.replace(stamp, QStringLiteral("> "));
    EXPECT_EQ(facts, QStringList({" ", "> File Start Address = 0x002000.", "> File End Address   = 0x0022FF.",
                                  "> Open File ACC32 CheckSum = 0x0001A2B3.", " "}))
        << facts.join('|').toStdString();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), QStringLiteral(" ")), 2);
}

TEST_F(ProjectCommandsTest, SerialNumberFieldsFollowTheProjectMode) {
    struct TCase {
        std::uint8_t family, series, mode, controlFlags;
        bool sn, text, decimal, otpBox;
        const char *snText, *addrText;
    };
    const TCase cases[] = {
        {'$', 0x10, 0x00, 0x20, false, false, false, true, "0x0001E240", "0x00000410"},
        {'$', 0x10, 0x0F, 0x20, true, false, false, true, "0x0001E240", "0x00000410"},
        {'$', 0x10, 0xA3, 0x00, true, false, true, false, "123456", "0x00000410"},
        {'$', 0x10, 0xA5, 0x00, true, true, false, false, "0x0001E240", "0x00000410"},
        {'$', 0x30, 0x0F, 0x20, true, false, false, false, "0x0001E240", "0x00004810"},
        {'$', 0x30, 0x0F, 0x00, true, false, false, false, "0x0001E240", "0x00000410"},
        {'$', 0x30, 0x00, 0x20, false, false, false, false, "0x0001E240", "0x00000410"},
        {'#', 0x30, 0x0F, 0x20, true, false, false, true, "0x0001E240", "0x00000410"},
    };
    for (const TCase &c : cases) {
        gChipFamily = c.family, gChipSeries = c.series, gSnMode = c.mode, gControlFlags = c.controlFlags;
        gSnValue = 123456, gSnAddress = 0x410, gNvmStart = 0x4400;
        const TProjectControls got = ProjectControlsFromModel(false);
        SCOPED_TRACE(testing::Message()
                     << c.family << " series " << int{c.series} << " mode " << int{c.mode});
        EXPECT_EQ(std::tie(got.CheckBoxSN, got.ChkBoxStrSN, got.ChkBoxSNDP, got.ChkBoxSNxOTP),
                  std::tie(c.sn, c.text, c.decimal, c.otpBox));
        EXPECT_EQ(got.SNEdit, c.snText);
        EXPECT_EQ(got.AddrEdit, c.addrText);
        EXPECT_EQ(gSnAddress, 0x410u);
    }
}

TEST_F(ProjectCommandsTest, FlagBytesPackAndUnpackEveryFlag) {
    struct TCase {
        bool online;
        std::uint8_t nvmData, writeUicr, mxdB, mxdFirst, writeProt, hasUicr, hasNvm, hasNfc, isOtp;
        std::uint8_t a, b;
    };
    const TCase cases[] = {
        {true, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0x85, 0x00},
        {false, 1, 0, 1, 0, 1, 0, 0, 0, 1, 0x2A, 0x02},
        {false, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0x50, 0x01},
        {true, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0xFF, 0x03},
    };
    for (const TCase &c : cases) {
        std::tie(gOptNvmData, gOptWriteUicr, gMxdHexVersionB, gMxdFirstRecordSeen, gOptWriteProtected,
                 gChipHasUicr, gChipHasNvm, gChipHasNfc, gChipIsOtp) =
            std::tie(c.nvmData, c.writeUicr, c.mxdB, c.mxdFirst, c.writeProt, c.hasUicr, c.hasNvm, c.hasNfc,
                     c.isOtp);
        PackProjectFlags(c.online);
        EXPECT_EQ(gPrjOptFlagsA, c.a);
        EXPECT_EQ(gPrjOptFlagsB, c.b);
        gOptNvmData = gOptWriteUicr = gMxdHexVersionB = gMxdFirstRecordSeen = gOptWriteProtected = 7;
        gChipHasUicr = gChipHasNvm = gChipHasNfc = gChipIsOtp = 7;
        UnpackProjectFlags();
        EXPECT_EQ(std::tie(gOptNvmData, gOptWriteUicr, gMxdHexVersionB, gMxdFirstRecordSeen,
                           gOptWriteProtected, gChipHasUicr, gChipHasNvm, gChipHasNfc, gChipIsOtp),
                  std::tie(c.nvmData, c.writeUicr, c.mxdB, c.mxdFirst, c.writeProt, c.hasUicr, c.hasNvm,
                           c.hasNfc, c.isOtp));
    }
}

TEST_F(ProjectCommandsTest, SavedNameGetsTheProjectSuffixOnlyWithoutOne) {
    EXPECT_EQ(ProjectSaveName("/x/line"), "/x/line.TQP");
    EXPECT_EQ(ProjectSaveName("/x/line.tqp"), "/x/line.tqp");
    EXPECT_EQ(ProjectSaveName("/x.d/line"), "/x.d/line.TQP");
}

TEST_F(ProjectCommandsTest, CorruptedOrCancelledOpenChangesNothing) {
    Choose("NRF52832-QFAA");
    FillImage(0, 4096);
    Save();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    bytes[5000] = static_cast<char>(bytes[5000] ^ 0x10);  // inside the image section
    ASSERT_TRUE(file.seek(0));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();

    Choose("CC2530F256");
    ChangeEverything(Form());
    gFileLoaded = 1;
    const TWindowState before = State();
    Open();
    EXPECT_TRUE(prompts.Texts().contains("Project File Data Has Been Corrupted!"))
        << prompts.Texts().join('|').toStdString();
    EXPECT_EQ(State(), before);

    prompts.QueueFileName(QString());
    window->LoadfromTorvelProject1Click();
    EXPECT_EQ(State(), before);
}

TEST_F(ProjectCommandsTest, CancelledSaveWritesAndCollectsNothing) {
    Choose("NRF52832-QFAA");
    const QStringList logBefore = log.Lines();
    prompts.QueueFileName(QString());
    window->SavetoTorvelProject1Click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(log.Lines(), logBefore);
}

// The start-up tick opens the command-line project without waiting for its message box.
// What the window shows of a chip's NVM area.
struct TNvmShown {
    std::uint8_t HasNvm = 0;
    bool Box = false, Tab = false, LoadMenu = false, SaveMenu = false, WriteMenu = false, ReadMenu = false;
    std::uint16_t ChipFlashKB = 0;

    bool operator==(const TNvmShown &) const = default;
};
std::ostream &operator<<(std::ostream &os, const TNvmShown &n) {
    return os << "nvm " << int{n.HasNvm} << " box " << n.Box << " tab " << n.Tab << " menus " << n.LoadMenu
              << n.SaveMenu << n.WriteMenu << n.ReadMenu << " flash " << n.ChipFlashKB << " KB";
}

// Every chip of the catalogue, saved as a project and opened over a chip of the other kind, has the
// NVM area, box and menus it has when chosen, also where the file keeps only 20 bytes of its name.
TEST_F(ProjectCommandsTest, EveryChipKeepsItsNvmAreaBoxAndMenusThroughAProject) {
    const TMainVQX4Form &f = window->Form();
    const auto shown = [&f] {
        return TNvmShown{gChipHasNvm,
                         !f.CheckBoxNVM->isHidden(),
                         f.ViewPageCtrl->isTabVisible(f.ViewPageCtrl->indexOf(f.TabSheetNVM)),
                         f.LoadNVMData1->isVisible(),
                         f.SaveNVMData1->isVisible(),
                         f.WriteChipNVMData1->isVisible(),
                         f.ReadChipNVMData1->isVisible(),
                         gChipFlashSizeKB};
    };
    const QString cleared = QStringLiteral("The chip has no NVM area");
    for (const TChipMenuRow &row : ChipMenuRows()) {
        if (row.Kind != TChipRowKind::Entry) continue;
        SCOPED_TRACE(row.Caption);
        // Chosen and opened after the same chip, so only the project can make them differ.
        const char *other = row.Param.HasNvm != 0 ? "NRF52832-QFAA" : "NRF24LE1-Oxxxx (OTP)";
        log.Clear();
        Choose(other);
        Choose(row.Caption);
        TNvmShown chosen = shown();
        chosen.ChipFlashKB = row.Param.FlashKB;  // the chip dialog sets it as it closes
        Save();
        Choose(other);
        ASSERT_NE(shown().HasNvm, chosen.HasNvm);
        Open();
        ASSERT_EQ(prompts.Texts().back(), "Project File Open Success!");
        EXPECT_EQ(shown(), chosen);
        EXPECT_EQ(LogCount(cleared), 0);
    }
}

TEST_F(ProjectCommandsTest, CommandLineProjectOpensOnTheStartUpTick) {
    Choose("NRF52832-QFAA");
    Form().ComBoxSpdCLK->setCurrentIndex(4);
    Save();
    Choose("CC2530F256");
    gCmdLineMode = 1;
    gCmdLineProject = path;
    gChannelCount = 0;
    const auto promptsBefore = prompts.Recorded().size();
    window->Timer2Timer();
    EXPECT_EQ(gChipName, "NRF52832-QFAA");
    EXPECT_EQ(Form().ComBoxSpdCLK->currentIndex(), 4);
    EXPECT_EQ(prompts.Recorded().size(), promptsBefore);
    EXPECT_EQ(LogCount("Project File Open Success!"), 1);
}

// ---- On the line: NVM data the project file cannot hold -----------------------------------------

class ProjectNvmOnTheLine : public ChipWindowRig {
protected:
    QString WriteFile(const QString &name, const QByteArray &bytes) {
        QFile f(appDir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    void SaveProject() {
        prompts.QueueFileName(path);
        window->SavetoTorvelProject1Click();
    }

    TScriptedPrompts prompts;
    const QString path = appDir.filePath("nvm.TQP");
    const QString notKept = QStringLiteral("NVM data is not kept in a project file!");
};

class ProjectNvmPartOnTheLine : public ProjectNvmOnTheLine,
                                public ::testing::WithParamInterface<const char *> {};

// The project is saved with "Write NVM Data" ticked; NVM data of another file is then loaded. After
// the project opens, Program writes erased NVM bytes, not that file's. Both parts keep their NVM
// area at 0x4400, behind the 16 KB of flash; the file keeps only 20 bytes of the second's name.
TEST_P(ProjectNvmPartOnTheLine, AnEarlierFilesNvmDataIsNotProgrammedUnderTheProjectsName) {
    ReadyChannels(1);
    Choose(GetParam());
    prompts.QueueFileName(WriteFile("app.hex", ":020010001234A8\n:00000001FF\n"));
    window->Form().SpdBtnOpen->click();
    ASSERT_EQ(gFileLoaded, 1);

    SaveProject();  // the box unticked: nothing to warn about
    EXPECT_FALSE(prompts.Texts().contains(notKept));
    QCheckBox *writeNvm = window->Form().CheckBoxNVM;
    writeNvm->setChecked(true);
    SaveProject();
    const QStringList texts = prompts.Texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({notKept, "Created Project File : " + path}));
    EXPECT_EQ(log.Lines().filter(notKept).size(), 1);

    prompts.QueueFileName(WriteFile("other.bin", QByteArray(1024, '\x3C')));
    window->Form().LoadNVMData1->trigger();
    ASSERT_EQ(gImageBuf[0x4400], 0x3C);
    writeNvm->setChecked(false);

    prompts.QueueFileName(path);
    window->LoadfromTorvelProject1Click();
    ASSERT_EQ(gFileLoaded, 1);
    EXPECT_TRUE(writeNvm->isChecked());
    Box(0).Write(boxsim::TArea::Nvm, 0, std::vector<std::uint8_t>(1024, 0x00));
    window->Form().Programming1->trigger();
    ASSERT_TRUE(WaitIdle());
    EXPECT_TRUE(Box(0).Commands().back() == kWriteNvm);
    EXPECT_EQ(Box(0).Read(boxsim::TArea::Flash, 0x10, 3), (std::vector<std::uint8_t>{0x12, 0x34, 0xFF}));
    EXPECT_EQ(Box(0).Read(boxsim::TArea::Nvm, 0, 1024), std::vector<std::uint8_t>(1024, 0xFF));
}

INSTANTIATE_TEST_SUITE_P(Parts, ProjectNvmPartOnTheLine,
                         ::testing::Values("NRF24LE1-Oxxxx (OTP)", "NRF24LE1-F16xx (Flash)"),
                         [](const auto &info) {
                             return info.index == 0 ? std::string("Otp") : std::string("Flash");
                         });

// ---- On the line: projects written elsewhere, and the nRF5340's protection ----------------------

// A project file's layout, from its size: the flash size in KB fixes where each part stands.
int ProjectFileKB(const QByteArray &f) { return static_cast<int>((f.size() - 7802) / 1025); }
int OptionTagAt(const QByteArray &f) { return 3435 + 1025 * ProjectFileKB(f); }
// The stored sum stands before the 256 trailing random bytes.
void ResumProject(QByteArray &f) {
    const auto sumAt = static_cast<int>(f.size() - 260);
    std::uint32_t sum = 0;
    for (int i = 0; i < sumAt; ++i) sum += static_cast<std::uint8_t>(f[i]);
    PutLe32(reinterpret_cast<std::uint8_t *>(f.data()) + sumAt, sum);
}

class ProjectOnTheLine : public ChipWindowRig {
protected:
    void SetUp() override {
        ChipWindowRig::SetUp();
        ReadyChannels(1);
    }
    void LoadHex(const std::vector<std::string> &records) {
        QFile f(appDir.filePath(QStringLiteral("app.hex")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        for (const std::string &r : records) f.write(QByteArray::fromStdString(r + "\n"));
        f.write(":00000001FF\n");
        f.close();
        prompts.QueueFileName(f.fileName());
        window->Form().SpdBtnOpen->click();
        ASSERT_EQ(gFileLoaded, 1);
    }
    void Save() {
        prompts.QueueFileName(path);
        window->SavetoTorvelProject1Click();
    }
    QByteArray ReadProject() {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }
    void WriteProject(const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    void Open() {
        prompts.QueueFileName(path);
        window->LoadfromTorvelProject1Click();
        ASSERT_EQ(prompts.Texts().back(), "Project File Open Success!");
    }
    void Download() {
        window->Form().Download1->trigger();
        ASSERT_TRUE(WaitIdle());
        ASSERT_TRUE(ChannelMessages(log, 0).contains("Download Success!"));
    }
    int LogCount(const QString &text) const { return static_cast<int>(log.Lines().filter(text).size()); }

    TScriptedPrompts prompts;
    const QString path = appDir.filePath("line.TQP");
};

// A project whose option area holds fewer than 4096 bytes (as another writer may leave it): the
// bytes behind them open erased, not as the file loaded before left them, and are sent so.
TEST_F(ProjectOnTheLine, ShortOptionAreaSendsTheRestErased) {
    Choose("NRF52832-QFAA");
    LoadHex({HexRecord(0x0000, 0, {1, 2, 3, 4})});
    Save();
    QByteArray f = ReadProject();
    const int tag = OptionTagAt(f);
    constexpr int kCount = 0x80;
    f[tag + 4] = static_cast<char>(kCount), f[tag + 5] = 0;
    f.remove(tag + 7 + kCount, 4096 + 4 - kCount);  // the section: R, the bytes, a fresh R per KB
    ResumProject(f);
    WriteProject(f);

    LoadHex({HexRecord(0x0000, 0, {9}), HexRecord(0x0000, 4, {0x10, 0x00}),
             HexRecord(0x1080, 0, std::vector<std::uint8_t>(16, 0x22))});
    ASSERT_EQ(gConfigBuf[0x80], 0x22);
    Open();
    EXPECT_TRUE(std::all_of(gConfigBuf.begin() + kCount, gConfigBuf.begin() + 0x200,
                            [](auto b) { return b == 0xFF; }));
    Download();
    EXPECT_EQ(Box(0).Read(boxsim::TArea::StoredOption, kCount, 16), std::vector<std::uint8_t>(16, 0xFF));
}

// NVM flags in the file of a part without NVM: cleared with one line, and the download sends the
// UICR block rather than the first 4 KB of flash as NVM data. Also for a part whose name the file
// cuts to 20 characters.
TEST_F(ProjectOnTheLine, NvmFlagsOfAPartWithoutNvmAreClearedAndTheUicrIsSent) {
    const QString cleared = QStringLiteral("The chip has no NVM area: the project's NVM flags are cleared.");
    for (const char *chip : {"NRF52810-QFAA", "NRF52820-xxAA-D Version"}) {
        SCOPED_TRACE(chip);
        Choose(chip);
        LoadHex({HexRecord(0x0000, 0, {0x5A, 0x5B}), HexRecord(0x0000, 4, {0x10, 0x00}),
                 HexRecord(0x1080, 0, {0x77})});
        Save();
        Open();  // as saved: no NVM flags, nothing to clear
        EXPECT_EQ(LogCount(cleared), 0);
        QByteArray f = ReadProject();
        f[256] = static_cast<char>(f[256] | 0x82);  // "write NVM" and "has NVM"
        ResumProject(f);
        WriteProject(f);

        Open();
        EXPECT_EQ(LogCount(cleared), 1);
        log.Clear();
        EXPECT_EQ(gChipHasNvm, 0);
        EXPECT_FALSE(window->Form().CheckBoxNVM->isChecked());
        Download();
        const QStringList messages = ChannelMessages(log, 0);
        EXPECT_TRUE(messages.contains("Download UICR/OTP Data......"));
        EXPECT_FALSE(messages.contains("Download NVM Data......"));
        EXPECT_EQ(Box(0).Read(boxsim::TArea::StoredOption, 0, 4096), ConfigBytes(4096));
        EXPECT_EQ(Box(0).Read(boxsim::TArea::StoredOption, 0x80, 1), std::vector<std::uint8_t>{0x77});
    }
}

// Both cores protected when saved: the reopened project ticks both boxes and sends both cores'
// protection again (the app core's word in the option block, the network core's in its check
// values), as the download before the save did.
TEST_F(ProjectOnTheLine, Nrf5340ProjectKeepsBothCoresProtected) {
    const TMainVQX4Form &form = window->Form();
    Choose("NRF5340QKAA");
    LoadHex({HexRecord(0x0000, 0, {0x11, 0x22})});
    form.ChkBoxLockBug->setChecked(true);
    form.ChkBoxLockPag->setChecked(true);
    Download();
    const std::vector<std::uint8_t> shut(4, 0x00);
    ASSERT_EQ(Box(0).Read(boxsim::TArea::StoredOption, 0, 4), shut);
    const std::vector<std::uint8_t> netChecks = Box(0).Read(boxsim::TArea::ProjectBlock, 48, 4);
    Save();

    Choose("NRF52832-QFAA");  // another chip in between, its boxes open
    form.ChkBoxLockBug->setChecked(false);
    Open();
    EXPECT_EQ(gChipName, "NRF5340QKAA");
    EXPECT_TRUE(form.ChkBoxLockBug->isChecked());
    EXPECT_TRUE(form.ChkBoxLockPag->isChecked());
    EXPECT_TRUE(Nrf53CoreProtected(TNrf53Core::App));
    EXPECT_TRUE(Nrf53CoreProtected(TNrf53Core::Net));
    Box(0).ClearReceived();
    Download();
    EXPECT_EQ(Box(0).Read(boxsim::TArea::StoredOption, 0, 4), shut);
    EXPECT_EQ(Box(0).Read(boxsim::TArea::ProjectBlock, 48, 4), netChecks);

    // Saved open, both stay open.
    form.ChkBoxLockBug->setChecked(false);
    form.ChkBoxLockPag->setChecked(false);
    Save();
    Open();
    EXPECT_FALSE(form.ChkBoxLockBug->isChecked());
    EXPECT_FALSE(form.ChkBoxLockPag->isChecked());
    EXPECT_FALSE(Nrf53CoreProtected(TNrf53Core::App));
    EXPECT_FALSE(Nrf53CoreProtected(TNrf53Core::Net));
}

}  // namespace
}  // namespace quenby::test
