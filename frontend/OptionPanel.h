#pragma once
// The Chip Setup page: the option panel beside the flash grid. The panel's groups stand in one of
// two arrangements: wide, with the interface and run options side by side under the protection
// group and the serial numbers beside them all, wherever the grid beside it still shows its
// address and sixteen byte columns (its text column may then scroll sideways); narrow, with the
// run options under the interface and the serial numbers under the protection group, where even
// that does not fit. The wide one is the lower, so it shows the whole panel on more screens. A
// page too low for the panel scrolls it.

#include <QScrollArea>
#include <QWidget>

namespace quenby {

class THexView;

// The option groups, placed by the arrangement.
class TOptionPanel final : public QWidget {
public:
    explicit TOptionPanel(QWidget *parent = nullptr);

    // Takes the four groups as children, in their order on the page.
    void Hold(QWidget *protection, QWidget *interface, QWidget *run, QWidget *serial);
    // The size the groups need in the wide or the narrow arrangement.
    QSize SizeFor(bool wide) const;
    bool Wide() const { return wide_; }
    void SetWide(bool wide);

    QSize sizeHint() const override { return SizeFor(wide_); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();

    QWidget *protection_ = nullptr;
    QWidget *interface_ = nullptr;
    QWidget *run_ = nullptr;
    QWidget *serial_ = nullptr;
    bool wide_ = true;
};

// Holds the option panel at its whole width; only a low page scrolls it. It takes no focus of its
// own: Tab goes from control to control and scrolls the one it reaches into view.
class TOptionScroll final : public QScrollArea {
public:
    explicit TOptionScroll(QWidget *parent);

    void Hold(TOptionPanel *panel);
    TOptionPanel &Panel() const { return *panel_; }
    // The scroll's width and the height that shows the whole panel, for either arrangement.
    QSize WholeSizeFor(bool wide) const;

    QSize sizeHint() const override { return WholeSizeFor(panel_->Wide()); }
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TOptionPanel *panel_ = nullptr;
};

// The page: the option scroll on the left, the flash grid in the rest of the width. It asks for
// the wide panel beside the whole grid; given less, it keeps the wide panel while the grid still
// shows its address and byte columns, and settles for the narrow panel only below that.
class TChipSetupPage final : public QWidget {
public:
    explicit TChipSetupPage(QWidget *parent = nullptr);

    // Takes the option scroll and the grid as children.
    void Hold(TOptionScroll *options, THexView *grid);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void Place();

    TOptionScroll *options_ = nullptr;
    THexView *grid_ = nullptr;
};

}  // namespace quenby
