// Loads and saves of the data areas: what each area writes and reads back, where a long file is
// cut, what a cancelled dialog, a bad path or an unwritable folder leave behind, HEX and S19 option
// files, the dialogs' filters, and the menu items of the main window.

#include "frontend/DataAreaFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QAbstractItemModel>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTableView>
#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "frontend/DataViews.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "link/TextFormat.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

const QDateTime kNow(QDate(2025, 2, 7), QTime(14, 3, 59));
constexpr std::uint8_t kSentinel = 0xC3;

class TRecordingViews final : public IDataViewsWindow {
public:
    void ShowGridRows(TDataGrid grid, const THexGrid &) override { Shown.push_back(grid); }
    void RepaintFlashBytes(std::uint32_t, std::uint32_t) override {}
    void SetStatusPanel(int, const QString &) override {}
    void SetUicrTabCaption(const QString &caption) override { UicrCaption = caption; }
    void SetUicrTabVisible(bool) override {}
    void SetWriteUicrChecked(bool) override {}
    void SetWriteUicrVisible(bool) override {}
    void SetWriteNvmChecked(bool) override {}
    void SetBusyCursor(bool) override {}
    std::vector<TDataGrid> Shown;
    QString UicrCaption;
};

// Bytes 0x00..0x7E in a seeded order: never 0xFF (erased) nor the sentinel.
QByteArray Pattern(int size, int seed = 1) {
    QByteArray b(size, 0);
    for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 7 + seed) % 127);
    return b;
}

QByteArray Slice(std::span<const std::uint8_t> buf, std::size_t offset, std::size_t count) {
    return QByteArray(reinterpret_cast<const char *>(buf.data() + offset), static_cast<qsizetype>(count));
}

void Put(std::span<std::uint8_t> buf, std::size_t offset, const QByteArray &bytes) {
    std::copy(bytes.begin(), bytes.end(), buf.begin() + static_cast<std::ptrdiff_t>(offset));
}

void WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs file access as an ordinary user while alive, so permission bits count even for root.
class TAsOrdinaryUser {
public:
    TAsOrdinaryUser() : switched_(geteuid() == 0 && seteuid(65534) == 0) {}
    ~TAsOrdinaryUser() {
        if (switched_) {
            EXPECT_EQ(seteuid(0), 0);
        }
    }
    TAsOrdinaryUser(const TAsOrdinaryUser &) = delete;
    TAsOrdinaryUser &operator=(const TAsOrdinaryUser &) = delete;

private:
    bool switched_;
};

enum class TArea { Option, Nvm };

class DataAreaFilesTest : public ModelFixture {
protected:
    // Also run again by the table-driven tests, so each case starts afresh.
    void SetUp() override {
        ModelFixture::SetUp();
        gImageBuf.fill(0xFF);
        gConfigBuf.fill(0xFF);
        log.Clear();
        window.Shown.clear();
        window.UicrCaption.clear();
        script.reset();  // the old script uninstalls itself before the new one is installed
        script = std::make_unique<TScriptedPrompts>();
    }
    void TearDown() override {
        script.reset();
        ModelFixture::TearDown();
    }
    TDataAreaFiles Files() { return {views, kNow}; }
    QString Path(const QString &name) const { return appDir.path() + u'/' + name; }
    static void SetChip(std::uint8_t family, std::uint8_t series, std::uint8_t subType = 0) {
        gChipFamily = family;
        gChipSeries = series;
        gChipSubType = subType;
    }
    static void SetNvm(std::uint16_t start, std::uint16_t size) {
        gNvmStart = start;
        gNvmSize = size;
    }
    static std::span<std::uint8_t> AreaBuf(TArea a) {
        return a == TArea::Option ? std::span<std::uint8_t>(gConfigBuf) : std::span<std::uint8_t>(gImageBuf);
    }
    static std::size_t AreaStart(TArea a) { return a == TArea::Option ? 0 : gNvmStart; }
    void Load(TArea a) { a == TArea::Option ? Files().LoadUICRData1Click() : Files().LoadNVMData1Click(); }
    void Save(TArea a) { a == TArea::Option ? Files().SaveUICRData1Click() : Files().SaveNVMData1Click(); }
    QString LoadLine(const char *kind, const QString &path) const {
        return QString("> Load %1 Data file of \"%2\" at 2025/02/07,14:03:59").arg(kind, path);
    }
    // Lets the ordinary user reach files under the test folder.
    void OpenTestFolder() { ASSERT_TRUE(QFile::setPermissions(appDir.path(), QFile::Permissions(0x7755))); }

