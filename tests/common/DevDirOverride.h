#pragma once
// Points the device folder (QUENBY_DEV_DIR) at a test's own folder for the object's life and
// puts back what was there before.

#include <QByteArray>
#include <QString>

namespace quenby::test {

class TDevDirOverride final {
public:
    explicit TDevDirOverride(const QString &folder)
        : had_(qEnvironmentVariableIsSet(kVariable)), previous_(qgetenv(kVariable)) {
        qputenv(kVariable, folder.toLocal8Bit());
    }
    ~TDevDirOverride() {
        if (had_) {
            qputenv(kVariable, previous_);
        } else {
            qunsetenv(kVariable);
        }
    }
    TDevDirOverride(const TDevDirOverride &) = delete;
    TDevDirOverride &operator=(const TDevDirOverride &) = delete;

private:
    static constexpr char kVariable[] = "QUENBY_DEV_DIR";
    bool had_;
    QByteArray previous_;
};

}  // namespace quenby::test
