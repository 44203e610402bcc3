// The gauge the engine drives and the bar the operator sees.
#include "frontend/WidgetHooks.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>
#include <array>
#include <memory>

#include "tests/common/EventLoopWait.h"

namespace quenby {
namespace {

using namespace std::chrono_literals;

TEST(WidgetHooks, GaugeAnswersAtOnceAndTheBarCatchesUpWithoutAPaintPerStep) {
    QProgressBar bar;
    TGaugeMirror mirror;
    TProgressGauge gauge(&bar, mirror);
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
    TGaugeMirror mirror;
    TProgressGauge gauge(&bar, mirror);
    gauge.SetForeColor(kGaugeRed);
    gauge.SetMaxValue(4);
    gauge.SetProgress(1);
    ASSERT_TRUE(test::WaitUntil([&] { return bar.value() == 1; }, 2s));
    const QImage shot = bar.grab().toImage();
    const QColor base = bar.palette().color(QPalette::Base);
    for (const int x : {2, 40}) EXPECT_EQ(shot.pixelColor(x, 10), QColor(Qt::red)) << x;
    for (const int x : {60, 150, 199}) EXPECT_EQ(shot.pixelColor(x, 10), base) << x;
}

// Counts the paints a widget gets.
class TPaintCounter final : public QObject {
public:
    using QObject::QObject;
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// Two channels' bars on screen, their gauges on one mirror, each bar's paints counted.
class SharedMirror : public testing::Test {
protected:
    void SetUp() override {
        auto *column = new QVBoxLayout(&panel);
        for (std::size_t i = 0; i < bars.size(); ++i) {
            bars[i] = new QProgressBar(&panel);
            column->addWidget(bars[i]);
            gauges[i] = std::make_unique<TProgressGauge>(bars[i], mirror);
            counters[i] = new TPaintCounter(bars[i]);
            bars[i]->installEventFilter(counters[i]);
        }
        panel.resize(200, 80);
        panel.show();
        ASSERT_TRUE(test::WaitUntil([&] { return Paints(0) > 0 && Paints(1) > 0; }, 2s));
        // Whatever the first showing still had to paint.
        QCoreApplication::processEvents();
        for (TPaintCounter *counter : counters) counter->paints = 0;
    }
    int Paints(std::size_t i) const { return counters[i]->paints; }

    QWidget panel;
    TGaugeMirror mirror;
    std::array<QProgressBar *, 2> bars{};
    std::array<std::unique_ptr<TProgressGauge>, 2> gauges;
    std::array<TPaintCounter *, 2> counters{};
};

// The reply path sets a gauge and goes on: no paint, not even a change of the bar, until the one
// tick brings every changed bar up to date, and the paint waits for the next paint pass.
TEST_F(SharedMirror, ValuesWaitForTheTickAndTheTickPaintsNothingItself) {
    gauges[0]->SetMaxValue(256);
    for (int block = 1; block <= 200; ++block) gauges[0]->SetProgress(block);
    gauges[1]->SetProgress(7);
    EXPECT_EQ(Paints(0), 0);
    EXPECT_EQ(Paints(1), 0);
    EXPECT_EQ(bars[0]->value(), 0);
    EXPECT_EQ(bars[1]->value(), 0);
    EXPECT_TRUE(mirror.Pending());

    mirror.Tick();
    EXPECT_FALSE(mirror.Pending());
    EXPECT_EQ(bars[0]->maximum(), 256);
    EXPECT_EQ(bars[0]->value(), 200);
    EXPECT_EQ(bars[1]->value(), 7);
    EXPECT_EQ(Paints(0), 0) << "a bar painted inside the tick";
    EXPECT_EQ(Paints(1), 0) << "a bar painted inside the tick";
    ASSERT_TRUE(test::WaitUntil([&] { return Paints(0) > 0 && Paints(1) > 0; }, 2s));
}

// Bars set one after the other are brought up to date together, on the tick the first one
// started: when one shows its value, so does the other.
TEST_F(SharedMirror, BarsChangedBetweenTwoTicksShowTogether) {
    gauges[0]->SetProgress(40);
    gauges[1]->SetProgress(60);
    ASSERT_TRUE(test::WaitUntil([&] { return bars[0]->value() == 40 || bars[1]->value() == 60; }, 2s));
    EXPECT_EQ(bars[0]->value(), 40);
    EXPECT_EQ(bars[1]->value(), 60);
    EXPECT_FALSE(mirror.Pending());
}

// A new maximum alone (a command sizing its gauges before the first block) reaches the bar, and
// cuts a position that no longer fits.
TEST_F(SharedMirror, AChangeOfMaximumAloneIsShown) {
    gauges[0]->SetProgress(80);
    mirror.Tick();
    gauges[0]->SetMaxValue(50);
    EXPECT_TRUE(mirror.Pending());
    mirror.Tick();
    EXPECT_EQ(bars[0]->maximum(), 50);
    EXPECT_EQ(bars[0]->value(), 50);
    gauges[1]->SetMaxValue(1000);
    mirror.Tick();
    EXPECT_EQ(bars[1]->maximum(), 1000);
}

// A gauge that goes away before the tick leaves nothing behind for it.
TEST_F(SharedMirror, AGaugeGoneBeforeTheTickIsForgotten) {
    gauges[0]->SetProgress(30);
    gauges[1]->SetProgress(20);
    gauges[0].reset();
    mirror.Tick();
    EXPECT_EQ(bars[1]->value(), 20);
    EXPECT_FALSE(mirror.Pending());
}

}  // namespace
}  // namespace quenby
