/*
 * Turns a list of hex segments into the rows and cells of an 18-column table model. SetGrid lays
 * the segments out top to bottom, records each one's first model row and count of data rows, and
 * keeps the running total in rows_. data finds a row's segment by binary search over those first
 * rows and formats only the cell asked for. BytesChanged maps a changed byte range of one buffer
 * back to the rows that show it.
 */
#include "frontend/HexTableModel.h"

#include <algorithm>
#include <array>

#include "link/TextFormat.h"

namespace quenby {
namespace {

constexpr int kLabelColumn = 0;
constexpr int kTextColumn = 17;
constexpr std::uint64_t kRowBytes = 16;

// Texts asked for on every paint are formatted once: `pattern` applied to 0..N-1.
template <std::size_t N>
std::array<QString, N> NumberTexts(const char *pattern) {
    std::array<QString, N> t;
    // Built once per table on first use, so a paint looks a byte's text up by its value instead of
    // formatting it.
    for (std::size_t i = 0; i < N; ++i) t[i] = FormatText(pattern, static_cast<unsigned>(i));
    return t;
}
const std::array<QString, 256> &ByteTexts() {
    static const auto texts = NumberTexts<256>("%0.2x");
    return texts;
}
const std::array<QString, 16> &HeaderTexts() {
    static const auto texts = NumberTexts<16>("  %x");
    return texts;
}

}  // namespace

std::span<const std::uint8_t> SegmentBytes(const THexSegment &seg) {
    // The early return keeps the subtraction below from wrapping when Offset lies at or past the
    // buffer's end.
    if (seg.Offset >= seg.Buf.size()) return {};
    // The count is cut to what the buffer holds past Offset: a 100-byte buffer with Offset 96 and
    // ByteCount 16 shows 4 bytes.
    const std::uint64_t count = std::min<std::uint64_t>(seg.ByteCount, seg.Buf.size() - seg.Offset);
    return seg.Buf.subspan(seg.Offset, count);
}

bool GridHasData(const THexGrid &grid) {
    for (const THexSegment &seg : grid) {
        const auto bytes = SegmentBytes(seg);
        if (std::any_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b != 0xFF; })) return true;
    }
    return false;
}

QString HexTextColumn(std::span<const std::uint8_t> bytes) {
    QString text(static_cast<qsizetype>(bytes.size()), u'.');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] >= 0x20 && bytes[i] <= 0x7F) text[static_cast<qsizetype>(i)] = QChar(bytes[i]);
    }
    return text;
}

HexTableModel::HexTableModel(QObject *parent) : QAbstractTableModel(parent) {}

void HexTableModel::SetGrid(const THexGrid &grid) {
    beginResetModel();
    segments_.clear();
    rows_ = 0;
    for (const THexSegment &seg : grid) {
        TPlacedSegment ps{seg, SegmentBytes(seg), rows_, 0};
        // Rounds up, so a short last row still gets a row: 20 bytes give 2 data rows, 0 bytes give
        // none.
        ps.DataRows = static_cast<int>((ps.Bytes.size() + kRowBytes - 1) / kRowBytes);
        // A negative BlankRowsBefore counts as zero, here and wherever a segment's first data row
        // is found.
        rows_ += std::max(seg.BlankRowsBefore, 0) + ps.DataRows;
        segments_.push_back(ps);
    }
    endResetModel();
}

void HexTableModel::BytesChanged(const std::uint8_t *buf, std::uint64_t first, std::uint64_t last) {
    for (const TPlacedSegment &ps : segments_) {
        // Only segments of the same buffer that show some bytes and do not start after the change
        // are signalled.
        if (ps.Seg.Buf.data() != buf || ps.DataRows == 0 || last < ps.Seg.Offset) continue;
        // A change starting before the segment begins at its first data row. With Offset 32, first
        // 40 and last 70, from is (40-32)/16 = 0 and to is (70-32)/16 = 2.
        const std::uint64_t from = first < ps.Seg.Offset ? 0 : (first - ps.Seg.Offset) / kRowBytes;
        const std::uint64_t to = std::min<std::uint64_t>((last - ps.Seg.Offset) / kRowBytes, ps.DataRows - 1);
        // from exceeds to when the change lies wholly past the segment's bytes.
        if (from > to) continue;
        const int top = ps.FirstRow + std::max(ps.Seg.BlankRowsBefore, 0);
        emit dataChanged(index(top + static_cast<int>(from), 1),
                         index(top + static_cast<int>(to), kTextColumn), {Qt::DisplayRole});
    }
}

int HexTableModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : rows_; }

int HexTableModel::columnCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : kHexColumnCount;
}

const HexTableModel::TPlacedSegment *HexTableModel::SegmentAt(int row) const {
    // SetGrid gives segments rising first rows, so upper_bound finds the first segment starting
    // after row and the one before it holds the row.
    auto it = std::upper_bound(segments_.begin(), segments_.end(), row,
                               [](int r, const TPlacedSegment &ps) { return r < ps.FirstRow; });
    return it == segments_.begin() ? nullptr : &*std::prev(it);
}

QVariant HexTableModel::data(const QModelIndex &index, int role) const {
    // The bytes stand centred under their header digits.
    if (role == Qt::TextAlignmentRole && index.isValid() && index.column() > kLabelColumn &&
        index.column() < kTextColumn)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rows_) return {};
    const TPlacedSegment *ps = SegmentAt(index.row());
    if (!ps) return {};
    const int dataRow = index.row() - ps->FirstRow - std::max(ps->Seg.BlankRowsBefore, 0);
    // Separator rows give an empty text rather than no data.
    if (dataRow < 0 || dataRow >= ps->DataRows) return QString();
    return CellText(*ps, dataRow, index.column());
}

QString HexTableModel::CellText(const TPlacedSegment &ps, int dataRow, int column) const {
    if (column == kLabelColumn) {
        return FormatText(ps.Seg.LabelFormat,
                          ps.Seg.LabelBase + static_cast<std::uint32_t>(dataRow) * ps.Seg.LabelStep);
    }
    const auto row = ps.Bytes.subspan(static_cast<std::size_t>(dataRow) * kRowBytes);
    const auto rowBytes = row.first(std::min<std::size_t>(row.size(), kRowBytes));
    if (column == kTextColumn) return HexTextColumn(rowBytes);
    const auto cell = static_cast<std::size_t>(column - 1);
    // Cells past a short last row stay blank.
    return cell < rowBytes.size() ? ByteTexts()[rowBytes[cell]] : QString();
}

QVariant HexTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    if (section >= 1 && section <= 16) return HeaderTexts()[static_cast<std::size_t>(section - 1)];
    return QString();
}

}  // namespace quenby
