// The port list: ConfigQbg.ini in the program folder, else the system's USB serial adapters
// (a fake sysfs tree whose ports are pseudo-terminals in a temporary device folder).

#include "link/PortList.h"

#include <gtest/gtest.h>
#include <sys/file.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "link/DefinVQX4.h"
#include "link/SPCOMMA.h"
#include "platform/SerialDevice.h"
#include "platform/SysfsPorts.h"
#include "tests/common/DevDirOverride.h"
#include "tests/common/FakeSysfs.h"
#include "tests/common/HeldLine.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/PtyPair.h"
#include "tests/common/RecordingCombo.h"

namespace quenby::test {
namespace {

// The combo's text before every test; a case that expects this text shows that LoadPortList left
// the text alone.
const QString kComboTextBefore = QStringLiteral("(before)");

// The fixture points every channel's comm pointer at a TComm object it owns, so CommName reads
// back whatever the port list stored for that channel. It also roots the platform's sysfs lookups
// at a fake tree that each test fills.
class PortListTest : public ModelFixture {
protected:
    // The base SetUp runs first, so the globals it resets are in place before the channel pointers
    // and combo text are set. The assertion on the fake tree stops the test before SetSysfsRoot
    // points the platform at a tree that failed to build.
    void SetUp() override {
        ModelFixture::SetUp();
        for (int ch = 0; ch < kChannelCountMax; ++ch) gChannelComm[ch] = &comms_[ch];
        combo.Text = kComboTextBefore;
        ASSERT_TRUE(sysfs.Ok());
        platform::SetSysfsRoot(sysfs.Root());
    }
    void TearDown() override {
        // Clears the root set in SetUp so that it does not carry into the next test.
        platform::SetSysfsRoot(QString());
        ModelFixture::TearDown();
    }
    // Writes into gAppDir, the folder LoadPortList reads ConfigQbg.ini from, and asserts that
    // every byte was written.
    void WriteConfig(const QByteArray &content) {
        QFile file(gAppDir + QStringLiteral("ConfigQbg.ini"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    // The log lines with their "> HH:mm:ss " prefix taken off.
    QStringList Messages() const {
        QStringList out;
        // The prefix is 11 characters long: '>' and a space make 2, the eight-character time makes
        // 10, and the trailing space makes 11.
        for (const QString &line : log.Lines()) out.append(line.mid(11));
        return out;
    }
    QString CommName(int channel) const { return comms_[channel].CommName(); }

    TRecordingCombo combo;
    TFakeSysfs sysfs;

private:
    // These are the objects gChannelComm points at from SetUp on; as members they outlive every
    // LoadPortList call a test makes.
    std::array<TComm, kChannelCountMax> comms_;
};

// ---- ConfigQbg.ini ------------------------------------------------------------------------------

struct TIniCase {
    const char *Name;
    // The raw file bytes, line ends included.
    QByteArray Content;
    // The combo items expected, in order and with duplicates kept.
    QStringList Items;
    // The expected combo text: the last item, or kComboTextBefore when no item was read.
    QString Text;
    // The expected gChannelCount.
    int Count;
    std::map<int, QString> CommNames;  // channels whose port the file set; the rest keep "COM2"
    // The expected log messages, without their time prefix.
    QStringList Log;
};

// Lets gtest print a failing case by its name instead of as a dump of the struct's bytes.
void PrintTo(const TIniCase &c, std::ostream *os) { *os << c.Name; }

// Line i sets channel i % 12 + 1 to port COM(i + 1), so the channels wrap after DEV12. For n = 13,
// the thirteenth line is DEV1=COM13.
QByteArray ManyChannelLines(int n) {
    QByteArray out = "x\n[Connection]\n";
    for (int i = 0; i < n; ++i)
        out += "DEV" + QByteArray::number(i % 12 + 1) + "=COM" + QByteArray::number(i + 1) + "\n";
    return out;
}

// The port each channel ends with after ManyChannelLines(n): the last line for it wins.
std::map<int, QString> ManyChannelPorts(int n) {
    std::map<int, QString> out;
    // Keys are 0-based channels, and a later line overwrites an earlier one. For n = 13, channel 0
    // first gets COM1 and then COM13.
    for (int i = 0; i < n; ++i) out[i % 12] = QStringLiteral("COM%1").arg(i + 1);
    return out;
}

// Both ends are inclusive: ComNames(1, 13) gives 13 names, COM1 to COM13.
QStringList ComNames(int first, int last) {
    QStringList out;
    for (int i = first; i <= last; ++i) out.append(QStringLiteral("COM%1").arg(i));
    return out;
}

// %1 is the 1-based line number in the file and %2 is the line as logged, upper-cased, as in the
// cases below.
const QString kIgnoredChannel =
    QStringLiteral("ConfigQbg.ini line %1 ignored, no channel number 1..12 after DEV: %2");

// The port name is taken from the first C of the upper-cased value. For example, PORTC5 gives C5,
// while TTYUSB0, an empty value and PORT have no C and are logged with this text.
const QString kNoPortName = QStringLiteral("ConfigQbg.ini line %1 ignored, no COM port name: %2");

const TIniCase kIniCases[] = {
    {"CrLfLines",
     "; ports\r\n[Connection]\r\nTOTDEV=2\r\nDEV1=COM3\r\nDEV2=COM4\r\n",
     {"COM3", "COM4"},
     "COM4",
     2,
     {{0, "COM3"}, {1, "COM4"}},
     {}},
    {"CrCrLfLines",
     "; ports\r\r\n[Connection]\r\r\nDEV1=COM3\r\r\nDEV2=COM4\r\r\n",
     {"COM3", "COM4"},
     "COM4",
     2,
     {{0, "COM3"}, {1, "COM4"}},
     {}},
    {"NoSection", "x\nDEV1=COM3\n", {}, kComboTextBefore, 0, {}, {}},
    {"EmptyFile", "", {}, kComboTextBefore, 0, {}, {}},
    {"SectionIsTheOnlyLine", "[Connection]", {}, kComboTextBefore, 0, {}, {}},
    {"SectionOnFirstLineOnly", "[Connection]\nDEV1=COM3\nDEV2=COM4\n", {}, kComboTextBefore, 0, {}, {}},
    {"SectionAgainLater",
     "[Connection]\nDEV1=COM3\n[Connection]\nDEV2=COM5",
     {"COM5"},
     "COM5",
     1,
     {{1, "COM5"}},
     {}},
    {"SectionNameIsCaseSensitive", "x\n[connection]\nDEV1=COM3\n", {}, kComboTextBefore, 0, {}, {}},
    {"LowerCaseKeyAndPort", "x\n[Connection]\ndev10=com7\n", {"COM7"}, "COM7", 1, {{9, "COM7"}}, {}},
    {"TotdevReplacedByItemCount",
     "x\n[Connection]\nTOTDEV=5\nDEV1=COM1\nDEV2=COM2\nDEV3=COM3\n",
     {"COM1", "COM2", "COM3"},
     "COM3",
     3,
     {{0, "COM1"}, {1, "COM2"}, {2, "COM3"}},
     {}},
    {"TotdevWithoutChannels", "x\n[Connection]\nTOTDEV=5\n", {}, kComboTextBefore, 0, {}, {}},
    {"BadTotdevIgnored",
     "x\n[Connection]\nTOTDEV=five\nDEV1=COM1\nTOTDEV\n",
     {"COM1"},
     "COM1",
     1,
     {{0, "COM1"}},
     {"ConfigQbg.ini line 3 ignored, TOTDEV is not an integer: TOTDEV=FIVE",
      "ConfigQbg.ini line 5 ignored, TOTDEV is not an integer: TOTDEV"}},
    {"BlanksAroundEquals",
     "x\n[Connection]\nDEV1 = COM3\nTOTDEV = 1\n",
     {"COM3"},
     "COM3",
     1,
     {{0, "COM3"}},
     {}},
    {"ChannelNumbersOutside1To12Ignored",
     "x\n[Connection]\nDEV0=COM1\nDEV13=COM2\nDEV=COM3\nDEVICE=COM4\nDEV12=COM9\n",
     {"COM9"},
     "COM9",
     1,
     {{11, "COM9"}},
     {kIgnoredChannel.arg(3).arg("DEV0=COM1"), kIgnoredChannel.arg(4).arg("DEV13=COM2"),
      kIgnoredChannel.arg(5).arg("DEV=COM3"), kIgnoredChannel.arg(6).arg("DEVICE=COM4")}},
    {"LineThatIsOnlyTheKey",
     "x\n[Connection]\nDEV\nDEV1=COM1\nDEV\n",
     {"COM1"},
     "COM1",
     1,
     {{0, "COM1"}},
     {kIgnoredChannel.arg(3).arg("DEV"), kIgnoredChannel.arg(5).arg("DEV")}},
    {"PortFromFirstC",
     "x\n[Connection]\nDEV3=COM12\nDEV4=PORTC5\n",
     {"COM12", "C5"},
     "C5",
     2,
     {{2, "COM12"}, {3, "C5"}},
     {}},
    // Upper-cased, a tty name or an empty value has no C to start a name from.
    {"NoPortNameIgnored",
     "x\n[Connection]\nDEV1=ttyUSB0\nDEV2=COM4\nDEV3=\nDEV4=PORT\n",
     {"COM4"},
     "COM4",
     1,
     {{1, "COM4"}},
     {kNoPortName.arg(3).arg("DEV1=TTYUSB0"), kNoPortName.arg(5).arg("DEV3="),
      kNoPortName.arg(6).arg("DEV4=PORT")}},
    {"OtherLinesIgnored",
     "x\n[Connection]\n; DEV1=COM1\nBAUD=9600\n\nDEV2=COM2\n",
     {"COM2"},
     "COM2",
     1,
     {{1, "COM2"}},
     {}},
    {"DuplicatePortsAndChannels",
     "x\n[Connection]\nDEV1=COM1\nDEV2=COM1\nDEV1=COM2\n",
     {"COM1", "COM1", "COM2"},
     "COM2",
     3,
     {{0, "COM2"}, {1, "COM1"}},
     {}},
    {"ThirteenItemsTwelveChannels",
     ManyChannelLines(13),
     ComNames(1, 13),
     "COM13",
     12,
     ManyChannelPorts(13),
     {}},
    {"ItemCountBeyondOneByteStaysTwelve",
     ManyChannelLines(256),
     ComNames(1, 256),
     "COM256",
     12,
     ManyChannelPorts(256),
     {}},
};

// Joins the fixture with one TIniCase per instance.
class PortListIniTest : public PortListTest, public ::testing::WithParamInterface<TIniCase> {};

TEST_P(PortListIniTest, FillsComboCountAndChannelPorts) {
    const TIniCase &c = GetParam();
    // A usable adapter on the system must not matter while the file is there.
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));
    // No case expects 7, so a case expecting 0 shows that the file reset the count rather than
    // leaving it unchanged.
    gChannelCount = 7;
    WriteConfig(c.Content);

    LoadPortList(combo);

    EXPECT_EQ(combo.Items, c.Items);
    EXPECT_EQ(combo.Text, c.Text);
    EXPECT_EQ(gChannelCount, c.Count);
    // Every channel is checked, not just those the file names, so a line stored on the wrong
    // channel shows up as a changed default on another.
    for (int ch = 0; ch < kChannelCountMax; ++ch) {
        const auto it = c.CommNames.find(ch);
        EXPECT_EQ(CommName(ch), it == c.CommNames.end() ? QStringLiteral("COM2") : it->second)
            << "channel " << ch;
    }
    // The whole log is compared, so one extra or missing message fails the case.
    EXPECT_EQ(Messages(), c.Log);
}

// Names each instance after its case; gtest needs these names to be unique and to contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Files, PortListIniTest, ::testing::ValuesIn(kIniCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST_F(PortListTest, ReadErrorIsLoggedNotThrown) {
    // The old item and count of 4 show that a failed read still empties the items and zeroes the
    // count, while the combo text stays as it was.
    combo.Items = {"old"};
    gChannelCount = 4;
    // Opens, then fails at the first read.
    EXPECT_NO_THROW(ReadPortConfigIni(QStringLiteral("/proc/self/mem"), combo));
    EXPECT_EQ(combo.Items, QStringList{});
    EXPECT_EQ(combo.Text, kComboTextBefore);
    EXPECT_EQ(gChannelCount, 0);
    // Exactly one message is expected. Only its start is checked, since the system's error text
    // that follows can differ.
    ASSERT_EQ(Messages().size(), 1);
    EXPECT_TRUE(Messages()[0].startsWith("Cannot read /proc/self/mem: ")) << Messages()[0].toStdString();
}

// Ignored lines of the three kinds, in turn; the first is line 3 of the file.
QByteArray IgnoredLines(int count) {
    // One line of each ignored kind: a non-integer TOTDEV, a channel outside 1..12, and a tty name
    // with no C in it.
    static const char *const kKinds[] = {"TOTDEV=x", "DEV0=COM1", "DEV5=ttyUSB0"};
    QByteArray lines;
    // The kinds cycle through i % 3. With count 4 the lines are TOTDEV=x, DEV0=COM1, DEV5=ttyUSB0,
    // TOTDEV=x.
    for (int i = 0; i < count; ++i) lines += QByteArray(kKinds[i % 3]) + "\n";
    return lines;
}

// The first hundred ignored lines are logged one by one, the rest only counted and told in one
// line once the file is read; the ports behind them are read as ever.
TEST_F(PortListTest, IgnoredLinesPastTheFirstHundredAreCountedInOneLine) {
    struct TCase {
        int Ignored;
        QString Summary;  // empty: no summary line
    };
    // 99 and 100 stay within the logged limit and add no summary. 101 leaves 1 over. 2500 leaves
    // 2500 - 100 = 2400 over.
    for (const TCase &c : {TCase{99, ""}, TCase{100, ""}, TCase{101, "ConfigQbg.ini: 1 more lines ignored"},
                           TCase{2500, "ConfigQbg.ini: 2400 more lines ignored"}}) {
        SCOPED_TRACE(c.Ignored);
        // The same fixture serves every round, so earlier rounds' messages must go first.
        log.Clear();
        // The two ports come after all the ignored lines, so the expected items also show that
        // reading goes on past any number of ignored lines.
        WriteConfig("x\n[Connection]\n" + IgnoredLines(c.Ignored) + "DEV1=COM1\nDEV2=COM2\n");
        LoadPortList(combo);
        EXPECT_EQ(combo.Items, (QStringList{"COM1", "COM2"}));
        EXPECT_EQ(gChannelCount, 2);
        const QStringList m = Messages();
        // For example, 2500 ignored lines give 100 logged lines followed by one summary line.
        const int logged = std::min(c.Ignored, 100);
        ASSERT_EQ(m.size(), logged + (c.Summary.isEmpty() ? 0 : 1));
        EXPECT_EQ(m[0], "ConfigQbg.ini line 3 ignored, TOTDEV is not an integer: TOTDEV=X");
        EXPECT_TRUE(
            m[logged - 1].startsWith(QStringLiteral("ConfigQbg.ini line %1 ignored").arg(logged + 2)));
        if (!c.Summary.isEmpty()) {
            EXPECT_EQ(m.back(), c.Summary);
        }
    }
}

// The value starts after the first '='. With no '=' the call returns false and leaves the value
// untouched, and an empty key still yields a value.
TEST(PortListValue, ValueAfterFirstEquals) {
    QString value = "kept";
    EXPECT_FALSE(ValueAfterEquals("TOTDEV", value));
    EXPECT_EQ(value, "kept");
    EXPECT_TRUE(ValueAfterEquals("TOTDEV=3=4", value));
    EXPECT_EQ(value, "3=4");
    EXPECT_TRUE(ValueAfterEquals("TOTDEV=", value));
    EXPECT_EQ(value, "");
    EXPECT_TRUE(ValueAfterEquals("=7", value));
    EXPECT_EQ(value, "7");
}

// ---- The system's serial ports ------------------------------------------------------------------

class PortListSystemTest : public PortListTest {
protected:
    void SetUp() override {
        PortListTest::SetUp();
        // The device folder that the pseudo-terminals are placed in must exist before any test
        // adds a device.
        ASSERT_TRUE(devDir_.isValid());
    }
    void TearDown() override {
        while (!ptys_.empty()) ptys_.pop_back();  // each puts back the folder it found
        PortListTest::TearDown();
    }
    // A port `name` in the device folder, behind a pseudo-terminal.
    PtyPair &AddDevice(const QString &name) {
        // Each PtyPair sits behind a unique_ptr, so the reference returned stays valid when the
        // vector grows. EXPECT rather than ASSERT keeps the test going, so it can report a failed
        // device and still return one.
        ptys_.push_back(std::make_unique<PtyPair>(name, devDir_.path()));
        EXPECT_TRUE(ptys_.back()->Ok()) << ptys_.back()->Error().toStdString();
        return *ptys_.back();
    }

private:
    QTemporaryDir devDir_;
    // Declared after devDir_, so it is built from a folder that already exists and is destroyed
    // before that folder is.
    TDevDirOverride devDirOverride_{devDir_.path()};
    std::vector<std::unique_ptr<PtyPair>> ptys_;
};

// Only the two box adapter families are offered, and only ports that open: two held by other
// programs (one locked, one in exclusive mode alone) and one whose device has gone are left out.
// The probe leaves the free ports free and the held one in its holder's exclusive mode.
TEST_F(PortListSystemTest, ListsBoxAdaptersThatOpen) {
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));
    sysfs.AddTty(QStringLiteral("ttyUSB1"), QStringLiteral("cp210x"));
    sysfs.AddTty(QStringLiteral("ttyUSB2"), QStringLiteral("ftdi_sio"));
    // ttyUSB3 gets no device below, so its device file is missing.
    sysfs.AddTty(QStringLiteral("ttyUSB3"), QStringLiteral("ftdi_sio"));
    // ttyACM0 and tty0 get real devices below, so only their driver or their virtual kind keeps
    // them off the list.
    sysfs.AddTty(QStringLiteral("ttyACM0"), QStringLiteral("cdc_acm"));
    sysfs.AddVirtualTty(QStringLiteral("tty0"));
    ASSERT_TRUE(sysfs.Ok());
    AddDevice(QStringLiteral("ttyUSB0"));
    AddDevice(QStringLiteral("ttyUSB1"));
    AddDevice(QStringLiteral("ttyACM0"));
    AddDevice(QStringLiteral("tty0"));
    const PtyPair &held = AddDevice(QStringLiteral("ttyUSB2"));
    QFile other(held.SlavePath());
    ASSERT_TRUE(other.open(QIODevice::ReadWrite | QIODevice::Unbuffered));
    // A non-blocking exclusive flock that returns 0 means the other handle now holds the lock, so
    // the port counts as taken.
    ASSERT_EQ(flock(other.handle(), LOCK_EX | LOCK_NB), 0);
    // Held in exclusive mode alone, which root could open all the same.
    sysfs.AddTty(QStringLiteral("ttyUSB4"), QStringLiteral("ftdi_sio"));
    ASSERT_TRUE(sysfs.Ok());
    const THeldLine exclusive(AddDevice(QStringLiteral("ttyUSB4")).SlavePath());
    ASSERT_TRUE(exclusive.Ok());
    // The 7 is replaced by the number of listed ports, 2.
    gChannelCount = 7;

