// Draws the main window as the README shows it: twelve simulated boxes found by start-up, a chip
// chosen, an image loaded and one Auto round run on every box, all on the offscreen platform, the
// window as it first shows on a 1920x1080 screen.
// Usage: WindowShot <picture.png>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "frontend/WindowPlacement.h"
#include "link/DefinVQX4.h"
#include "link/Prompts.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/DevDirOverride.h"
#include "tests/common/EventLoopWait.h"

namespace {

using namespace quenby;

constexpr int kBoxes = 12;
constexpr char kChip[] = "NRF52832-QFAA";
constexpr int kImageBytes = 96 * 1024;

// Answers every message with OK and every open dialog with the image file.
class TShotPrompts final : public IPrompts {
public:
    explicit TShotPrompts(QString file) : file_(std::move(file)) {}
    TPromptAnswer Ask(TPromptKind, const QString &, const QString &text) override {
        std::fprintf(stderr, "message: %s\n", qUtf8Printable(text));
        return TPromptAnswer::Ok;
    }
    QString OpenFileName(const TFileDialog &) override { return file_; }
    QString SaveFileName(const TFileDialog &) override { return {}; }

private:
    QString file_;
};

bool Write(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

bool AllDone() {
    for (int ch = 0; ch < kBoxes; ++ch) {
        if (gChannelBusy[ch] != 0 || gChannelOkCount[ch] + gChannelNgCount[ch] == 0) return false;
    }
    return true;
}

// The bars follow the engine's gauges on a short repaint tick: draw once every bar shows its end.
bool BarsShowTheirEnd(const QWidget &window) {
    for (const QProgressBar *bar : window.findChildren<QProgressBar *>()) {
        if (bar->isVisible() && bar->value() != bar->maximum()) return false;
    }
    return true;
}

int Fail(const char *what) {
    std::fprintf(stderr, "WindowShot: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) return Fail("usage: WindowShot <picture.png>");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ResetDataModel();
    QTemporaryDir appDir, devDir;
    if (!appDir.isValid() || !devDir.isValid()) return Fail("no temporary folder");
    quenby::test::TDevDirOverride devDirOverride(devDir.path());
    boxsim::TBoxConfig config;
    config.statusPackets = true;
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes;
    // The port list file's first line is never read.
    QByteArray ini = "; the line's boxes\n[Connection]\nTOTDEV=" + QByteArray::number(kBoxes) + "\n";
    for (int ch = 0; ch < kBoxes; ++ch) {
        boxes.push_back(std::make_unique<boxsim::TBoxSim>(config));
        boxes.back()->LinkAs(devDir.path().toStdString(), "COM" + std::to_string(ch + 1));
        ini += "DEV" + QByteArray::number(ch + 1) + "=COM" + QByteArray::number(ch + 1) + "\n";
    }
    const QString dir = appDir.path() + u'/';
    QByteArray image(kImageBytes, '\0');
    for (int i = 0; i < kImageBytes; ++i) image[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    if (!Write(dir + "ConfigQbg.ini", ini) || !Write(dir + "QuenbyVQX.QFR", "QB2xFmWr") ||
        !Write(dir + "Blinky.bin", image))
        return Fail("cannot write the program folder");
    // The image is chosen by its bare name in the working folder, so the status bar shows no
    // path of the machine that draws the picture.
    if (!QDir::setCurrent(dir)) return Fail("cannot work in the program folder");
    TShotPrompts prompts(QStringLiteral("Blinky.bin"));
    SetPrompts(&prompts);

    auto window = std::make_unique<TProgrammerVQx>();
    window->SetAppDir(dir);
    window->SetArguments({});
    auto chipForm = std::make_unique<TChipSeltForm>(window.get());
    window->AttachChipForm(*chipForm);
    // As it first shows on a screen of 1920x1080.
    window->ShowFirstTime(QRect(0, 0, 1920, 1080), kFrameAllowance);
    window->FormShow();
    using namespace std::chrono_literals;
    if (!quenby::test::WaitUntil([] { return gFoundCount == kBoxes; }, 30s)) return Fail("boxes not found");
    const TChipMenuRow *row = FindChipEntry(QString::fromLatin1(kChip));
    if (!row) return Fail("chip not in the catalogue");
    chipForm->ChipItemClick(static_cast<int>(row - ChipMenuRows().data()));
    window->FileOpenBtnClick();
    window->AutoSpdBtnClick();
    if (!quenby::test::WaitUntil(AllDone, 120s)) return Fail("Auto did not finish");
    if (!quenby::test::WaitUntil([&] { return BarsShowTheirEnd(*window); }, 5s)) return Fail("gauges not full");
    const bool saved = window->grab().save(QString::fromLocal8Bit(argv[1]));
    window->SpdBtnExitClick();
    chipForm.reset();
    window.reset();
    SetPrompts(nullptr);
    return saved ? 0 : Fail("cannot save the picture");
}