    std::unique_ptr<TScriptedPrompts> script;
    TRecordingViews window;
    TDataViews views{window};
};

struct TRoundTrip {
    const char *Name;
    std::uint8_t Family, Series, SubType;
    TArea Area;
    int Bytes;
    const char *SavedText;
    const char *LoadKind;
    TDataGrid Grid;
    const char *Caption;
};

TEST_F(DataAreaFilesTest, EachAreaSavesItsRangeAndLoadsItBack) {
    const TRoundTrip cases[] = {
        {"nRF52 UICR", '$', 0x10, 0, TArea::Option, 528, "UICR dtat has been saved to file of \"%1\"!",
         "UICR", TDataGrid::UICR_View, "UICR"},
        {"nRF5340 both cores", '$', 0x40, 0, TArea::Option, 8192,
         "UICR dtat has been saved to file of \"%1\"!", "UICR", TDataGrid::UICR_View, "UICR"},
        {"user data", '$', 0x20, 0, TArea::Option, 256, "UICR dtat has been saved to file of \"%1\"!", "UICR",
         TDataGrid::UICR_View, "UICR"},
        {"MXD NVR", '#', 0x90, 0x10, TArea::Option, 4096, "NVR dtat has been saved to file of \"%1\"!", "NVR",
         TDataGrid::UICR_View, "NVR Data"},
        {"CCFG", '#', 0x64, 0, TArea::Option, 4096, "NVR dtat has been saved to file of \"%1\"!", "CCFG",
         TDataGrid::UICR_View, "CCFG"},
        {"NVM", '$', 0x30, 0, TArea::Nvm, 0x230, "NVM dtat has been saved to file of \"%1\"!", "NVM",
         TDataGrid::NVMView, ""},
    };
    for (const TRoundTrip &c : cases) {
        SCOPED_TRACE(c.Name);
        SetUp();
        SetChip(c.Family, c.Series, c.SubType);
        SetNvm(0x4400, 0x230);
        const QByteArray data = Pattern(c.Bytes, c.Series);
        const std::span<std::uint8_t> buf = AreaBuf(c.Area);
        const std::size_t start = AreaStart(c.Area);
        Put(buf, start, data);
        const QString path = Path(QString("%1.bin").arg(c.Name));
        script->QueueFileName(path);
        Save(c.Area);
        EXPECT_EQ(ReadFile(path), data);
        EXPECT_EQ(script->Texts(), QStringList{QString(c.SavedText).arg(path)});

        std::fill(buf.begin(), buf.end(), std::uint8_t{0xEE});
        script->QueueFileName(path);
        Load(c.Area);
        EXPECT_EQ(Slice(buf, start, c.Bytes), data);
        EXPECT_EQ(script->Texts().size(), 1) << "no message of the load";
        if (c.Area == TArea::Option && c.Bytes < 4096) {
            EXPECT_EQ(Slice(buf, c.Bytes, 4096 - c.Bytes), QByteArray(4096 - c.Bytes, '\xFF'))
                << "the rest of the lower area is cleared";
        }
        if (c.Area == TArea::Nvm) {
            EXPECT_EQ(buf[start + c.Bytes], 0xEE) << "nothing past the area";
        }
        const QStringList lines = log.Lines();
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.indexOf(LoadLine(c.LoadKind, path)), c.Area == TArea::Option ? 1 : 0);
        if (c.Area == TArea::Option) {
            EXPECT_EQ(lines.first(), QString()) << "an empty line leads the load";
        }
        ASSERT_FALSE(window.Shown.empty());
        EXPECT_EQ(window.Shown.back(), c.Grid);
        EXPECT_EQ(window.UicrCaption, QString(c.Caption));
        TearDown();
    }
}

TEST_F(DataAreaFilesTest, ImageSaveWritesFromOffsetZeroToTheFlashEnd) {
    gFileLoaded = 1;
    gFlashStart = 0x8000;
    gFlashEnd = 0x87FF;
    const QByteArray data = Pattern(0x8800);
    Put(gImageBuf, 0, data);
    // A name without an extension gets the dialog's default one.
    script->QueueFileName(Path("image"));
    Files().FileSaveBtnClick();
    EXPECT_EQ(ReadFile(Path("image.bin")), data);
    EXPECT_EQ(script->Texts(), QStringList{QString("File \"%1\" has saved").arg(Path("image.bin"))});
}

