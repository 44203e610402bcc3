#pragma once
// Shared set-up for the option-dialog tests: scripted prompts, a window that records which views
// it was asked to redraw, a modal runner that acts instead of the operator, and lookups of
// controls by their names.

#include <QAbstractButton>
#include <QDialog>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "link/EngineWindow.h"
#include "tests/common/ModelFixture.h"
#include "tests/common/ScriptedPrompts.h"

namespace quenby::test {

class TRecordingWindow final : public IEngineWindow {
public:
    void RefreshView(TEngineView view) override { Views.push_back(view); }
    std::vector<TEngineView> Views;
};

// One control edited as the operator edits it, and the bytes OK then stores for it.
struct TControlEditCase {
    const char *control;
    std::vector<Qt::Key> keys;        // pressed in the control, one after the other ...
    const char *typed;                // ... or, when set, typed over what it shows
    std::size_t offset;               // the first byte the control stores
    std::vector<std::uint8_t> bytes;  // what it stores from there
};

// The four bytes of `word` as the option buffer holds them.
std::vector<std::uint8_t> WordBytes(std::uint32_t word);

class OptionDialogFixture : public ModelFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs `act` as the modal runner: it gets the dialog instead of the operator, and the
    // dialog's result once it returns is what the showing returns.
    void Operate(std::function<void(QDialog &)> act);
    // Fills gConfigBuf with a fixed pattern that has no 0xFF and no 0x00 in it.
    static void FillConfigPattern();
    // Over the pattern, shows a dialog through `execute`, makes the one edit of `c` and presses
    // OK: the bytes of c's control change to c.bytes, every other byte keeps its value.
    void ExpectOnlyTheEditedControlsBytesChange(const TControlEditCase &c, bool (*execute)(QWidget *));

    TScriptedPrompts prompts;
    TRecordingWindow window;
    int runs = 0;
};

// The child of `form` named `name`; fails the test when there is none of that type.
template <class T>
T *Control(const QObject &form, const char *name) {
    T *child = form.findChild<T *>(QString::fromUtf8(name));
    if (child == nullptr) ADD_FAILURE() << "no control " << name;
    return child;
}

// The caption a control shows: button and check-box text, group title or label text.
QString CaptionOf(const QObject *control);
// Checks the caption of each named control of `form`.
void ExpectCaptions(const QObject &form,
                    std::initializer_list<std::pair<const char *, const char *>> captions);
// The texts of the labels of `form` that carry no name.
QStringList UnnamedLabelTexts(const QObject &form);
// Presses a named button of `form`.
void Click(const QObject &form, const char *name);
// Keys as the operator sends them to the control named `name` of `dialog`: the control takes the
// focus, and the keys go to the dialog's focused widget.
void KeysTo(QWidget &dialog, const char *name, std::initializer_list<Qt::Key> keys);
void TypeTo(QWidget &dialog, const char *name, const QString &text);

}  // namespace quenby::test
