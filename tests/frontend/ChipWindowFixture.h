#pragma once
// The main window with the chip dialog attached as the program wires them, for tests that choose
// chips the way the operator does and then look at the window; on simulated boxes too.

#include <gtest/gtest.h>

#include <memory>

#include "chip/ChipCatalogue.h"
#include "chip/ChipSeltVQ.h"
#include "frontend/MainVQX4.h"
#include "tests/common/ModelFixture.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {

template <class Base>
class TChipWindowOn : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        window = std::make_unique<TProgrammerVQx>();
        chipForm = std::make_unique<TChipSeltForm>(window.get());
        window->AttachChipForm(*chipForm);
    }
    void TearDown() override {
        chipForm.reset();
        window.reset();
        Base::TearDown();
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

using ChipWindowFixture = TChipWindowOn<ModelFixture>;
// The same window beside boxes on pseudo-terminals (EngineRig).
using ChipWindowRig = TChipWindowOn<EngineRig>;

}  // namespace quenby::test
