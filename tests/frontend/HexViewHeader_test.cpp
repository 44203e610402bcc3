// The hex view as the operator reads it: each header digit stands over the two digits of its byte
// column.

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QImage>
#include <QMainWindow>
#include <QTableView>
#include <array>
#include <cstdint>

#include "frontend/HexTableModel.h"
#include "frontend/MainVQX4Form.h"

namespace quenby {
namespace {

// The horizontal centre of the dark (text) pixels of `image` inside `box`; -1 when there are none.
double InkCentre(const QImage &image, const QRect &box) {
    double sum = 0;
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            if (QColor(image.pixel(x, y)).lightness() >= 96) continue;
            sum += x;
            ++count;
        }
    }
    return count == 0 ? -1 : sum / count;
}

TEST(HexViewHeader, EachDigitStandsCentredOverItsBytes) {
    QMainWindow window;
    TMainVQX4Form form;
    BuildMainVQX4Form(window, form);
    std::array<std::uint8_t, 16> bytes{};
    bytes.fill(0x88);
    HexTableModel model;
    model.SetGrid({{bytes, 0, bytes.size(), kRowLabelFormat, 0, 1, 0}});
    QTableView &view = *form.HexViewer;
    view.setModel(&model);
    view.resize(900, 200);
    const QImage shot = view.grab().toImage();
    const QHeaderView &header = *view.horizontalHeader();
    const QPoint headerAt = header.geometry().topLeft();
    const QPoint cellsAt = view.viewport()->geometry().topLeft();
    for (int column = 1; column <= 16; ++column) {
        SCOPED_TRACE(column);
        // Inside the section and the cell, clear of their borders.
        const QRect section(headerAt.x() + header.sectionViewportPosition(column) + 2, headerAt.y() + 2,
                            header.sectionSize(column) - 4, header.height() - 4);
        const QRect cell = view.visualRect(model.index(0, column)).translated(cellsAt).adjusted(2, 2, -2, -2);
        const double digit = InkCentre(shot, section), byte = InkCentre(shot, cell);
        ASSERT_GE(digit, 0);
        ASSERT_GE(byte, 0);
        EXPECT_NEAR(digit, byte, 1.5);
    }
}

}  // namespace
}  // namespace quenby