TEST_F(DataAreaFilesTest, ImageSaveNeedsALoadedFileAndAChosenName) {
    gFlashEnd = 0x3FF;
    Files().FileSaveBtnClick();  // nothing loaded: no dialog
    gFileLoaded = 1;
    script->QueueFileName(QString());
    Files().FileSaveBtnClick();
    EXPECT_EQ(script->Texts(), QStringList({"No data to be saved!", "No data to be saved!"}));
    EXPECT_TRUE(QDir(appDir.path()).entryList(QDir::Files).isEmpty());
}

struct TLongFile {
    const char *Name;
    std::uint8_t Family, Series;
    TArea Area;
    int Limit;
};

TEST_F(DataAreaFilesTest, ARawFileLongerThanItsAreaIsCutThereWithOneMessage) {
    const TLongFile cases[] = {
        {"nRF51", '$', 0x00, TArea::Option, 0x200},    {"nRF52", '$', 0x10, TArea::Option, 0x311},
        {"nRF24", '$', 0x20, TArea::Option, 0x101},    {"OTP", '$', 0x30, TArea::Option, 0x101},
        {"nRF5001", '$', 0x34, TArea::Option, 0x1000}, {"nRF5340", '$', 0x40, TArea::Option, 0x2000},
        {"MXD NVR", '#', 0x90, TArea::Option, 4096},   {"CCFG", '#', 0x60, TArea::Option, 4096},
        {"NVM", '$', 0x30, TArea::Nvm, 0x100},
    };
    for (const TLongFile &c : cases) {
        for (const int extra : {0, 1, 1000}) {
            SCOPED_TRACE(testing::Message() << c.Name << " +" << extra);
            SetUp();
            SetChip(c.Family, c.Series, 0x10);
            SetNvm(0x4400, 0x100);
            if (c.Area == TArea::Option) {
                EXPECT_EQ(RawOptionAreaLimit(), static_cast<std::uint32_t>(c.Limit));
            }
            const std::span<std::uint8_t> buf = AreaBuf(c.Area);
            std::fill(buf.begin(), buf.end(), kSentinel);
            const QByteArray file = Pattern(c.Limit + extra, 5);
            WriteFile(Path("area.dat"), file);
            script->QueueFileName(Path("area.dat"));
            Load(c.Area);
            const std::size_t start = AreaStart(c.Area);
            QByteArray stored = Slice(buf, start, c.Limit);
            QByteArray expected = file.left(c.Limit);
            if (c.Series == 0x34) {
                // The UICR view puts this part's fixed option words in place.
                stored.remove(0x30, 0x40);
                expected.remove(0x30, 0x40);
            }
            EXPECT_EQ(stored, expected);
            const std::size_t after = start + c.Limit;
            if (after < buf.size()) {
                // The lower option area is cleared before a load; past it nothing is touched.
                const bool cleared = c.Area == TArea::Option && after < 4096;
                EXPECT_EQ(buf[after], cleared ? 0xFF : kSentinel);
            }
            EXPECT_EQ(script->Texts(), extra ? QStringList{"File is out of buffer!!!"} : QStringList{});
            TearDown();
        }
    }
}

