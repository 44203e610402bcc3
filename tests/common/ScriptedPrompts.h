#pragma once
// A prompt stand-in for tests: answers from a queue, records every prompt, and fails the test on
// a prompt nobody scripted.

#include <QString>
#include <QStringList>
#include <deque>

#include "link/EngineHooks.h"
#include "link/Prompts.h"

namespace quenby::test {

struct TRecordedPrompt {
    TPromptKind Kind;
    QString Text;
    QString LastLogLine;  // the watched log's last line as the prompt came up
};

class TScriptedPrompts final : public IPrompts {
public:
    TScriptedPrompts();
    ~TScriptedPrompts() override;
    TScriptedPrompts(const TScriptedPrompts &) = delete;
    TScriptedPrompts &operator=(const TScriptedPrompts &) = delete;

    // Notes, with every prompt, the last line `log` held then (whether a message was logged first).
    void WatchLog(const ILogSink &log) { log_ = &log; }
    // Queues the answer for the next question (OK/Abort, Yes/No, OK/Cancel).
    void QueueAnswer(TPromptAnswer answer) { answers_.push_back(answer); }
    // Queues the path the next open or save dialog returns (empty = cancelled).
    void QueueFileName(const QString &path) { files_.push_back(path); }
    // Plain messages are allowed without scripting; questions and dialogs are not.
    const std::deque<TRecordedPrompt> &Recorded() const { return recorded_; }
    QStringList Texts() const;

    TPromptAnswer Ask(TPromptKind kind, const QString &title, const QString &text) override;
    QString OpenFileName(const TFileDialog &dialog) override;
    QString SaveFileName(const TFileDialog &dialog) override;
    // Every file dialog opened, in order.
    const std::deque<TFileDialog> &Dialogs() const { return dialogs_; }

private:
    QString NextFile(const char *what);
    std::deque<TPromptAnswer> answers_;
    std::deque<QString> files_;
    std::deque<TRecordedPrompt> recorded_;
    std::deque<TFileDialog> dialogs_;
    const ILogSink *log_ = nullptr;
};

}  // namespace quenby::test
