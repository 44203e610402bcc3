#include "platform/FileSave.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace quenby::platform {
namespace {

// Temporary names tried before giving up; each try only meets a leftover of an earlier process.
constexpr int kTempNameTries = 100;
// Numbered names tried before a KeepExisting save gives up.
constexpr int kNumberedNameTries = 100000;

// A temporary file beside the target, removed again unless it was moved into place.
class TTempFile final {
public:
    TTempFile() = default;
    ~TTempFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.isEmpty()) ::unlink(name_.constData());
    }
    TTempFile(const TTempFile &) = delete;
    TTempFile &operator=(const TTempFile &) = delete;

    // Creates a new file named after `target`; `mode` before the umask. 0 or the errno.
    int Create(const QByteArray &target, mode_t mode) {
        static std::atomic<int> serial = 0;
        for (int i = 0; i < kTempNameTries; ++i) {
            const QByteArray name =
                target + '.' + QByteArray::number(getpid()) + '-' + QByteArray::number(++serial) + ".tmp";
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_ = fd;
                name_ = name;
                return 0;
            }
            if (errno != EEXIST) return errno;
        }
        return EEXIST;
    }
    int Fd() const { return fd_; }
    const QByteArray &Name() const { return name_; }
    // Closes the file; 0 or the errno. A failed close can be a write the kernel gave up on late.
    int Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }
    // The file is in place under another name: nothing to remove.
    void Release() { name_.clear(); }

private:
    int fd_ = -1;
    QByteArray name_;
};

int WriteAll(int fd, QByteArrayView bytes) {
    const char *p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<std::size_t>(left));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (n == 0) return EIO;
        p += n;
        left -= n;
    }
    return 0;
}

int SyncFile(int fd) {
    while (::fsync(fd) != 0) {
        if (errno != EINTR) return errno;
    }
    return 0;
}

// Writes, syncs and closes: every byte is on the disk when this returns 0.
int StoreBytes(TTempFile &temp, QByteArrayView bytes) {
    if (const int err = WriteAll(temp.Fd(), bytes)) return err;
    if (const int err = SyncFile(temp.Fd())) return err;
    return temp.Close();
}

// Makes the new name itself durable. The file is already in place, so a failure here is not
// reported: the save cannot be undone any more.
void SyncFolderOf(const QByteArray &path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(path)).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Moves the temporary file onto `target` only when no file has that name; EEXIST when one has.
int ClaimName(const QByteArray &temp, const QByteArray &target) {
    if (::renameat2(AT_FDCWD, temp.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL) return errno;
    // A file system without the no-replace rename: a hard link fails the same way on a taken name.
    if (::link(temp.constData(), target.constData()) != 0) return errno;
    ::unlink(temp.constData());
    return 0;
}

SaveResult Replace(TTempFile &temp, const QString &path, const QByteArray &target) {
    if (::rename(temp.Name().constData(), target.constData()) != 0) return {errno, {}};
    temp.Release();
    return {0, path};
}

SaveResult KeepExisting(TTempFile &temp, const QString &path) {
    for (int n = 1; n <= kNumberedNameTries; ++n) {
        const QString candidate = n == 1 ? path : NumberedFileName(path, n);
        const int err = ClaimName(temp.Name(), QFile::encodeName(candidate));
        if (err == 0) {
            temp.Release();
            return {0, candidate};
        }
        if (err != EEXIST) return {err, {}};
    }
    return {EEXIST, {}};
}

}  // namespace

QString SaveResult::ErrorText() const { return sysErrno == 0 ? QString() : qt_error_string(sysErrno); }

SaveResult SaveFileBytes(const QString &path, QByteArrayView bytes, SaveMode mode) {
    const QFileInfo info(path);
    // A link the caller chose keeps pointing at the saved file, as it did at the old one; to a
    // save that keeps existing files, a link is a taken name like any other.
    const bool throughLink = mode == SaveMode::Replace && info.isSymLink();
    const QString target = throughLink ? info.symLinkTarget() : path;
    const QByteArray encoded = QFile::encodeName(target);
    struct stat old {};
    const bool replacing = mode == SaveMode::Replace && ::stat(encoded.constData(), &old) == 0;
    TTempFile temp;
    // Kept private until it has the old file's permissions.
    if (const int err = temp.Create(encoded, replacing ? 0600 : 0666)) return {err, {}};
    if (replacing && ::fchmod(temp.Fd(), old.st_mode & 07777) != 0) return {errno, {}};
    if (const int err = StoreBytes(temp, bytes)) return {err, {}};
    const SaveResult result =
        mode == SaveMode::Replace ? Replace(temp, target, encoded) : KeepExisting(temp, target);
    if (result.Ok()) SyncFolderOf(encoded);
    return result;
}

QString NumberedFileName(const QString &path, int n) {
    const qsizetype nameStart = path.lastIndexOf(u'/') + 1;
    const qsizetype dot = path.lastIndexOf(u'.');
    const QString number = u'_' + QString::number(n);
    if (dot <= nameStart) return path + number;
    return path.left(dot) + number + path.mid(dot);
}

}  // namespace quenby::platform
