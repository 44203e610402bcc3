// Every file dialog of the main window opens with its own filters, the filter selected first
// and its default extension; the Qt dialog shows each pattern once.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <array>
#include <deque>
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

// Each caption as the dialog shows it, then the patterns it matches.
const char kObject[] = "All Files (*.*) (";
const char kBinary[] = "All Binary Files(*.BIN) (";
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
     "All Torvel Project Files(*.TQP) (", 1, 1, "*.TQP"},
    {"Load project", [](TProgrammerVQx &w) { w.LoadfromTorvelProject1Click(); },
     "All Torvel Project File(*.TQP) (", 3, 1, "*.TQP"},
    {"Save log", [](TProgrammerVQx &w) { w.SaveinformationtoFile1Click(); }, "All Log Files(*.Log) (", 1, 1,
     "*.log"},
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

// ---- The application's own dialogs, shown without waiting --------------------------------------

struct TShownDialog {
    QString Title;
    QString Folder;
    QStringList Filters;  // as the filter box lists them
};

QString Canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

// The filter captions as the dialog's filter box lists them.
QStringList ShownFilters(const QFileDialog &dialog) {
    QStringList filters;
    if (auto *combo = dialog.findChild<QComboBox *>(QStringLiteral("fileTypeCombo")))
        for (int i = 0; i < combo->count(); ++i) filters << combo->itemText(i);
    return filters;
}

// The main window with the application's prompts, shown by `runner` (QDialog::exec when none),
// in a working folder of its own, with a chip that has every data area.
class WindowAtWork : public ModelFixture {
protected:
    void StartWindow(TQtPrompts::TModalRunner runner) {
        ASSERT_TRUE(work.isValid());
        startFolder = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(work.path()));
        gChipFamily = '$';
        gChipSeries = 0x30;
        gChipSelected = gFileLoaded = 1;
        gNvmSize = 1024;
        window = std::make_unique<TProgrammerVQx>();
        prompts = std::make_unique<TQtPrompts>(window.get(), std::move(runner));
        SetPrompts(prompts.get());
    }
    void TearDown() override {
        SetPrompts(nullptr);
        prompts.reset();
        window.reset();
        if (!startFolder.isEmpty()) QDir::setCurrent(startFolder);
        ModelFixture::TearDown();
    }

    QTemporaryDir work;
    QString startFolder;
    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TQtPrompts> prompts;
};

// Every message box is recorded and answered OK; every file dialog is recorded, then the operator
// types the next queued name into it and presses Return, or cancels it when none is queued.
class StationDialogs : public WindowAtWork {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(elsewhere.isValid());
        StartWindow([this](QDialog &d) { return Show(d); });
    }
    int Show(QDialog &dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(&dialog)) {
            boxes.push_back({box->windowTitle(), box->text()});
            return QMessageBox::Ok;
        }
        auto *files = qobject_cast<QFileDialog *>(&dialog);
        if (files == nullptr) {
            ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
            return QDialog::Rejected;
        }
        shown.push_back(
            {files->windowTitle(), Canonical(files->directory().absolutePath()), ShownFilters(*files)});
        if (typed.empty()) return QDialog::Rejected;
        files->show();
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) {
            ADD_FAILURE() << "no file name field";
            return QDialog::Rejected;
        }
        // A box the dialog raises itself (a file not found) is recorded and closed, never waited on.
        QTimer::singleShot(0, files, [this] {
            if (auto *refusal = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                refused << refusal->text();
                refusal->reject();
            }
        });
        // A full path: the operator goes to its folder first, then types the name there.
        const QFileInfo path(typed.front());
        typed.pop_front();
        if (path.isAbsolute()) files->setDirectory(path.absolutePath());
        name->setFocus();
        QTest::keyClicks(name, path.isAbsolute() ? path.fileName() : path.filePath());
        // Where the dialog would put the name; never outside the test's folders.
        const QString folder = Canonical(QFileInfo(files->selectedFiles().value(0)).absolutePath());
        if (folder != Canonical(work.path()) && folder != Canonical(elsewhere.path())) {
            ADD_FAILURE() << "the name would go to " << folder.toStdString();
            return QDialog::Rejected;
        }
        QTest::keyClick(name, Qt::Key_Return);
        files->hide();
        return files->result();
    }
    QString InWork(const char *name) const {
        return Canonical(work.path()) + u'/' + QString::fromLatin1(name);
    }

    QTemporaryDir elsewhere;
    std::deque<QString> typed;
    std::vector<TShownDialog> shown;
    std::vector<std::pair<QString, QString>> boxes;  // title, text
    QStringList refused;
};

