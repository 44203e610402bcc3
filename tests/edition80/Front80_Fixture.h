#pragma once
// The main window with its chip and S/N dialogs under one program's editions (the current ones or
// the 8.0 engine and window editions), in a program folder with its own device folder for
// simulated boxes.

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "chip/ChipSeltVQ.h"
#include "edition80/EngineEdition80.h"
#include "edition80/FrontEdition80.h"
#include "frontend/ConfigSN.h"
#include "frontend/MainVQX4.h"
#include "link/DefinVQX4.h"
#include "tests/boxsim/BoxSim.h"
#include "tests/common/BoxFolder.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {

enum class TEditionKind { Current, V80 };

inline const char *EditionName(const testing::TestParamInfo<TEditionKind> &info) {
    return info.param == TEditionKind::Current ? "Current" : "V80";
}

class Front80Fixture : public ModelFixture {
protected:
    // Installs the editions of program `kind`, then builds the window as the program does.
    void Build(TEditionKind kind) {
        ASSERT_TRUE(boxFolder_.IsValid());
        const bool v80 = kind == TEditionKind::V80;
        engine80_.SetDeviceSearch(&edition80_.Search());
        SetEdition(v80 ? &engine80_ : nullptr);
        SetFrontEdition(v80 ? &edition80_ : nullptr);
        window = std::make_unique<TProgrammerVQx>();
        window->SetAppDir(AppDir());
        window->SetArguments({});
        chipForm = std::make_unique<TChipSeltForm>(window.get());
        chipForm->SetPopupRunner([](QMenu &, const QPoint &) {});
        window->AttachChipForm(*chipForm);
        configSNForm = std::make_unique<TConfigSNForm>(window.get());
        window->SetConfigSNForm(configSNForm.get());
    }
    void TearDown() override {
        configSNForm.reset();
        chipForm.reset();
        window.reset();
        boxFolder_.Clear();
        SetFrontEdition(nullptr);
        SetEdition(nullptr);
        ModelFixture::TearDown();
    }
    QString AppDir() const { return appDir.path() + u'/'; }
    // The port list file naming `ports`, in order (its first line never counts).
    void ListPorts(const QStringList &ports) {
        QByteArray ini = "; box ports\n[Connection]\nTOTDEV=" + QByteArray::number(ports.size()) + "\n";
        for (int i = 0; i < ports.size(); ++i)
            ini += "DEV" + QByteArray::number(i + 1) + "=" + ports[i].toUtf8() + "\n";
        QFile f(AppDir() + "ConfigQbg.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(ini);
    }
    // A firmware file beside the program spares start-up its missing-file message.
    void WriteFirmwareStandIn() {
        QFile f(AppDir() + "QuenbyVQX.QFR");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("QB2xFmWr");
    }
    // A box answering on port `name` of the device folder.
    boxsim::TBoxSim &AddBox(const QString &name) { return boxFolder_.AddBox(name); }
    // The log lines, each with its "> HH:mm:ss " prefix taken off where it has one.
    QStringList Messages() const {
        static const QRegularExpression stamp(QStringLiteral("^> \\d\\d:\\d\\d:\\d\\d "));
        QStringList out;
        for (QString line : gLogMemo->Lines()) out.append(line.remove(stamp));
        return out;
    }

    // The 8.0 window's search.
    TDeviceSearch80 &Search80() { return edition80_.Search(); }

    TScriptedPrompts prompts;
    std::unique_ptr<TProgrammerVQx> window;
    std::unique_ptr<TChipSeltForm> chipForm;
    std::unique_ptr<TConfigSNForm> configSNForm;

private:
    TEngineEdition80 engine80_;
    TFrontEdition80 edition80_;
    TBoxFolder boxFolder_;
};

}  // namespace quenby::test
