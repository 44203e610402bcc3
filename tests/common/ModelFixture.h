#pragma once
// Base fixture for anything that touches the data model: starts every test from the
// start-up state, with a recording log, a counting beep and a temporary program folder.

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"

namespace quenby::test {

class TCountingBeep final : public IBeep {
public:
    void Beep() override { ++Count; }
    int Count = 0;
};

class ModelFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    TMemoryLog log;
    TCountingBeep beep;
    std::array<TGaugeModel, kChannelCountMax> gauges;
    QTemporaryDir appDir;
};

}  // namespace quenby::test
