/*
 * Registers itself as the prompt handler for its lifetime. It records every prompt with the
 * watched log's last line, and answers questions and file dialogs from their queues in order.
 */
#include "tests/common/ScriptedPrompts.h"

#include <gtest/gtest.h>

namespace quenby::test {

TScriptedPrompts::TScriptedPrompts() { SetPrompts(this); }

TScriptedPrompts::~TScriptedPrompts() { SetPrompts(nullptr); }

QStringList TScriptedPrompts::Texts() const {
    QStringList out;
    for (const auto &p : recorded_) out << p.Text;
    return out;
}

TPromptAnswer TScriptedPrompts::Ask(TPromptKind kind, const QString &, const QString &text) {
    const QStringList lines = log_ ? log_->Lines() : QStringList();
    recorded_.push_back({kind, text, lines.isEmpty() ? QString() : lines.back()});
    // Only these three kinds take a queued answer; any other kind returns Ok.
    const bool question =
        kind == TPromptKind::OkAbort || kind == TPromptKind::YesNo || kind == TPromptKind::OkCancel;
    if (!question) return TPromptAnswer::Ok;
    if (answers_.empty()) {
        ADD_FAILURE() << "unscripted question: " << text.toStdString();
        // Fails the test but still returns the refusing answer, so the code under test can go on.
        return kind == TPromptKind::YesNo ? TPromptAnswer::No : TPromptAnswer::Abort;
    }
    const TPromptAnswer a = answers_.front();
    answers_.pop_front();
    return a;
}

QString TScriptedPrompts::NextFile(const char *what) {
    if (files_.empty()) {
        ADD_FAILURE() << "unscripted " << what << " dialog";
        return {};
    }
    QString f = files_.front();
    files_.pop_front();
    return f;
}

QString TScriptedPrompts::OpenFileName(const TFileDialog &dialog) {
    // Recorded before the answer, so Dialogs() also lists dialogs nobody scripted.
    dialogs_.push_back(dialog);
    return NextFile("open-file");
}

QString TScriptedPrompts::SaveFileName(const TFileDialog &dialog) {
    dialogs_.push_back(dialog);
    return NextFile("save-file");
}

}  // namespace quenby::test
