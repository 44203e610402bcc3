#include "frontend/QtPrompts.h"

#include <QFileDialog>
#include <QMessageBox>

namespace quenby {
namespace {

struct TBoxShape {
    TPromptKind Kind;
    QMessageBox::Icon Icon;
    QMessageBox::StandardButtons Buttons;
    QMessageBox::StandardButton Default;
};

constexpr TBoxShape kBoxShapes[] = {
    {TPromptKind::Information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::Warning, QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::Error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok},
    {TPromptKind::OkAbort, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Abort, QMessageBox::Ok},
    {TPromptKind::YesNo, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes},
    {TPromptKind::OkCancel, QMessageBox::Question, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok},
};

TPromptAnswer AnswerOf(int button) {
    switch (button) {
        case QMessageBox::Abort:
            return TPromptAnswer::Abort;
        case QMessageBox::Yes:
            return TPromptAnswer::Yes;
        case QMessageBox::No:
            return TPromptAnswer::No;
        case QMessageBox::Cancel:
            return TPromptAnswer::Cancel;
        default:
            return TPromptAnswer::Ok;
    }
}

}  // namespace

TPromptAnswer TQtPrompts::Ask(TPromptKind kind, const QString &title, const QString &text) {
    TBoxShape shape = kBoxShapes[0];
    for (const TBoxShape &s : kBoxShapes) {
        if (s.Kind == kind) shape = s;
    }
    QMessageBox box(shape.Icon, title, text, shape.Buttons, parent_);
    box.setDefaultButton(shape.Default);
    const int button = box.exec();
    // A question closed without a button (or by a shut-down signal) takes its negative answer.
    if (kind == TPromptKind::OkAbort && button != QMessageBox::Ok) return TPromptAnswer::Abort;
    if (kind == TPromptKind::YesNo && button != QMessageBox::Yes) return TPromptAnswer::No;
    if (kind == TPromptKind::OkCancel && button != QMessageBox::Ok) return TPromptAnswer::Cancel;
    return AnswerOf(button);
}

QString TQtPrompts::OpenFileName(const QString &title, const QString &filter, const QString &dir) {
    return QFileDialog::getOpenFileName(parent_, title, dir, filter);
}

QString TQtPrompts::SaveFileName(const QString &title, const QString &filter, const QString &dir) {
    return QFileDialog::getSaveFileName(parent_, title, dir, filter);
}

}  // namespace quenby
