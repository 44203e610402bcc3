#pragma once
// A pseudo-terminal that stands in for a programmer box's serial line in tests. The test owns
// the master side; the slave is set raw at once and appears as <device folder>/<port name>,
// with QUENBY_DEV_DIR pointing at that folder, so TComm opens it by its port name ("COM1").
// The pair keeps a slave descriptor of its own, so the master never sees a hang-up merely
// because the component closed and reopened its port; closing the master hangs up the slave.

#include <QByteArray>
#include <QString>
#include <chrono>
#include <cstddef>
#include <memory>

class QTemporaryDir;

namespace quenby::test {

class PtyPair final {
public:
    // Opens a pair and links `portName` to its slave in `deviceFolder`, or in a temporary folder
    // of its own when none is given, and sets QUENBY_DEV_DIR to that folder. Check Ok().
    explicit PtyPair(const QString &portName = QStringLiteral("COM1"), const QString &deviceFolder = {});
    // Closes both descriptors, removes the link and restores QUENBY_DEV_DIR.
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // True when the pair, the slave's raw mode and the link were all set up.
    bool Ok() const { return error_.isEmpty(); }
    // Why setting up failed; empty when Ok().
    QString Error() const { return error_; }
    // The non-blocking master descriptor; -1 after CloseMaster().
    int MasterFd() const { return master_; }
    // The pair's own slave descriptor, for queue checks such as FIONREAD; never read from it.
    int SlaveFd() const { return slave_; }
    // The slave's own path (/dev/pts/N).
    QString SlavePath() const { return slavePath_; }
    QString PortName() const { return portName_; }
    QString DeviceFolder() const { return folder_; }

    // Closes the master side; the component's reader then sees a hang-up.
    void CloseMaster();
    // Writes all of `bytes` to the master, waiting for room until `deadline`; false when
    // not everything could be written.
    bool WriteMaster(const QByteArray &bytes, std::chrono::milliseconds deadline = std::chrono::seconds(5));
    // Reads from the master until `count` bytes have arrived or `deadline` has passed and
    // returns what arrived. Blocks the calling thread (not the event loop).
    QByteArray ReadMaster(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(5));

private:
    bool Fail(const QString &what);
    bool OpenPair();

    QString portName_;
    QString folder_;
    QString slavePath_;
    QString error_;
    std::unique_ptr<QTemporaryDir> ownFolder_;
    QByteArray previousDevDir_;
    bool hadDevDir_ = false;
    int master_ = -1;
    int slave_ = -1;
};

}  // namespace quenby::test