// Every file dialog the window opens.
struct TStationDialog {
    const char *Command;
    std::function<void(TProgrammerVQx &)> Run;
    const char *Title;
    const char *FirstFilter;
    int Filters;
};

const TStationDialog kStationDialogs[] = {
    {"Load", [](TProgrammerVQx &w) { w.FileOpenBtnClick(); }, "Open", "All Files (*.*)", 5},
    {"Load More", [](TProgrammerVQx &w) { w.SpeedButtonLMClick(); }, "Open", "All Files (*.*)", 5},
    {"Load UICR Data", [](TProgrammerVQx &w) { w.LoadUICRData1Click(); }, "Open", "All Files (*.*)", 5},
    {"Load NVM Data", [](TProgrammerVQx &w) { w.LoadNVMData1Click(); }, "Open", "All Files (*.*)", 5},
    {"Save File", [](TProgrammerVQx &w) { w.FileSaveBtnClick(); }, "Save As", "All Binary Files(*.BIN)", 1},
    {"Save UICR Data", [](TProgrammerVQx &w) { w.SaveUICRData1Click(); }, "Save As",
     "All Binary Files(*.BIN)", 1},
    {"Save NVM Data", [](TProgrammerVQx &w) { w.SaveNVMData1Click(); }, "Save As", "All Binary Files(*.BIN)",
     1},
    {"Save project", [](TProgrammerVQx &w) { w.SavetoTorvelProject1Click(); }, "Save to Torvel Project",
     "All Torvel Project Files(*.TQP)", 1},
    {"Load project", [](TProgrammerVQx &w) { w.LoadfromTorvelProject1Click(); }, "Load from Torvel Project",
     "All Torvel Project File(*.TQP)", 3},
    {"Save log", [](TProgrammerVQx &w) { w.SaveinformationtoFile1Click(); }, "Save As",
     "All Log Files(*.Log)", 1},
};

// First in the working folder, then wherever the last file was chosen, by any dialog; each with
// its own caption, or the platform's, and its first filter caption whole.
TEST_F(StationDialogs, DialogsOpenInTheWorkingFolderThenWhereTheLastFileWasChosen) {
    const QString elsewhereFolder = Canonical(elsewhere.path());
    for (const QString &expected : {Canonical(work.path()), elsewhereFolder}) {
        for (const TStationDialog &d : kStationDialogs) {
            SCOPED_TRACE(std::string(d.Command) + " in " + expected.toStdString());
            shown.clear();
            d.Run(*window);
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].Folder, expected);
            EXPECT_EQ(shown[0].Title, QString::fromLatin1(d.Title));
            EXPECT_EQ(shown[0].Filters.value(0), QString::fromLatin1(d.FirstFilter));
        }
        // An image saved in another folder.
        typed.push_back(elsewhereFolder + QStringLiteral("/image"));
        window->FileSaveBtnClick();
        ASSERT_TRUE(QFile::exists(elsewhereFolder + QStringLiteral("/image.bin")));
        ASSERT_TRUE(QFile::remove(elsewhereFolder + QStringLiteral("/image.bin")));
    }
    // That folder gone (a stick pulled out), the dialogs open in the working folder again.
    ASSERT_TRUE(elsewhere.remove());
    shown.clear();
    window->FileSaveBtnClick();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Folder, Canonical(work.path()));
}

// A bare name is saved in the folder the dialog opened in, with the dialog's extension.
TEST_F(StationDialogs, BareNameIsSavedInTheWorkingFolder) {
    const std::pair<std::function<void(TProgrammerVQx &)>, const char *> cases[] = {
        {[](TProgrammerVQx &w) { w.SavetoTorvelProject1Click(); }, "station.TQP"},
        {[](TProgrammerVQx &w) { w.FileSaveBtnClick(); }, "image.bin"},
        {[](TProgrammerVQx &w) { w.SaveinformationtoFile1Click(); }, "memo.log"},
    };
    log.AddLine(QStringLiteral("> one line"));
    for (const auto &[run, file] : cases) {
        SCOPED_TRACE(file);
        typed.push_back(QString::fromLatin1(file).section(u'.', 0, 0));
        run(*window);
        EXPECT_TRUE(QFile::exists(InWork(file)));
    }
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
}

