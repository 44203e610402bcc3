#pragma once
// The engine's gauge, log and beep hooks on real widgets (a progress bar, the log memo, the
// application's beep) and the port combo box behind the port list's interfaces.

#include <QString>
#include <QTimer>
#include <QStringList>
#include <cstdint>

#include "frontend/SerialEvents.h"
#include "link/EngineHooks.h"
#include "link/PortList.h"

class QComboBox;
class QPlainTextEdit;
class QProgressBar;

namespace quenby {

// One channel's gauge over a QProgressBar. It keeps its own position and maximum, because a
// progress bar ignores a value outside its range where the gauge cuts it to the maximum.
class TProgressGauge final : public IGauge {
public:
    explicit TProgressGauge(QProgressBar *bar);
    int Progress() const override { return progress_; }
    void SetProgress(int value) override;
    int MaxValue() const override { return max_; }
    void SetMaxValue(int value) override;
    std::uint32_t ForeColor() const override { return colour_; }
    void SetForeColor(std::uint32_t colour) override;
    QProgressBar *Bar() const { return bar_; }

private:
    void Mirror();
    void MirrorSoon();
    QProgressBar *bar_;
    // Twelve channels stepping block by block would spend their time painting, so the bar follows
    // the gauge at most every kRepaintMs, all bars on the same tick (see MirrorSoon).
    QTimer mirrorTimer_;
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
