// The gauge the engine drives and the bar the operator sees.
#include <gtest/gtest.h>

#include <QImage>
#include <QProgressBar>

#include "frontend/WidgetHooks.h"
#include "tests/common/EventLoopWait.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

TEST(WidgetHooks, GaugeAnswersAtOnceAndTheBarCatchesUpWithoutAPaintPerStep) {
    QProgressBar bar;
    TProgressGauge gauge(&bar);
    gauge.SetMaxValue(256);
    for (int block = 1; block <= 200; ++block) gauge.SetProgress(block);
    // The engine reads its gauge back at once; the bar is only redrawn later, once.
    EXPECT_EQ(gauge.Progress(), 200);
    EXPECT_EQ(gauge.MaxValue(), 256);
    EXPECT_NE(bar.value(), 200);
    ASSERT_TRUE(test::WaitUntil([&] { return bar.value() == 200; }, 2s));
    EXPECT_EQ(bar.maximum(), 256);

    gauge.SetProgress(300);  // held at the maximum
    EXPECT_EQ(gauge.Progress(), 256);
    ASSERT_TRUE(test::WaitUntil([&] { return bar.value() == 256; }, 2s));
}

// The bar shows the engine's colour over the done part and the background over the rest (a
// failed channel's red must read as red, not as a style's shaded version of it).
TEST(WidgetHooks, BarShowsTheGaugeColourOverTheDonePart) {
    QProgressBar bar;
    bar.resize(202, 20);
    TProgressGauge gauge(&bar);
    gauge.SetForeColor(kGaugeRed);
    gauge.SetMaxValue(4);
    gauge.SetProgress(1);
    ASSERT_TRUE(test::WaitUntil([&] { return bar.value() == 1; }, 2s));
    const QImage shot = bar.grab().toImage();
    const QColor base = bar.palette().color(QPalette::Base);
    for (const int x : {2, 40}) EXPECT_EQ(shot.pixelColor(x, 10), QColor(Qt::red)) << x;
    for (const int x : {60, 150, 199}) EXPECT_EQ(shot.pixelColor(x, 10), base) << x;
}

}  // namespace
}  // namespace quenby
