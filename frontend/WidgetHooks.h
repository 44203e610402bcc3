#pragma once
// The engine's gauge, log and beep hooks on real widgets (a progress bar, the log memo, the
// application's beep) and the port combo box behind the port list's interfaces.

#include <QString>
#include <QStringList>
#include <QTimer>
#include <cstdint>
#include <vector>

#include "frontend/SerialEvents.h"
#include "link/EngineHooks.h"
#include "link/PortList.h"

class QComboBox;
class QPlainTextEdit;
class QProgressBar;

namespace quenby {

class TProgressGauge;

// The one tick on which every bar that changed since the last tick takes its gauge's value.
// Twelve channels stepping block by block would otherwise spend the UI thread painting, and the
// replies waiting on it feel every paint; on a shared tick the bars that changed are painted
// together in one pass. It outlives the gauges it serves.
class TGaugeMirror final {
public:
    TGaugeMirror();
    TGaugeMirror(const TGaugeMirror &) = delete;
    TGaugeMirror &operator=(const TGaugeMirror &) = delete;

    // `gauge`'s bar follows it on the next tick; the first mark after a tick starts the tick.
    void Mark(TProgressGauge &gauge);
    // `gauge` goes away: its bar is no longer followed.
    void Forget(TProgressGauge &gauge);
    // The tick: every marked bar takes its gauge's position and maximum.
    void Tick();
    // True while a bar waits for the tick.
    bool Pending() const { return !marked_.empty(); }

private:
    QTimer timer_;
    std::vector<TProgressGauge *> marked_;
};

// One channel's gauge over a QProgressBar. It keeps its own position and maximum, because a
// progress bar ignores a value outside its range where the gauge cuts it to the maximum; the
// bar shows them from the mirror's next tick.
class TProgressGauge final : public IGauge {
public:
    TProgressGauge(QProgressBar *bar, TGaugeMirror &mirror);
    ~TProgressGauge() override;
    TProgressGauge(const TProgressGauge &) = delete;
    TProgressGauge &operator=(const TProgressGauge &) = delete;
    int Progress() const override { return progress_; }
    void SetProgress(int value) override;
    int MaxValue() const override { return max_; }
    void SetMaxValue(int value) override;
    std::uint32_t ForeColor() const override { return colour_; }
    void SetForeColor(std::uint32_t colour) override;
    QProgressBar *Bar() const { return bar_; }
    // The bar takes the gauge's position and maximum (the mirror's tick).
    void Mirror();

private:
    QProgressBar *bar_;
    TGaugeMirror &mirror_;
    int progress_ = 0;
    int max_ = 100;
    std::uint32_t colour_ = kGaugeBlue;
};

// The log memo as the engine's log sink: one memo line per added line.
class TMemoLog final : public ILogSink {
public:
    explicit TMemoLog(QPlainTextEdit *memo) : memo_(memo) {}
    void AddLine(const QString &line) override;
    QStringList Lines() const override;
    void Clear() override;

private:
    QPlainTextEdit *memo_;
};

// The port combo box as the port list and the hang-up event see it.
class TComboBoxCOM final : public IPortCombo, public IComboBoxCOM {
public:
    explicit TComboBoxCOM(QComboBox *combo) : combo_(combo) {}
    void Clear() override;
    void AddItem(const QString &name) override;
    int Count() const override;
    QString Item(int index) const override;
    void SetText(const QString &text) override;
    void SelectItem(int index) override;

private:
    QComboBox *combo_;
};

// The system beep through the application.
class TAppBeep final : public IBeep {
public:
    void Beep() override;
};

}  // namespace quenby
