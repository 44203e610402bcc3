#pragma once
// A status panel for a long text such as a file's full path: at least its least width, as wide as
// the bar lets it be. A text longer than the panel is shown with its middle left out, so the
// beginning of the path and the file's own name, version and extension stay in view.

#include <QLabel>

namespace quenby {

class TElidedLabel final : public QLabel {
public:
    TElidedLabel(int leastWidth, QWidget *parent);
    // The text as the panel shows it at its present width: whole, or with "…" for its middle.
    QString ShownText() const;
    // Neither hint follows the text: a long path widens neither the bar nor the window.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect TextRect() const;
    int leastWidth_;
};

}  // namespace quenby
