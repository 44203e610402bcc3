#pragma once
// A device folder of the test's own (QUENBY_DEV_DIR points at it for the object's life) with
// simulated boxes linked into it under port names.

#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "tests/boxsim/BoxSim.h"
#include "tests/common/DevDirOverride.h"

namespace quenby::test {

class TBoxFolder final {
public:
    bool IsValid() const { return dir_.isValid(); }
    // A box answering on port `name` of the folder; it lives as long as the folder or Clear().
    boxsim::TBoxSim &AddBox(const QString &name) {
        boxes_.push_back(std::make_unique<boxsim::TBoxSim>());
        boxes_.back()->LinkAs(dir_.path().toStdString(), name.toStdString());
        return *boxes_.back();
    }
    // Stops every box (their ports hang up).
    void Clear() { boxes_.clear(); }

private:
    QTemporaryDir dir_;
    TDevDirOverride override_{dir_.path()};
    std::vector<std::unique_ptr<boxsim::TBoxSim>> boxes_;
};

}  // namespace quenby::test
