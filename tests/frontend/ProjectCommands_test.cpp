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
#include <QSpinBox>
#include <QTableView>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "chip/HdlPrjRdWtRT.h"
#include "link/CmdPackets.h"
#include "link/DefinVQX4.h"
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
    // The earlier chip's layout left this box disabled, as a choice by hand would.
    EXPECT_EQ(opened.Controls["ChkBoxLockPag"], "off (disabled)");
    opened.Controls["ChkBoxLockPag"] = "off";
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

}  // namespace
}  // namespace quenby::test
