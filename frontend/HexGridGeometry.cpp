#include "frontend/HexGridGeometry.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <algorithm>
#include <optional>

#include "frontend/HexTableModel.h"

namespace quenby {
namespace {

constexpr int kLabelDigits = 10;  // "0x" and eight digits
constexpr int kByteDigits = 2;
constexpr int kTextChars = 16;

// `count` times the widest of `chars`, measured as one text: advances of a fractional pitch add
// up to more than their rounded single widths. A fixed-pitch font is measured once for all.
int WidestRun(const QFontMetrics &m, bool fixedPitch, QStringView chars, int count) {
    QChar widest = chars.front();
    if (!fixedPitch) {
        for (QChar c : chars) {
            if (m.horizontalAdvance(c) > m.horizontalAdvance(widest)) widest = c;
        }
    }
    return m.horizontalAdvance(QString(count, widest)) + 1;
}

QString PrintableChars() {
    QString chars;
    for (char16_t c = 0x20; c < 0x7F; ++c) chars.append(QChar(c));
    return chars;
}

// The font SetHexGridFont stood in for the desktop's, if any.
std::optional<QFont> &StoodInFont() {
    static std::optional<QFont> font;
    return font;
}

}  // namespace

int THexGridGeometry::ColumnsWidth() const { return AddressAndBytesWidth() + TextWidth; }

int THexGridGeometry::AddressAndBytesWidth() const { return LabelWidth + (kHexColumnCount - 2) * ByteWidth; }

THexGridGeometry HexGridGeometry(const QFont &font, int cellMargin, int headerMargin) {
    // Every view asks with the same font and margins, at build and again at start-up.
    struct TCached {
        QString FontKey;
        int CellMargin, HeaderMargin;
        THexGridGeometry Geometry;
    };
    static std::optional<TCached> cached;
    if (cached && cached->FontKey == font.key() && cached->CellMargin == cellMargin &&
        cached->HeaderMargin == headerMargin)
        return cached->Geometry;
    const QFontMetrics m(font);
    const bool fixed = QFontInfo(font).fixedPitch();
    constexpr QStringView kDigits = u"0123456789ABCDEF";
    // The cell margins on both sides and the grid line keep neighbouring texts apart.
    const int margins = 2 * cellMargin + 1;
    THexGridGeometry g;
    g.LabelWidth =
        m.horizontalAdvance(QStringLiteral("0x")) + WidestRun(m, fixed, kDigits, kLabelDigits - 2) + margins;
    const HexTableModel model;
    const QString lastHeader = model.headerData(kHexColumnCount - 2, Qt::Horizontal).toString();
    const int header = m.horizontalAdvance(lastHeader) + std::max(margins, 2 * headerMargin + 1);
    g.ByteWidth = std::max(WidestRun(m, fixed, kDigits, kByteDigits) + margins, header);
    g.TextWidth = WidestRun(m, fixed, PrintableChars(), kTextChars) + margins;
    g.RowHeight = m.height() + 4;
    cached = TCached{font.key(), cellMargin, headerMargin, g};
    return g;
}

QFont HexGridFont() { return StoodInFont().value_or(QFontDatabase::systemFont(QFontDatabase::FixedFont)); }

void SetHexGridFont(const std::optional<QFont> &font) { StoodInFont() = font; }

void ApplyHexGridGeometry(QTableView &view) {
    // Set only what differs: start-up applies the geometry again to views already laid out.
    const QFont fixed = HexGridFont();
    if (view.font() != fixed) view.setFont(fixed);
    const QStyle &style = *view.style();
    // A cell's text stands inside the focus frame's margin and one pixel more.
    const int cellMargin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    const int headerMargin = style.pixelMetric(QStyle::PM_HeaderMargin, nullptr, view.horizontalHeader());
    const THexGridGeometry g = HexGridGeometry(view.font(), cellMargin, headerMargin);
    QHeaderView &columns = *view.horizontalHeader();
    if (columns.font() != view.font()) columns.setFont(view.font());
    if (columns.defaultSectionSize() != g.ByteWidth) columns.setDefaultSectionSize(g.ByteWidth);
    if (columns.sectionSize(0) != g.LabelWidth) columns.resizeSection(0, g.LabelWidth);
    if (columns.sectionSize(kHexColumnCount - 1) != g.TextWidth)
        columns.resizeSection(kHexColumnCount - 1, g.TextWidth);
    if (view.verticalHeader()->defaultSectionSize() != g.RowHeight)
        view.verticalHeader()->setDefaultSectionSize(g.RowHeight);
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    if (auto *hex = dynamic_cast<THexView *>(&view)) hex->SetColumnsWidths(g);
}

THexHeader::THexHeader(QWidget *parent) : QHeaderView(Qt::Horizontal, parent) {
    // As a table view's own header.
    setSectionsClickable(true);
    setHighlightSections(true);
}

void THexHeader::initStyleOptionForIndex(QStyleOptionHeader *option, int logicalIndex) const {
    QHeaderView::initStyleOptionForIndex(option, logicalIndex);
    option->text = option->text.trimmed();
    option->textAlignment = Qt::AlignCenter;
}

void THexView::SetColumnsWidths(const THexGridGeometry &geometry) {
    if (geometry.ColumnsWidth() == columnsWidth_ && geometry.AddressAndBytesWidth() == addressAndBytesWidth_)
        return;
    columnsWidth_ = geometry.ColumnsWidth();
    addressAndBytesWidth_ = geometry.AddressAndBytesWidth();
    updateGeometry();
}

QSize THexView::sizeHint() const { return {WidthAround(columnsWidth_), QTableView::sizeHint().height()}; }

int THexView::WidthShowingBytes() const { return WidthAround(addressAndBytesWidth_); }

int THexView::WidthAround(int columns) const {
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    return columns + 2 * frameWidth() + scrollBar;
}

}  // namespace quenby
