#pragma once
// The engine rig with a program folder that holds a keys file of non-zero firmware masks and
// key table, boxes that read the same file, and a firmware file recipe under those masks whose
// version the boxes already run (so identification alone starts no upgrade).

#include <gtest/gtest.h>

#include <string>

#include "link/DefinVQX4.h"
#include "link/KeysSettings.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/FirmwareFileBuilder.h"
#include "tests/link/Engine_support.h"

namespace quenby::test {

class FirmwareRig : public EngineRig {
protected:
    // Three blocks: 8192, 9216 and 10240.
    static constexpr std::uint16_t kEnd = 8192 + 3 * 1024;

    void SetUp() override {
        EngineRig::SetUp();
        keys = TestFirmwareKeys();
        const std::string ini = (gAppDir + QLatin1String(kKeysFileName)).toStdString();
        ASSERT_TRUE(WriteFirmwareKeysFile(ini, keys));
        ASSERT_TRUE(boxsim::ReadKeysFile(ini, boxConfig));
        recipe = KeyedFirmwareRecipe(keys, 6144, kEnd);
        boxConfig.firmwareVersion = recipe.version;
    }

    TFirmwareKeys keys;
    TFirmwareFileRecipe recipe;
    boxsim::TBoxConfig boxConfig;
};

}  // namespace quenby::test
