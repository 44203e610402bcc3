// The gauge the engine drives and the bar the operator sees.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace quenby
