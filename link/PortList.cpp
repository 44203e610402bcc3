#include "link/PortList.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#include "link/DefinVQX4.h"
#include "link/LogLines.h"
#include "link/SPCOMMA.h"
#include "link/TextFormat.h"
#include "platform/SerialDevice.h"
#include "platform/SysfsPorts.h"

namespace quenby {
namespace {

constexpr char kSectionLine[] = "[Connection]";
constexpr char kTotalKey[] = "TOTDEV";
constexpr char kChannelKey[] = "DEV";

// Lines the port list file cannot use are skipped with one of these, so a typing error in the
// file shows in the log instead of ending the search.
constexpr char kBadTotalText[] = "ConfigQbg.ini line %d ignored, TOTDEV is not an integer: %s";
constexpr char kBadChannelText[] = "ConfigQbg.ini line %d ignored, no channel number 1..12 after DEV: %s";
constexpr char kNoPortNameText[] = "ConfigQbg.ini line %d ignored, no COM port name: %s";
constexpr char kReadErrorText[] = "Cannot read %s: %s";
constexpr char kMoreIgnoredText[] = "ConfigQbg.ini: %d more lines ignored";
// Lines logged one by one; a file of many thousands would keep the search waiting for the log.
constexpr int kIgnoredLinesLogged = 100;

// gChannelCount is one byte; a longer list must not wrap round to a small count.
std::uint8_t CountOf(int items) { return static_cast<std::uint8_t>(std::clamp(items, 0, 255)); }

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Reads a text file line by line with the line end (LF, or CR LF) taken off, and tells the end
// of the file apart from a read error.
class TLineReader final {
public:
    explicit TLineReader(QFile &file) : file_(file) {}
    // The next line; false at the end of the file or on a read error (see Failed()).
    bool Next(QString &line) {
        QByteArray raw = file_.readLine();
        if (raw.isEmpty()) return false;
        ++number_;
        if (raw.endsWith('\n')) raw.chop(1);
        // A file converted to CR LF twice ends its lines in CR CR LF: every CR there goes.
        while (raw.endsWith('\r')) raw.chop(1);
        line = QString::fromLatin1(raw);
        return true;
    }
    bool Failed() const { return file_.error() != QFileDevice::NoError; }
    int Number() const { return number_; }

private:
    QFile &file_;
    int number_ = 0;
};

// The lines the reader could not use: the first kIgnoredLinesLogged are logged, the rest counted.
class TIgnoredLines final {
public:
    void Note(const char *format, int lineNumber, const QString &line) {
        if (++count_ <= kIgnoredLinesLogged) LogLine(FormatText(format, lineNumber, OutsideText(line)));
    }
    // One line for those only counted; nothing when there were none.
    void LogRest() const {
        if (count_ > kIgnoredLinesLogged) LogLine(FormatText(kMoreIgnoredText, count_ - kIgnoredLinesLogged));
    }

private:
    int count_ = 0;
};

// The channel number after "DEV": the 4th character and, when it is a digit too, the 5th; 0
// when the 4th is no digit.
int ChannelNumberOf(const QString &line) {
    const qsizetype at = sizeof(kChannelKey) - 1;
    if (line.size() <= at || !IsAsciiDigit(line.at(at))) return 0;
    int number = line.at(at).digitValue();
    if (line.size() > at + 1 && IsAsciiDigit(line.at(at + 1)))
        number = number * 10 + line.at(at + 1).digitValue();
    return number;
}

void ReadTotalLine(const QString &line, int lineNumber, TIgnoredLines &ignored) {
    QString value;
    bool ok = false;
    const int total = ValueAfterEquals(line, value) ? value.trimmed().toInt(&ok, 10) : 0;
    if (!ok) {
        ignored.Note(kBadTotalText, lineNumber, line);
        return;
    }
    // The item count replaces it at the end of the file.
    gChannelCount = CountOf(total);
}

void ReadChannelLine(const QString &line, int lineNumber, IPortCombo &combo, TIgnoredLines &ignored) {
    const int number = ChannelNumberOf(line);
    if (number < 1 || number > kChannelCountMax) {
        ignored.Note(kBadChannelText, lineNumber, line);
        return;
    }
    // The name runs from the first C of the upper-cased line, so a tty name such as ttyUSB0
    // leaves nothing: an empty item would only be a port that never opens.
    const qsizetype c = line.indexOf(u'C');
    if (c < 0) {
        ignored.Note(kNoPortNameText, lineNumber, line);
        return;
    }
    const QString port = line.mid(c);
    combo.AddItem(port);
    if (TComm *comm = gChannelComm[number - 1]) comm->SetCommName(port);
}

// Skips to the line "[Connection]" (the first line never counts, unless it is the only one) and
// reads the keys after it.
void ReadConnectionSection(TLineReader &reader, IPortCombo &combo) {
    QString last;
    if (!reader.Next(last)) return;
    QString line;
    while (reader.Next(line)) {
        last = line;
        if (line == QLatin1String(kSectionLine)) break;
    }
    if (last != QLatin1String(kSectionLine)) return;
    TIgnoredLines ignored;
    while (reader.Next(line)) {
        line = line.toUpper();
        if (line.startsWith(QLatin1String(kTotalKey))) {
            ReadTotalLine(line, reader.Number(), ignored);
        } else if (line.startsWith(QLatin1String(kChannelKey))) {
            ReadChannelLine(line, reader.Number(), combo, ignored);
        }
    }
    ignored.LogRest();
}

bool IsBoxAdapter(const QString &deviceName) {
    return deviceName.startsWith(QLatin1String(kVcpDevicePrefix)) ||
           deviceName.startsWith(QLatin1String(kSilabserDevicePrefix));
}

// Opens the port as the serial component does (exclusive, the boxes' line settings) and closes
// it again at once: a port in use by another program is not offered.
bool CanOpenPort(const QString &portName) {
    platform::SerialDevice device;
    return device.Open(portName, platform::LineSettings{}).Ok();
}

}  // namespace

bool ValueAfterEquals(const QString &line, QString &value) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) return false;
    value = line.mid(eq + 1);
    return true;
}

void ReadPortConfigIni(const QString &fileName, IPortCombo &combo) {
    combo.Clear();
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        TLineReader reader(file);
        ReadConnectionSection(reader, combo);
        if (reader.Failed()) LogLine(FormatText(kReadErrorText, OutsideText(fileName), file.errorString()));
    } else {
        LogLine(FormatText(kReadErrorText, OutsideText(fileName), file.errorString()));
    }
    if (combo.Count() > 0) {
        gChannelCount = CountOf(combo.Count());
        combo.SetText(combo.Item(combo.Count() - 1));
    } else {
        gChannelCount = 0;
    }
}

void EnumSerialPorts(IPortCombo &combo) {
    combo.Clear();
    for (const platform::SerialPortEntry &entry : platform::SystemSerialPorts()) {
        if (IsBoxAdapter(entry.deviceName) && CanOpenPort(entry.portName)) combo.AddItem(entry.portName);
    }
    combo.SetText(combo.Count() == 0 ? QString::fromLatin1(kNoDeviceText) : combo.Item(combo.Count() - 1));
    gChannelCount = CountOf(combo.Count());
}

void LoadPortList(IPortCombo &combo) {
    const QFileInfo file(gAppDir + QLatin1String(kPortConfigFileName));
    if (file.exists() && !file.isDir()) {
        ReadPortConfigIni(file.filePath(), combo);
    } else {
        EnumSerialPorts(combo);
    }
    if (gChannelCount > kChannelCountMax) gChannelCount = kChannelCountMax;
}

}  // namespace quenby
