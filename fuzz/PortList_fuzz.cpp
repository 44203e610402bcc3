// The port list file as the port list reads it from the program folder. Whatever the file holds,
// nothing may throw or overrun, the channel count must stay within the twelve channels and agree
// with the items listed, and the combo must show the last item.

#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "link/DefinVQX4.h"
#include "link/EngineHooks.h"
#include "link/PortList.h"
#include "link/SPCOMMA.h"
#include "tests/common/RecordingCombo.h"

namespace {

using namespace quenby;

// Set up once: the program folder, the log and the channels' serial components (never opened).
struct TFuzzProcess {
    QTemporaryDir appDir;
    TMemoryLog log;
    std::array<TComm, kChannelCountMax> comms;
};

[[noreturn]] void Fail(const char *why) {
    std::fprintf(stderr, "PortList_fuzz: %s\n", why);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static TFuzzProcess process;
    if (!process.appDir.isValid()) Fail("no temporary program folder");
    ResetDataModel();
    gAppDir = process.appDir.path() + u'/';
    process.log.Clear();
    gLogMemo = &process.log;
    for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelComm[ch] = &process.comms[ch];

    QFile file(gAppDir + QLatin1String(kPortConfigFileName));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) Fail("cannot write the port list file");
    file.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
    file.close();

    test::TRecordingCombo combo;
    combo.Text = QStringLiteral("(before)");
    LoadPortList(combo);

    const int items = combo.Count();
    if (gChannelCount != (items < kChannelCountMax ? items : kChannelCountMax))
        Fail("channel count and items disagree");
    if (items > 0 && combo.Text != combo.Items.last()) Fail("combo text is not the last item");
    if (items == 0 && combo.Text != QStringLiteral("(before)")) Fail("combo text changed without items");
    for (const QString &item : combo.Items) {
        if (!item.isEmpty() && !item.startsWith(u'C')) Fail("port name does not start at a C");
        if (item.contains(u'\n') || item.endsWith(u'\r')) Fail("line end left in a port name");
    }
    return 0;
}
