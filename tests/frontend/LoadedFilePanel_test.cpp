// The status panel that names the loaded file, where the operator checks which image the boxes
// get: at least its designed 500 px and as wide as the bar lets it be, a name too long for it shown
// with its middle left out (the file's version and extension stay in view), the whole name in its
// tool tip. A long name makes the window ask for no more room.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <memory>

#include "frontend/ElidedLabel.h"
#include "frontend/MainVQX4.h"
#include "frontend/WindowPlacement.h"
#include "link/DefinVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

// A station's image several folders down, named with its product, part and version.
constexpr char kImageFolder[] =
    "production/line-3/station-images/customer-acme-industrial/release-2026-12-01";
constexpr char kImageName[] = "ProductA_main_firmware_v1.2.3.bin";

class LoadedFilePanel : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(QDir(appDir.path()).mkpath(QString::fromLatin1(kImageFolder)));
        image = appDir.filePath(QString::fromLatin1(kImageFolder) + u'/' + QString::fromLatin1(kImageName));
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, '\x5A'));
        f.close();
        gChipFamily = '$';
        gChipSeries = 0x10;
        gFlashSizeKB = gChipFlashSizeKB = 4;
        gChipSelected = 1;
        window = std::make_unique<TProgrammerVQx>();
        panel = dynamic_cast<TElidedLabel *>(window->Form().StatusPanels[kLoadedFilePanel]);
        ASSERT_NE(panel, nullptr);
        window->show();
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    // Settles the window's layout, then resizes it to `width` (0: as narrow as it goes).
    void ResizeTo(int width) {
        window->layout()->activate();
        QCoreApplication::processEvents();
        if (width == 0) width = window->minimumSizeHint().width();
        window->resize(width, window->height());
        window->layout()->activate();
        QCoreApplication::processEvents();
        ASSERT_EQ(window->width(), width);
    }
    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    TElidedLabel *panel = nullptr;
    QString image;
};

TEST_F(LoadedFilePanel, LongNameShowsWholeWhereThereIsRoomAndElidedInTheMiddleWhereNot) {
    ResizeTo(1900);
    const QSize wanted = WantedMainWindowSize(*window);
    const QSize smallest = window->minimumSizeHint();
    prompts.QueueFileName(image);
    window->FileOpenBtnClick();
    ASSERT_EQ(gFileLoaded, 1);
    ASSERT_EQ(panel->text().toStdString(), image.toStdString());
    EXPECT_EQ(panel->toolTip().toStdString(), image.toStdString());
    // The name asks the window for no room of its own.
    EXPECT_EQ(WantedMainWindowSize(*window), wanted);
    EXPECT_EQ(window->minimumSizeHint(), smallest);

    // Wide, then as narrow as the window goes, then wide again: the panel follows each size.
    const std::pair<int, bool> sizes[] = {{1900, true}, {0, false}, {1900, true}};
    for (const auto &[width, whole] : sizes) {
        SCOPED_TRACE(width);
        ResizeTo(width);
        const QString shown = panel->ShownText();
        EXPECT_GE(panel->width(), 500);
        EXPECT_LE(panel->fontMetrics().horizontalAdvance(shown), panel->contentsRect().width());
        EXPECT_EQ(panel->toolTip().toStdString(), image.toStdString());
        if (whole) {
            EXPECT_EQ(shown.toStdString(), image.toStdString());
            // The counter keeps its own width; the rest of the bar is the file's.
            EXPECT_EQ(window->Form().StatusPanels[3]->width(),
                      window->Form().StatusPanels[3]->minimumWidth());
            continue;
        }
        // The beginning of the path and the file's own name with its version and extension.
        EXPECT_TRUE(shown.startsWith(image.left(5))) << shown.toStdString();
        EXPECT_TRUE(shown.endsWith(QStringLiteral("_v1.2.3.bin"))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    }
}

}  // namespace
}  // namespace quenby::test
