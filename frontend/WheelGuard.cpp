#include "frontend/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace quenby {
namespace {

// The controls whose value the wheel steps.
bool IsWheelGuarded(const QObject *control) {
    return qobject_cast<const QAbstractSpinBox *>(control) != nullptr ||
           qobject_cast<const QComboBox *>(control) != nullptr;
}

class TWheelGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // Seen for every event of the program: the type first, it costs nothing.
        const QEvent::Type type = event->type();
        if ((type != QEvent::Polish && type != QEvent::Wheel) || !IsWheelGuarded(watched)) return false;
        auto *control = static_cast<QWidget *>(watched);
        if (type == QEvent::Polish) {
            // The wheel would give such a control the focus before the control sees the wheel.
            if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
        } else if (!control->hasFocus()) {
            // Refused unseen: the application hands the wheel on to the control's parents.
            event->ignore();
            return true;
        }
        return false;
    }
};

}  // namespace

void InstallWheelGuard() {
    static QPointer<TWheelGuard> guard;
    QCoreApplication *app = QCoreApplication::instance();
    if (guard || app == nullptr) return;
    guard = new TWheelGuard(app);
    app->installEventFilter(guard);
}

}  // namespace quenby
