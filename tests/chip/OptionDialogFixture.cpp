/*
 * Implements the option-dialog fixture and its control helpers. SetUp installs a recording window
 * and a modal runner that fails any dialog no test scripted; Operate swaps in a runner that counts
 * showings, hands the dialog to a test's action and returns the dialog's result.
 * ExpectOnlyTheEditedControlsBytesChange builds on these: it fills gConfigBuf with a pattern,
 * works out which bytes the edit should alter, scripts the edit and OK, runs the dialog and
 * compares every changed byte. The lookup helpers find children by object name; a missing control
 * records a failure and the action is skipped.
 */
#include "tests/chip/OptionDialogFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <map>
#include <string>

#include "chip/ConfigWords.h"
#include "chip/OptionDialog.h"
#include "tests/common/OperatorKeys.h"

namespace quenby::test {

// The default runner rejects, so a dialog shown without a script fails the test but still closes
// instead of waiting for input.
void OptionDialogFixture::SetUp() {
    ModelFixture::SetUp();
    SetEngineWindow(&window);
    SetOptionDialogRunner([](QDialog &) {
        ADD_FAILURE() << "an option dialog was shown without a scripted operator";
        return static_cast<int>(QDialog::Rejected);
    });
}

// Both globals are cleared before the base tear-down so that no later code reaches the window or
// runner once this fixture is gone.
void OptionDialogFixture::TearDown() {
    SetOptionDialogRunner(nullptr);
    SetEngineWindow(nullptr);
    ModelFixture::TearDown();
}

void OptionDialogFixture::Operate(std::function<void(QDialog &)> act) {
    // The runner captures this to count showings in runs; the dialog's result after act, set by
    // OK, Cancel or reject, is what the showing returns.
    SetOptionDialogRunner([this, act](QDialog &dialog) {
        ++runs;
        act(dialog);
        return dialog.result();
    });
}

void OptionDialogFixture::FillConfigPattern() {
    // 0x11 + i % 0xDD runs from 0x11 up to 0xED and then repeats every 221 bytes, so it never
    // holds 0x00 or 0xFF. Example: i = 220 gives 0xED and i = 221 gives 0x11 again.
    for (std::size_t i = 0; i < gConfigBuf.size(); ++i)
        gConfigBuf[i] = static_cast<std::uint8_t>(0x11 + i % 0xDD);
}

// The lowest byte comes first: 0x12345678 gives 78 56 34 12.
std::vector<std::uint8_t> WordBytes(std::uint32_t word) {
    return {static_cast<std::uint8_t>(word), static_cast<std::uint8_t>(word >> 8),
            static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 24)};
}

namespace {

// The bytes of gConfigBuf that differ from `before`, by offset.
std::map<std::size_t, int> ChangedConfigBytes(const TConfigBuf &before) {
    std::map<std::size_t, int> changed;
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Values are stored as int so the map compares equal to the expected map built from
        // c.bytes.
        if (gConfigBuf[i] != before[i]) changed[i] = gConfigBuf[i];
    }
    return changed;
}

}  // namespace

void OptionDialogFixture::ExpectOnlyTheEditedControlsBytesChange(const TControlEditCase &c,
                                                                 bool (*execute)(QWidget *)) {
    // The trace names the control and either the typed text or the number of keys.
    SCOPED_TRACE(testing::Message() << c.control << (c.typed ? " typed " : " keys ")
                                    << (c.typed ? c.typed : std::to_string(c.keys.size())));
    FillConfigPattern();
    const TConfigBuf before = gConfigBuf;
    std::map<std::size_t, int> expected;
    // Only bytes that differ from the pattern are expected to change; a wanted byte equal to the
    // pattern could not be told from an untouched one.
    for (std::size_t i = 0; i < c.bytes.size(); ++i) {
        if (c.bytes[i] != before[c.offset + i]) expected[c.offset + i] = c.bytes[i];
    }
    ASSERT_FALSE(expected.empty()) << "the pattern already holds the bytes: the row shows nothing";
    // c is captured by reference, which holds because the runner is called within execute below,
    // while c is still alive.
    Operate([&c](QDialog &dialog) {
        if (c.typed != nullptr) TypeTo(dialog, c.control, QString::fromLatin1(c.typed));
        for (Qt::Key key : c.keys) KeysTo(dialog, c.control, {key});
        Click(dialog, "BitBtnOK");
    });
    // execute gets no parent widget and must report success.
    EXPECT_TRUE(execute(nullptr));
    // Comparing whole maps checks both sides: each expected offset took its wanted byte, and no
    // other offset changed.
    EXPECT_EQ(ChangedConfigBytes(before), expected);
}

QString CaptionOf(const QObject *control) {
    // QAbstractButton is tried first, so check boxes and radio buttons give their text as well.
    if (const auto *button = qobject_cast<const QAbstractButton *>(control)) return button->text();
    if (const auto *group = qobject_cast<const QGroupBox *>(control)) return group->title();
    if (const auto *label = qobject_cast<const QLabel *>(control)) return label->text();
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) return edit->text();
    return QStringLiteral("<no caption>");
}

void ExpectCaptions(const QObject &form,
                    std::initializer_list<std::pair<const char *, const char *>> captions) {
    // A missing control has already been reported by Control, and CaptionOf then returns the
    // placeholder, which fails the comparison too.
    for (const auto &[name, caption] : captions) {
        EXPECT_EQ(CaptionOf(Control<QWidget>(form, name)), QString::fromUtf8(caption)) << name;
    }
}

QStringList UnnamedLabelTexts(const QObject &form) {
    QStringList texts;
    // findChildren searches every level below the form, not only direct children.
    for (const QLabel *label : form.findChildren<QLabel *>()) {
        if (label->objectName().isEmpty()) texts << label->text();
    }
    return texts;
}

void Click(const QObject &form, const char *name) {
    // When no button has that name the failure is already recorded and nothing is clicked.
    if (auto *button = Control<QAbstractButton>(form, name)) button->click();
}

void KeysTo(QWidget &dialog, const char *name, std::initializer_list<Qt::Key> keys) {
    if (auto *control = Control<QWidget>(dialog, name)) PressKeys(dialog, control, keys);
}

void TypeTo(QWidget &dialog, const char *name, const QString &text) {
    if (auto *control = Control<QWidget>(dialog, name)) TypeOver(dialog, control, text);
}

}  // namespace quenby::test
