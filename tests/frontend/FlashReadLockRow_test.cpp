// A flash read brings the chip's own lock row into the image: later option applies must start
// from that row, not from the one an earlier object file carried.
#include <gtest/gtest.h>

#include <QByteArray>
#include <algorithm>

#include "chip/HdlChipSett.h"
#include "link/DefinVQX4.h"
#include "link/EngineWindow.h"
#include "tests/frontend/ChipWindowFixture.h"

namespace quenby::test {
namespace {

class FlashReadLockRow : public ChipWindowFixture {};

TEST_F(FlashReadLockRow, OptionsApplyOverTheRowReadFromTheChip) {
    Choose("CC2530F32");
    gFlashStart = 0;
    gFlashEnd = 32 * 1024 - 1;
    const std::size_t row = gFlashEnd - 15;
    std::fill_n(gImageBuf.begin() + row, 16, 0x11);  // the row an earlier file left
    gFileLoaded = 1;
    KeepLockRow();                                   // as the file's load keeps it

    std::fill_n(gImageBuf.begin() + row, 16, 0x22);  // a flash read brings the chip's row
    window->RefreshView(TEngineView::DataViews);     // what the read asks for when it ends
    window->ApplyOptionsToConfig();
    // The last byte carries the ticked boxes; the rest is the row as read.
    EXPECT_TRUE(std::all_of(gImageBuf.begin() + row, gImageBuf.begin() + row + 15, [](std::uint8_t b) {
        return b == 0x22;
    })) << QByteArray(reinterpret_cast<const char *>(gImageBuf.data() + row), 16).toHex().toStdString();
}

}  // namespace
}  // namespace quenby::test
