/*
 * Routes every message box and file dialog through one installable IPrompts object, falling back
 * to a silent one that answers Ok and returns empty names, and derives the extension a typed file
 * name gets from the window's default-extension list.
 */
#include "link/Prompts.h"

#include <QFileInfo>
#include <cstdio>

namespace quenby {
namespace {

// Used when nothing else is installed (engine tests, benchmarks): answers without blocking
// and leaves a trace on stderr so an unexpected prompt is not silent.
class TSilentPrompts final : public IPrompts {
public:
    TPromptAnswer Ask(TPromptKind, const QString &title, const QString &text) override {
        std::fprintf(stderr, "[prompt] %s: %s\n", qUtf8Printable(title), qUtf8Printable(text));
        return TPromptAnswer::Ok;
    }
    QString OpenFileName(const TFileDialog &) override { return {}; }
    QString SaveFileName(const TFileDialog &) override { return {}; }
};

TSilentPrompts gSilentPrompts;
IPrompts *gInstalledPrompts = nullptr;

}  // namespace

IPrompts &Prompts() { return gInstalledPrompts ? *gInstalledPrompts : gSilentPrompts; }

void SetPrompts(IPrompts *prompts) { gInstalledPrompts = prompts; }

QString DefaultSuffixOf(const QString &defaultExt) {
    // Only the first entry counts, and only what follows its first dot: "*.Hex;*.S1*;*.Bin" gives
    // "Hex". An entry with a wildcard there, such as "*.S1*", gives no suffix.
    const QString first = defaultExt.section(u';', 0, 0).trimmed();
    const QString suffix = first.section(u'.', 1);
    return suffix.contains(u'*') || suffix.contains(u'?') ? QString() : suffix;
}

QString WithDefaultSuffix(const QString &name, const QString &defaultExt) {
    const QString suffix = DefaultSuffixOf(defaultExt);
    // "out" with "*.bin" becomes "out.bin". "out.txt" keeps its own extension.
    if (name.isEmpty() || suffix.isEmpty() || !QFileInfo(name).suffix().isEmpty()) return name;
    return name + u'.' + suffix;
}

QString ExistingWithDefaultSuffix(const QString &name, const QString &defaultExt) {
    // An existing name wins, even without an extension, before the suffixed one is tried.
    if (QFileInfo::exists(name)) return name;
    const QString suffixed = WithDefaultSuffix(name, defaultExt);
    return QFileInfo::exists(suffixed) ? suffixed : name;
}

void ShowMessage(const QString &text) { Prompts().Ask(TPromptKind::Information, QString(), text); }

bool AskOkAbort(const QString &text) {
    return Prompts().Ask(TPromptKind::OkAbort, QString(), text) == TPromptAnswer::Ok;
}

}  // namespace quenby
