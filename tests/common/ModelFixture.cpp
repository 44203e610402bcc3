/*
 * Resets the data model around each test and points the global log, beep, gauges and program
 * folder at the fixture's members.
 */
#include "tests/common/ModelFixture.h"

namespace quenby::test {

void ModelFixture::SetUp() {
    ResetDataModel();
    ApplyStartupDefaults();
    ASSERT_TRUE(appDir.isValid());
    gAppDir = appDir.path() + u'/';
    gLogMemo = &log;
    gBeepHook = &beep;
    for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelGauge[ch] = &gauges[ch];
}

void ModelFixture::TearDown() { ResetDataModel(); }

}  // namespace quenby::test