TEST_F(DataAreaFilesTest, AnAreaOfSizeZeroOpensNoDialogAndTouchesNothing) {
    SetChip('$', 0x10);
    SetNvm(0, 0);
    Put(gImageBuf, 0, Pattern(64));
    const auto image = gImageBuf;
    Files().LoadNVMData1Click();
    Files().SaveNVMData1Click();
    SetChip(0, 0);  // no chip chosen: no option area to save
    Files().SaveUICRData1Click();
    EXPECT_EQ(gImageBuf, image);
    EXPECT_EQ(script->Texts(), QStringList({"No data to be saved!", "No data to be saved!"}));
    EXPECT_TRUE(log.Lines().isEmpty());
    EXPECT_TRUE(window.Shown.empty());
    EXPECT_TRUE(QDir(appDir.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(DataAreaFilesTest, ACancelledDialogChangesNothing) {
    using THandler = void (TDataAreaFiles::*)();
    const std::pair<THandler, QStringList> cases[] = {
        {&TDataAreaFiles::LoadUICRData1Click, {}},
        {&TDataAreaFiles::SaveUICRData1Click, {}},
        {&TDataAreaFiles::LoadNVMData1Click, {}},
        {&TDataAreaFiles::SaveNVMData1Click, {}},
        {&TDataAreaFiles::FileSaveBtnClick, {"No data to be saved!"}},
    };
    for (const auto &[handler, texts] : cases) {
        SetUp();
        SetChip('$', 0x10);
        SetNvm(0x4400, 0x100);
        gFileLoaded = 1;
        Put(gConfigBuf, 0, Pattern(8192));
        Put(gImageBuf, 0x4400, Pattern(0x100));
        const auto config = gConfigBuf;
        const auto image = gImageBuf;
        script->QueueFileName(QString());
        (Files().*handler)();
        EXPECT_EQ(gConfigBuf, config) << "the option area stays as the grid shows it";
        EXPECT_EQ(gImageBuf, image);
        EXPECT_EQ(script->Texts(), texts);
        EXPECT_TRUE(log.Lines().isEmpty());
        EXPECT_TRUE(window.Shown.empty());
        TearDown();
    }
}

TEST_F(DataAreaFilesTest, AFolderAMissingOrAnUnreadableFileIsReportedAndChangesNothing) {
    ASSERT_TRUE(QDir(appDir.path()).mkdir("folder.bin"));
    WriteFile(Path("locked.bin"), Pattern(16));
    ASSERT_TRUE(QFile::setPermissions(Path("locked.bin"), QFileDevice::Permissions()));
    OpenTestFolder();
    for (const TArea area : {TArea::Option, TArea::Nvm}) {
        for (const char *name : {"folder.bin", "vanished.bin", "locked.bin"}) {
            SCOPED_TRACE(name);
            SetUp();
            SetChip('$', 0x10);
            SetNvm(0x4400, 0x100);
            Put(gConfigBuf, 0, Pattern(8192));
            Put(gImageBuf, 0x4400, Pattern(0x100));
            const auto config = gConfigBuf;
            const auto image = gImageBuf;
            script->QueueFileName(Path(name));
            {
                const TAsOrdinaryUser user;
                Load(area);
            }
            EXPECT_EQ(gConfigBuf, config);
            EXPECT_EQ(gImageBuf, image);
            ASSERT_EQ(script->Texts().size(), 1);
            EXPECT_TRUE(script->Texts()[0].startsWith(QString("Cannot read file \"%1\": ").arg(Path(name))))
                << script->Texts()[0].toStdString();
            EXPECT_TRUE(log.Lines().isEmpty());
            EXPECT_TRUE(window.Shown.empty());
            TearDown();
        }
    }
}

// A box quotes at most the first 1,024 characters of a file name, then "...".
TEST_F(DataAreaFilesTest, ALongNameIsQuotedClipped) {
    SetChip('$', 0x10);
    const QString file = Path(QString(3000, u'n') + ".bin");
    script->QueueFileName(file);
    Load(TArea::Option);
    ASSERT_EQ(script->Texts().size(), 1);
    const QString text = script->Texts()[0];
    EXPECT_TRUE(text.startsWith("Cannot read file \"" + file.left(1024) + "...\": "))
        << text.left(80).toStdString();
    EXPECT_LT(text.size(), 1200);
}

// A save's box too: whether the save went through (into a deep folder) or failed (a name too long).
TEST_F(DataAreaFilesTest, ALongSaveNameIsQuotedClipped) {
    const QString deep = Path(QStringList(6, QString(200, u'd')).join(u'/'));
    ASSERT_TRUE(QDir().mkpath(deep));
    SetChip('#', 0x90, 0x10);
    const struct {
        QString File;
        QString Head;
    } cases[] = {{deep + "/uicr.bin", "NVR dtat has been saved to file of \""},
                 {Path(QString(3000, u'n') + ".bin"), "Cannot save file \""}};
    for (const auto &c : cases) {
        script->QueueFileName(c.File);
        Files().SaveUICRData1Click();
        ASSERT_FALSE(script->Texts().isEmpty());
        const QString text = script->Texts().back();
        EXPECT_TRUE(text.startsWith(c.Head + c.File.left(1024) + "...\"")) << text.left(80).toStdString();
        EXPECT_LT(text.size(), 1200);
    }
    EXPECT_TRUE(QFile::exists(deep + "/uicr.bin"));
}

TEST_F(DataAreaFilesTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    ASSERT_TRUE(QDir(appDir.path()).mkdir("ro"));
    WriteFile(Path("ro/old.bin"), "old contents");
    ASSERT_TRUE(QFile::setPermissions(Path("ro"), QFile::Permissions(0x5555)));
    OpenTestFolder();
    SetChip('#', 0x90, 0x10);
    Put(gConfigBuf, 0, Pattern(4096));
    ASSERT_TRUE(QDir(appDir.path()).mkdir("dir.bin"));
    for (const char *name : {"ro/old.bin", "dir.bin"}) {
        SCOPED_TRACE(name);
        script->QueueFileName(Path(name));
        {
            const TAsOrdinaryUser user;
            Files().SaveUICRData1Click();
        }
        ASSERT_FALSE(script->Texts().isEmpty());
        EXPECT_TRUE(script->Texts().back().startsWith(QString("Cannot save file \"%1\": ").arg(Path(name))))
            << script->Texts().back().toStdString();
    }
    EXPECT_EQ(ReadFile(Path("ro/old.bin")), "old contents");
    EXPECT_EQ(QDir(Path("ro")).entryList(QDir::Files | QDir::Hidden), QStringList{"old.bin"})
        << "no temporary file left";
    ASSERT_TRUE(QFile::setPermissions(Path("ro"), QFile::Permissions(0x7755)));
}

// One Intel HEX record with its checksum.
QByteArray HexLine(std::uint16_t address, std::uint8_t type, const QByteArray &data) {
    QByteArray rec;
    rec.append(static_cast<char>(data.size())).append(static_cast<char>(address >> 8));
    rec.append(static_cast<char>(address)).append(static_cast<char>(type)).append(data);
    int sum = 0;
    for (const char b : rec) sum += static_cast<std::uint8_t>(b);
    rec.append(static_cast<char>(-sum));
    return ':' + rec.toHex().toUpper() + "\r\n";
}

// One S1 record with its checksum.
QByteArray S1Line(std::uint16_t address, const QByteArray &data) {
    QByteArray rec;
    rec.append(static_cast<char>(data.size() + 3)).append(static_cast<char>(address >> 8));
    rec.append(static_cast<char>(address)).append(data);
    int sum = 0;
    for (const char b : rec) sum += static_cast<std::uint8_t>(b);
    rec.append(static_cast<char>(~sum));
    return "S1" + rec.toHex().toUpper() + "\n";
}

TEST_F(DataAreaFilesTest, OptionHexAndS19FilesArePlacedByAddressWhateverTheExtensionsCase) {
    gFileStartAddr = 0x111;
    gFileEndAddr = 0x222;
    gFileAcc32 = 0x333;
    // nRF52: records below the UICR base are skipped; the UICR itself lands at its offset.
    SetChip('$', 0x10);
    WriteFile(Path("uicr.hex"), HexLine(0x0001, 0, "\x01\x02") + HexLine(0, 4, QByteArray("\x10\x00", 2)) +
                                    HexLine(0x1000, 0, "\x0A") + HexLine(0x1080, 0, "\x11\x22\x33\x44") +
                                    ":00000001FF\r\n");
    Files().LoadUICRDataFile(Path("uicr.hex"));
    EXPECT_EQ(Slice(gConfigBuf, 0x80, 4), QByteArray("\x11\x22\x33\x44"));
    EXPECT_EQ(gConfigBuf[0], 0x0A) << "a record at the UICR base itself";
    EXPECT_EQ(Slice(gConfigBuf, 1, 2), QByteArray("\xFF\xFF"));
    // User data of the NRF24 and OTP parts starts at address 0.
    gFlashEnd = 0x3FFF;
    WriteFile(Path("user.S19"), S1Line(0x0000, "\x55\x66"));
    for (const std::uint8_t series : {0x20, 0x30}) {
        SetChip('$', series);
        gConfigBuf.fill(0xFF);
        Files().LoadUICRDataFile(Path("user.S19"));
        EXPECT_EQ(Slice(gConfigBuf, 0, 2), QByteArray("\x55\x66")) << int{series};
    }
    EXPECT_TRUE(script->Recorded().empty());
    EXPECT_EQ(gFileStartAddr, 0x111u) << "the object file's range and sum stay";
    EXPECT_EQ(gFileEndAddr, 0x222u);
    EXPECT_EQ(gFileAcc32, 0x333u);
    // The other family reads any file raw.
    SetChip('#', 0x64);
    Files().LoadNVRDataFile(Path("uicr.hex"));
    EXPECT_EQ(gConfigBuf[0], ':');
}

// The patterns of a Qt filter entry "Caption (*.a *.b)".
QStringList PatternsOf(const QString &entry) {
    const qsizetype open = entry.lastIndexOf(u'(');
    return entry.mid(open + 1, entry.size() - open - 2).split(u' ');
}

// Matched case by case, as a Linux file dialog may match them.
bool Matches(const QStringList &patterns, const QString &name) {
    return std::any_of(patterns.begin(), patterns.end(), [&](const QString &p) {
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p)).match(name).hasMatch();
    });
}

TEST_F(DataAreaFilesTest, DialogFiltersMatchExtensionsInAnyUsualCase) {
    const QStringList open = DataFileOpenDialog().Filter.split(";;");
    ASSERT_EQ(open.size(), 5);
    EXPECT_TRUE(open[0].startsWith("All Files ("));
    EXPECT_TRUE(Matches(PatternsOf(open[0]), "no_extension"));
    EXPECT_TRUE(open[4].startsWith("All Hex/Binary Files ("));
    for (const char *name :
         {"a.hex", "A.HEX", "a.Hex", "b.s19", "B.S19", "b.S1x", "c.bin", "C.BIN", "c.Bin"}) {
        EXPECT_TRUE(Matches(PatternsOf(open[4]), name)) << name;
    }
    EXPECT_FALSE(Matches(PatternsOf(open[4]), "d.txt"));
    const QString save = BinaryFileDialogFilter();
    EXPECT_TRUE(save.startsWith("All Binary Files(*.BIN) ("));
    for (const char *name : {"x.bin", "X.BIN", "x.Bin"}) EXPECT_TRUE(Matches(PatternsOf(save), name)) << name;
}

// Through the window: the menu items and the grid pop-ups reach their handlers and the grid.
class DataAreaFilesWindowTest : public DataAreaFilesTest {
protected:
    void SetUp() override {
        DataAreaFilesTest::SetUp();
        mainWindow = std::make_unique<TProgrammerVQx>();
        mainWindow->SetAppDir(appDir.path() + u'/');
        mainWindow->SetClock([] { return kNow; });
    }
    void TearDown() override {
        mainWindow.reset();
        DataAreaFilesTest::TearDown();
    }
    QString Cell(QTableView *grid, int row, int column) const {
        return grid->model()->data(grid->model()->index(row, column)).toString();
    }
    std::unique_ptr<TProgrammerVQx> mainWindow;
};

TEST_F(DataAreaFilesWindowTest, MenuItemsLoadIntoTheBuffersAndTheGrids) {
    const TMainVQX4Form &form = mainWindow->Form();
    SetChip('$', 0x30, 0);
    SetNvm(0x4400, 0x100);
    WriteFile(Path("nvm.bin"), Pattern(0x100, 3));
    WriteFile(Path("user.bin"), Pattern(0x100, 9));
    script->QueueFileName(Path("nvm.bin"));
    form.LoadNVMData2->trigger();  // the NVM grid's pop-up
    EXPECT_EQ(Slice(gImageBuf, 0x4400, 0x100), Pattern(0x100, 3));
    EXPECT_EQ(Cell(form.NVMView, 0, 1), FormatText("%0.2x", gImageBuf[0x4400]));
    EXPECT_EQ(Cell(form.NVMView, 0, 0), "0x00004400");
    script->QueueFileName(Path("user.bin"));
    form.LoadUICRData1->trigger();  // the File menu
    EXPECT_EQ(Slice(gConfigBuf, 0, 0x100), Pattern(0x100, 9));
    EXPECT_EQ(Cell(form.UICR_View, 0, 2), FormatText("%0.2x", gConfigBuf[1]));
    script->QueueFileName(Path("saved.bin"));
    form.SaveUICRUserDatatoFile1->trigger();  // the UICR grid's pop-up
    EXPECT_EQ(ReadFile(Path("saved.bin")), Pattern(0x100, 9));
    EXPECT_EQ(script->Texts(),
              QStringList{QString("UICR dtat has been saved to file of \"%1\"!").arg(Path("saved.bin"))});
}

}  // namespace
}  // namespace quenby::test
