#pragma once
// Column widths and row height of the hex views, from the font they are drawn in: the label
// column holds the longest address label, a byte column two digits with spacing, the text column
// sixteen characters. A view narrower than its columns scrolls sideways.

#include <QFont>
#include <QHeaderView>
#include <QTableView>
#include <optional>

namespace quenby {

struct THexGridGeometry {
    int LabelWidth = 0;
    int ByteWidth = 0;
    int TextWidth = 0;
    int RowHeight = 0;
    // All eighteen columns side by side.
    int ColumnsWidth() const;
    // The address and the sixteen byte columns, without the text column.
    int AddressAndBytesWidth() const;
};

// The widths the texts of a view in `font` need, with `cellMargin` pixels on each side of a
// cell's text and `headerMargin` on each side of a header's.
THexGridGeometry HexGridGeometry(const QFont &font, int cellMargin, int headerMargin);

// A hex view that asks for the width of all its columns (with its frame and a vertical scroll
// bar), as ApplyHexGridGeometry last set them.
class THexView final : public QTableView {
public:
    using QTableView::QTableView;
    void SetColumnsWidths(const THexGridGeometry &geometry);
    QSize sizeHint() const override;
    // The least width that still shows the address and every byte column; the text column then
    // scrolls sideways.
    int WidthShowingBytes() const;

private:
    // The frame and a vertical scroll bar around `columns` pixels of columns.
    int WidthAround(int columns) const;

    int columnsWidth_ = 0;
    int addressAndBytesWidth_ = 0;
};

// The column header of a hex view: each byte column's digit stands centred over its bytes, which
// stand centred in their cells (the header texts' leading spaces would push the digit aside).
class THexHeader final : public QHeaderView {
public:
    explicit THexHeader(QWidget *parent);

protected:
    void initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const override;
};

// The fixed-pitch font the hex views are drawn in: the desktop's, unless SetHexGridFont stood
// another in for it.
QFont HexGridFont();
// Stands `font` in for the desktop's fixed-pitch font, as a desktop's font setting does; none
// gives the desktop's back. Views take it when ApplyHexGridGeometry next runs.
void SetHexGridFont(const std::optional<QFont> &font);

// Gives `view` the hex views' font and the geometry for it.
void ApplyHexGridGeometry(QTableView &view);

}  // namespace quenby
