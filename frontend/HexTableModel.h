#pragma once
// The table model behind the three hex grids. A grid is a short list of segments, each a run of
// 16-byte rows of one buffer; the model formats a cell only when a view asks for it, so a 2 MB
// image (131,073 rows) costs no more than the rows on screen. Qt Core only.

#include <QAbstractTableModel>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace quenby {

// Columns of every hex view: the row's label, sixteen bytes, the text form.
inline constexpr int kHexColumnCount = 18;

// Row labels: "0x%0.7x0" numbers rows (label = base + r), "0x%0.8x" gives byte addresses
// (label = base + 16 r).
inline constexpr char kRowLabelFormat[] = "0x%0.7x0";
inline constexpr char kAddrLabelFormat[] = "0x%0.8x";

// One run of rows of a buffer. Row r shows Buf[Offset + 16 r .. Offset + 16 r + 15], cut to the
// first ByteCount bytes (a short last row leaves its other cells blank) and to the buffer.
struct THexSegment {
    std::span<const std::uint8_t> Buf;  // the whole buffer; it must outlive the model's use
    std::uint64_t Offset = 0;
    std::uint64_t ByteCount = 0;
    const char *LabelFormat = kRowLabelFormat;
    std::uint32_t LabelBase = 0;
    std::uint32_t LabelStep = 1;
    int BlankRowsBefore = 0;  // empty separator rows ahead of the segment's first row
};

// What one grid shows, top to bottom.
using THexGrid = std::vector<THexSegment>;

// The bytes a segment shows: its range cut to its buffer (empty when it starts past the end).
std::span<const std::uint8_t> SegmentBytes(const THexSegment &seg);
// True when some byte the grid shows is not 0xFF (erased flash reads 0xFF).
bool GridHasData(const THexGrid &grid);
// Text column form of bytes: 0x20..0x7F as their characters, every other byte as '.'.
QString HexTextColumn(std::span<const std::uint8_t> bytes);

class HexTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit HexTableModel(QObject *parent = nullptr);

    // Replaces what the model shows (a model reset).
    void SetGrid(const THexGrid &grid);
    // Bytes first..last of the buffer starting at `buf` changed: signals the rows showing them.
    void BytesChanged(const std::uint8_t *buf, std::uint64_t first, std::uint64_t last);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    struct TPlacedSegment {
        THexSegment Seg;
        std::span<const std::uint8_t> Bytes;  // SegmentBytes(Seg)
        int FirstRow = 0;                     // model row of the first separator row
        int DataRows = 0;
    };
    const TPlacedSegment *SegmentAt(int row) const;
    QString CellText(const TPlacedSegment &ps, int dataRow, int column) const;

    std::vector<TPlacedSegment> segments_;
    int rows_ = 0;
};

}  // namespace quenby
