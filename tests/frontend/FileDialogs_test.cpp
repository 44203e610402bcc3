// Every file dialog of the main window opens with its own filters, the filter selected first
// and its default extension; the Qt dialog shows each pattern once.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <array>
#include <functional>

#include "frontend/ChipLoading.h"
#include "frontend/MainVQX4.h"
#include "frontend/QtPrompts.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

struct TDialogCase {
    const char *Command;
    std::function<void(TProgrammerVQx &)> Run;
    const char *FirstFilter;  // how the first entry begins
    int Filters;
    int FilterIndex;
    const char *DefaultExt;
};

const char kObject[] = "All Files (*.*)";
const char kBinary[] = "All Binary Files";
const char kObjectExt[] = "*.Hex;*.S1*;*.Bin";

const TDialogCase kDialogs[] = {
    {"Load", [](TProgrammerVQx &w) { w.FileOpenBtnClick(); }, kObject, 5, 5, kObjectExt},
    {"Load More", [](TProgrammerVQx &w) { w.SpeedButtonLMClick(); }, kObject, 5, 5, kObjectExt},
    {"Load UICR Data", [](TProgrammerVQx &w) { w.LoadUICRData1Click(); }, kObject, 5, 5, kObjectExt},
    {"Load NVM Data", [](TProgrammerVQx &w) { w.LoadNVMData1Click(); }, kObject, 5, 5, kObjectExt},
    {"Save File", [](TProgrammerVQx &w) { w.FileSaveBtnClick(); }, kBinary, 1, 1, "*.bin"},
    {"Save UICR Data", [](TProgrammerVQx &w) { w.SaveUICRData1Click(); }, kBinary, 1, 1, "*.bin"},
    {"Save NVM Data", [](TProgrammerVQx &w) { w.SaveNVMData1Click(); }, kBinary, 1, 1, "*.bin"},
    {"Save project", [](TProgrammerVQx &w) { w.SavetoTorvelProject1Click(); },
     "All Torvel Project Files(*.TQP)", 1, 1, "*.TQP"},
    {"Load project", [](TProgrammerVQx &w) { w.LoadfromTorvelProject1Click(); },
     "All Torvel Project File(*.TQP)", 3, 1, "*.TQP"},
    {"Save log", [](TProgrammerVQx &w) { w.SaveinformationtoFile1Click(); }, "All Log Files", 1, 1, "*.log"},
};

class FileDialogsTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        gChipFamily = '$';
        gChipSeries = 0x30;
        gChipSelected = gFileLoaded = 1;
        gNvmSize = 1024;
        window = std::make_unique<TProgrammerVQx>();
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
};

TEST_F(FileDialogsTest, EveryDialogOpensWithItsFiltersIndexAndDefaultExtension) {
    for (const TDialogCase &c : kDialogs) {
        SCOPED_TRACE(c.Command);
        const std::size_t before = prompts.Dialogs().size();
        prompts.QueueFileName(QString());  // cancelled
        c.Run(*window);
        ASSERT_EQ(prompts.Dialogs().size(), before + 1);
        const TFileDialog &d = prompts.Dialogs().back();
        const QStringList filters = d.Filter.split(QStringLiteral(";;"));
        EXPECT_EQ(filters.size(), c.Filters);
        EXPECT_TRUE(filters.value(0).startsWith(QString::fromUtf8(c.FirstFilter)))
            << filters.value(0).toStdString();
        EXPECT_EQ(d.FilterIndex, c.FilterIndex);
        EXPECT_EQ(d.DefaultExt, QString::fromLatin1(c.DefaultExt));
    }
}

TEST(FileDialogs, DefaultSuffixIsTheFirstExtensionNamed) {
    const std::pair<const char *, const char *> cases[] = {
        {"*.bin", "bin"}, {"*.TQP", "TQP"}, {"*.Hex;*.S1*;*.Bin", "Hex"},
        {"*.S1*", ""},    {"", ""},         {"*.*", ""}};
    for (const auto &[ext, suffix] : cases)
        EXPECT_EQ(DefaultSuffixOf(QString::fromLatin1(ext)), suffix) << ext;
}

// A saved name typed without an extension gets the default one; a cancelled dialog stays empty.
TEST(FileDialogs, SavedNameGetsTheDefaultExtensionOnlyWithoutOne) {
    const std::array<std::array<const char *, 3>, 5> cases = {{{"/x/data", "*.bin", "/x/data.bin"},
                                                               {"/x/data.BIN", "*.bin", "/x/data.BIN"},
                                                               {"/x.d/data", "*.bin", "/x.d/data.bin"},
                                                               {"", "*.bin", ""},
                                                               {"/x/data", "*.*", "/x/data"}}};
    for (const auto &[name, ext, saved] : cases)
        EXPECT_EQ(WithDefaultSuffix(QString::fromLatin1(name), QString::fromLatin1(ext)), saved)
            << name << " " << ext;
}

// The Qt dialog selects the filter asked for, shows only the captions (each names its patterns
// already) and gives a saved name the default extension; an open dialog adds none, so a file
// without an extension can still be chosen.
TEST(FileDialogs, QtDialogSelectsTheFilterAndHidesThePatternGroups) {
    QFileDialog open;
    const TFileDialog object = ObjectFileDialog();
    SetUpFileDialog(open, object, false);
    const QStringList filters = open.nameFilters();
    ASSERT_EQ(filters.size(), 5);
    // What the operator sees: the caption alone, its patterns named once.
    EXPECT_EQ(open.selectedNameFilter().toStdString(), "All Hex/Binary Files (*.Hex,*.S1*,*.Bin)");
    EXPECT_TRUE(open.testOption(QFileDialog::HideNameFilterDetails));
    EXPECT_EQ(open.fileMode(), QFileDialog::ExistingFile);
    EXPECT_TRUE(open.defaultSuffix().isEmpty());

    QFileDialog save;
    SetUpFileDialog(
        save, {QString(), QStringLiteral("All Binary Files (*.BIN *.bin)"), 1, QStringLiteral("*.bin"), {}},
        true);
    EXPECT_EQ(save.acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(save.defaultSuffix(), QStringLiteral("bin"));
}

}  // namespace
}  // namespace quenby::test
