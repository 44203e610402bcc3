// A port list line of a megabyte (a port name, a TOTDEV value, a last line without its end)
// reaches the window's log as its first 1,024 characters and "...", and a hundred thousand
// ignored lines as a hundred lines and one count; the boxes on the ports are still found: no
// port list file keeps the window busy writing its log.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <iostream>
#include <memory>
#include <ostream>

#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/common/BoxFolder.h"
#include "tests/common/EventLoopWait.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {
namespace {

using namespace std::chrono_literals;

constexpr int kMegabyte = 1 << 20;

struct TLongLineCase {
    const char *Name;
    QByteArray Line;  // written between DEV1=COM1 and DEV3=COM3, or last without a line end
    bool Last;
    QString LogHead;  // what the log line shows ahead of the echoed text
    QString Echoed;   // the outside text the log line echoes, as written
    bool PortFails;   // the text names a port, which then fails to open
};
void PrintTo(const TLongLineCase &c, std::ostream *os) { *os << c.Name; }

const QByteArray kLongName = "COM" + QByteArray(kMegabyte, 'X');
const QByteArray kLongDigits(kMegabyte, '7');
const QByteArray kLongNoNumber = "DEV=" + QByteArray(kMegabyte, 'A');

class PortFileWindowTest : public ModelFixture {
protected:
    void SetUp() override {
        ModelFixture::SetUp();
        ASSERT_TRUE(boxes.IsValid());
        ResetDataModel();
        Write(AppDir() + "QuenbyVQX.QFR", QByteArray(4096, '\xFF'));
        boxes.AddBox("COM1");
        boxes.AddBox("COM3");
        window = std::make_unique<TProgrammerVQx>();
        window->SetAppDir(AppDir());
        window->SetArguments({});
    }
    void TearDown() override {
        window.reset();
        ModelFixture::TearDown();
    }
    static void Write(const QString &path, const QByteArray &bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
        f.write(bytes);
    }
    QString AppDir() const { return appDir.path() + u'/'; }
    // The one memo line that holds `head` followed by `shown`, with at most the time stamp and a
    // few words of its own around them; empty when there is none.
    QString MemoLineShowing(const QString &head, const QString &shown) const {
        const QStringList lines = MemoLinesWith(head);
        if (lines.size() != 1 || !lines[0].contains(head + shown)) return {};
        return lines[0].size() - (head + shown).size() <= 24 ? lines[0] : QString();
    }
    // The memo's lines that hold `text`.
    QStringList MemoLinesWith(const QString &text) const {
        QStringList found;
        const QTextDocument *doc = window->Form().InfoMemo->document();
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (b.text().contains(text)) found << b.text();
        }
        return found;
    }

    TBoxFolder boxes;
    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
};

class LongLineTest : public PortFileWindowTest, public ::testing::WithParamInterface<TLongLineCase> {};

TEST_P(LongLineTest, LogShowsItsFirst1024CharactersAndTheSearchGoesOn) {
    const TLongLineCase &c = GetParam();
    QByteArray ini = "; station\n[Connection]\nTOTDEV=3\nDEV1=COM1\n";
    ini += c.Last ? "DEV3=COM3\n" + c.Line : c.Line + "\nDEV3=COM3\n";
    Write(AppDir() + "ConfigQbg.ini", ini);
    window->show();
    window->FormShow();

    ASSERT_TRUE(WaitUntil([] { return gFoundCount == 2; }, 20s)) << "found " << int(gFoundCount);
    const QString shown = c.Echoed.left(1024) + "...";
    EXPECT_FALSE(MemoLineShowing(c.LogHead, shown).isEmpty()) << c.LogHead.toStdString();
    if (c.PortFails) {
        const QString error = "Error opening serial port:" + shown;
        EXPECT_FALSE(MemoLineShowing("C2: ", error).isEmpty());
        EXPECT_EQ(prompts.Texts(), QStringList{"Cannot open port(s):\n" + shown + ": " + error});
    } else {
        EXPECT_TRUE(prompts.Recorded().empty());
    }
    EXPECT_EQ(gChannelPresent[0], 1);
    EXPECT_EQ(window->Form().InfoMemo->toPlainText().count("Found Device"), 2);
}

// The lines are ignored for a channel number outside 1..12.
TEST_F(PortFileWindowTest, AHundredThousandIgnoredLinesLogAHundredAndTheBoxesAreFound) {
    constexpr int kIgnored = 100000;
    QByteArray ini = "; station\n[Connection]\n";
    for (int i = 0; i < kIgnored; ++i) ini += "DEV0=COM9\n";
    ini += "DEV1=COM1\nDEV2=COM3\n";
    Write(AppDir() + "ConfigQbg.ini", ini);
    QElapsedTimer clock;
    clock.start();
    window->show();
    window->FormShow();

    ASSERT_TRUE(WaitUntil([] { return gFoundCount == 2; }, 20s)) << "found " << int(gFoundCount);
    std::cout << "both boxes found after " << clock.elapsed() << " ms\n";
    EXPECT_EQ(MemoLinesWith(" ignored, no channel number 1..12 after DEV: DEV0=COM9").size(), 100);
    EXPECT_EQ(MemoLinesWith("ConfigQbg.ini line 102 ignored").size(), 1);  // the hundredth
    EXPECT_EQ(MemoLinesWith("ConfigQbg.ini: 99900 more lines ignored").size(), 1);
    EXPECT_EQ(window->Form().InfoMemo->toPlainText().count("Found Device"), 2);
    EXPECT_TRUE(prompts.Recorded().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, LongLineTest,
    ::testing::Values(TLongLineCase{"PortName", "DEV2=" + kLongName, false, "Checking Device 2 In ",
                                    QString::fromLatin1(kLongName), true},
                      TLongLineCase{"TotdevDigits", "TOTDEV=" + kLongDigits, false,
                                    "ConfigQbg.ini line 5 ignored, TOTDEV is not an integer: ",
                                    QString::fromLatin1("TOTDEV=" + kLongDigits), false},
                      TLongLineCase{"LastLineWithoutItsEnd", kLongNoNumber, true,
                                    "ConfigQbg.ini line 6 ignored, no channel number 1..12 after DEV: ",
                                    QString::fromLatin1(kLongNoNumber), false}),
    [](const auto &info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace quenby::test