// A project typed without its extension is found with it; an object file so typed loads as it is,
// a raw image, even beside a HEX file of that name.
TEST_F(StationDialogs, ProjectNamedWithoutItsExtensionIsFound) {
    typed.push_back(QStringLiteral("station"));
    window->SavetoTorvelProject1Click();
    ASSERT_TRUE(QFile::exists(InWork("station.TQP")));
    gChipSelected = gFileLoaded = 0;
    typed.push_back(QStringLiteral("station"));
    window->LoadfromTorvelProject1Click();
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    EXPECT_EQ(gFileLoaded, 1) << "the project was opened";

    for (const char *name : {"firmware", "firmware.Hex"}) {
        QFile f(InWork(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(":00000001FF\n");
    }
    typed.push_back(QStringLiteral("firmware"));
    window->FileOpenBtnClick();
    EXPECT_TRUE(refused.isEmpty()) << refused.join(u'\n').toStdString();
    // Only "blob.Hex" is there: the object-file dialog does not take it for "blob".
    QFile blob(InWork("blob.Hex"));
    ASSERT_TRUE(blob.open(QIODevice::WriteOnly));
    typed.push_back(QStringLiteral("blob"));
    window->FileOpenBtnClick();
    EXPECT_EQ(refused.size(), 1);
    EXPECT_FALSE(log.Lines().join(u'\n').contains(QStringLiteral("blob")));
    EXPECT_TRUE(log.Lines().join(u'\n').contains(
        QStringLiteral("Load object file of \"%1\".").arg(InWork("firmware"))))
        << log.Lines().join(u'\n').toStdString();
}

TEST_F(StationDialogs, MessageBoxesCarryTheApplicationTitle) {
    gChipSelected = 0;
    window->FileOpenBtnClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, "Quenby310VQ Wireless Flash Programmer");
    EXPECT_EQ(boxes[0].second, "Please select the chip type!");
}

// The dialogs as the program shows them, each in a modal event loop of its own. A desktop's
// platform theme may bring file dialogs of its own toolkit, which cut the filter captions, leave an
// untitled dialog without a caption and skip the project name look-up: every dialog is Qt's own
// widget, shown with its caption and its filter captions whole.
class DialogsAsShown : public WindowAtWork {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        StartWindow({});
    }
    struct TSeen {
        QString Title;
        bool QtsOwn = false;
        bool Shown = false;  // as a widget; a platform dialog leaves the widget hidden
        QStringList Filters;
    };
    // Runs `command`; the file dialog it opens is recorded and cancelled from its own event loop.
    std::vector<TSeen> Open(const std::function<void(TProgrammerVQx &)> &command) {
        std::vector<TSeen> seen;
        QTimer poll;
        int rounds = 0;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            ++rounds;
            // A message after a cancelled dialog ("No data to be saved!") is closed, never waited on.
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                box->reject();
                return;
            }
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *dialog = qobject_cast<QFileDialog *>(w);
                // A platform dialog never shows the widget; it is cancelled after a while all the same.
                if (dialog == nullptr || (!dialog->isVisible() && rounds < 50)) continue;
                seen.push_back({dialog->windowTitle(), dialog->testOption(QFileDialog::DontUseNativeDialog),
                                dialog->isVisible(), ShownFilters(*dialog)});
                dialog->reject();
                return;
            }
        });
        poll.start(0);
        command(*window);
        return seen;
    }
};

TEST_F(DialogsAsShown, EveryFileDialogIsQtsOwnWithItsCaptionAndWholeFilters) {
    for (const TStationDialog &d : kStationDialogs) {
        SCOPED_TRACE(d.Command);
        const std::vector<TSeen> seen = Open(d.Run);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].QtsOwn);
        EXPECT_TRUE(seen[0].Shown);
        EXPECT_EQ(seen[0].Title, QString::fromLatin1(d.Title));
        EXPECT_EQ(seen[0].Filters.size(), d.Filters);
        EXPECT_EQ(seen[0].Filters.value(0), QString::fromLatin1(d.FirstFilter));
    }
}

TEST(FileDialogs, NameWithoutExtensionIsLookedUpWithTheDefaultOneWhenItAloneIsMissing) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const char *name : {"station.TQP", "both", "both.TQP", "dotted.v1.TQP"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const std::pair<const char *, const char *> cases[] = {
        {"station", "station.TQP"},     {"both", "both"}, {"missing", "missing"}, {"dotted.v1", "dotted.v1"},
        {"station.TQP", "station.TQP"},
    };
    for (const auto &[typed, found] : cases) {
        EXPECT_EQ(
            ExistingWithDefaultSuffix(dir.filePath(QString::fromLatin1(typed)), QStringLiteral("*.TQP")),
            dir.filePath(QString::fromLatin1(found)))
            << typed;
    }
    EXPECT_EQ(ExistingWithDefaultSuffix(QString(), QStringLiteral("*.TQP")), QString());
}

}  // namespace
}  // namespace quenby::test