    LoadPortList(combo);

    EXPECT_EQ(combo.Items, (QStringList{"ttyUSB0", "ttyUSB1"}));
    EXPECT_EQ(combo.Text, "ttyUSB1");
    EXPECT_EQ(gChannelCount, 2);
    // Ports found on the system do not set a channel's port, unlike the file's DEV lines, so
    // channel 0 keeps its default.
    EXPECT_EQ(CommName(0), "COM2");
    // Ports left out are not logged.
    EXPECT_EQ(Messages(), QStringList{});
    EXPECT_TRUE(exclusive.StillExclusive());
    // Each listed port opens again, so probing left no lock or handle on it.
    for (const QString &port : combo.Items) {
        platform::SerialDevice device;
        EXPECT_TRUE(device.Open(port, platform::LineSettings{}).Ok()) << port.toStdString();
    }
}

// Thirteen usable ports give thirteen items and the last as the text, while the channel count
// stops at 12.
TEST_F(PortListSystemTest, ThirteenPortsGiveThirteenItemsAndTwelveChannels) {
    QStringList expected;
    for (int i = 0; i < 13; ++i) {
        const QString name = QStringLiteral("ttyUSB%1").arg(i);
        sysfs.AddTty(name, QStringLiteral("ftdi_sio"));
        AddDevice(name);
        expected.append(name);
    }
    ASSERT_TRUE(sysfs.Ok());

    LoadPortList(combo);

    EXPECT_EQ(combo.Items, expected);
    EXPECT_EQ(combo.Text, "ttyUSB12");
    EXPECT_EQ(gChannelCount, 12);
}

TEST_F(PortListSystemTest, NoUsablePortShowsNoDevice) {
    // This port has a sysfs entry but no device file, and the ACM port below has a device but a
    // driver outside the two families, so neither is listed.
    sysfs.AddTty(QStringLiteral("ttyUSB0"), QStringLiteral("ftdi_sio"));  // no device behind it
    sysfs.AddTty(QStringLiteral("ttyACM0"), QStringLiteral("cdc_acm"));
    ASSERT_TRUE(sysfs.Ok());
    AddDevice(QStringLiteral("ttyACM0"));
    combo.Items = {"old"};
    // The old item and count of 3 show that an empty system list also clears both.
    gChannelCount = 3;
    // A folder of that name is no port list file.
    ASSERT_TRUE(QDir(gAppDir).mkdir(QStringLiteral("ConfigQbg.ini")));

    LoadPortList(combo);

    EXPECT_EQ(combo.Items, QStringList{});
    EXPECT_EQ(combo.Text, "No Device Availiable!");
    EXPECT_EQ(gChannelCount, 0);
}

}  // namespace
}  // namespace quenby::test
