#pragma once
// The main window with the chip dialog attached as the program wires them, for tests that choose
// chips the way the operator does and then look at the window.

#include <gtest/gtest.h>

#include <memory>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "tests/common/ModelFixture.h"

namespace quenby::test {

class ChipWindowFixture : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        chipForm = std::make_unique<TChipSeltForm>(window.get());
        window->AttachChipForm(*chipForm);
    }
    void TearDown() override {
        chipForm.reset();
        window.reset();
        ModelFixture::TearDown();
    }
    // Clicks the catalogue entry `caption` in the chip dialog.
    void Choose(const char *caption) {
        const TChipMenuRow *row = FindChipEntry(QString::fromUtf8(caption));
        ASSERT_NE(row, nullptr) << caption;
        chipForm->ChipItemClick(static_cast<int>(row - ChipMenuRows().data()));
    }

    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TChipSeltForm> chipForm;
};

}  // namespace quenby::test
