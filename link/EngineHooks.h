#pragma once
// The engine's only ways out to the screen and the speaker. The main window implements them with
// widgets; tests record them. Nothing in link/ ever holds a widget.

#include <QString>
#include <QStringList>
#include <cstdint>

namespace quenby {

// Gauge colours as the engine sets them (blue-green-red byte order).
inline constexpr std::uint32_t kGaugeBlue = 0xFF0000;
inline constexpr std::uint32_t kGaugeRed = 0x0000FF;

// One channel's progress gauge.
class IGauge {
public:
    virtual ~IGauge() = default;
    // Current position; a value above the maximum is cut to the maximum.
    virtual int Progress() const = 0;
    virtual void SetProgress(int value) = 0;
    virtual int MaxValue() const = 0;
    // Setting a maximum below the current position moves the position down to it.
    virtual void SetMaxValue(int value) = 0;
    virtual std::uint32_t ForeColor() const = 0;
    virtual void SetForeColor(std::uint32_t colour) = 0;
};

// A gauge that only remembers its values; the engine's default and the tests' recorder.
class TGaugeModel : public IGauge {
public:
    int Progress() const override { return progress_; }
    void SetProgress(int value) override { progress_ = value > max_ ? max_ : value; }
    int MaxValue() const override { return max_; }
    void SetMaxValue(int value) override {
        max_ = value;
        if (progress_ > max_) progress_ = max_;
    }
    std::uint32_t ForeColor() const override { return colour_; }
    void SetForeColor(std::uint32_t colour) override { colour_ = colour; }

private:
    int progress_ = 0;
    int max_ = 100;
    std::uint32_t colour_ = kGaugeBlue;
};

// The log window.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    // Appends one line as it stands (no time prefix is added here).
    virtual void AddLine(const QString &line) = 0;
    // Every line currently held, oldest first.
    virtual QStringList Lines() const = 0;
    virtual void Clear() = 0;
};

// A log that keeps its lines in memory; the engine's default and the tests' recorder.
class TMemoryLog final : public ILogSink {
public:
    void AddLine(const QString &line) override { lines_.append(line); }
    QStringList Lines() const override { return lines_; }
    void Clear() override { lines_.clear(); }

private:
    QStringList lines_;
};

// The system beep.
class IBeep {
public:
    virtual ~IBeep() = default;
    virtual void Beep() = 0;
};

}  // namespace quenby
