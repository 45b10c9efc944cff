#include "WhileBusy.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QScrollBar>
#include <exception>
#include <thread>
#include <utility>
#include <vector>

namespace {

/// Ends every press in progress, as a release away from the control would: a button held
/// with the mouse would stay down, and a scroll-bar arrow held so repeats on the bar's own
/// timer, until a release that would be dropped.
void ReleaseHeldControls() {
    for (QWidget* control : QApplication::allWidgets())
        if (qobject_cast<QAbstractButton*>(control) || qobject_cast<QScrollBar*>(control)) {
            const QPointF away(-1, -1);
            QMouseEvent release(QEvent::MouseButtonRelease, away, control->mapToGlobal(away), Qt::LeftButton,
                                Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(control, &release);
        }
}

/// Lets a button's timer go off without effect. An accelerator pressed just before the
/// work began clicks its button on a timer a moment later: the button comes up again, but
/// it tells no one, and it and the buttons beside it keep their check states.
void RunDownQuietly(QAbstractButton& button, QEvent* timer) {
    std::vector<std::pair<QAbstractButton*, bool>> states;
    std::vector<QSignalBlocker> silenced;
    const QList<QAbstractButton*> beside =
        button.parentWidget() ? button.parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly)
                              : QList<QAbstractButton*>{&button};
    for (QAbstractButton* each : beside) {
        states.emplace_back(each, each->isChecked());
        silenced.emplace_back(each);
    }
    static_cast<QObject&>(button).event(timer);
    // A button that excludes the others cannot be unchecked, only replaced: checked first.
    for (const auto& [each, checked] : states)
        if (checked) each->setChecked(true);
    for (const auto& [each, checked] : states)
        if (!checked) each->setChecked(false);
}

/// Drops the user's commands to every window of the program while it lives.
class UserInputDropper final : public QObject {
public:
    UserInputDropper() {
        ReleaseHeldControls();
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~UserInputDropper() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Taken as the focus widget's own key, so no accelerator fires; the key
                // itself is then dropped as input.
                event->accept();
                return true;
            case QEvent::Close:
                // The window manager's close box and Alt+F4; a close that the program
                // makes itself goes through.
                if (!event->spontaneous()) break;
                event->ignore();
                return true;
            case QEvent::Timer:
                if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                    RunDownQuietly(*button, event);
                    return true;
                }
                break;
            case QEvent::Shortcut:
            case QEvent::InputMethod:
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: return true;
            default:
                if (event->isInputEvent()) return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace

void RunWhileBusy(const std::function<void()>& work) {
    const UserInputDropper dropper;
    const BusyCursor cursor;
    QEventLoop loop;
    std::exception_ptr failure;
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        // Posted, so the loop ends even when the work ends before the loop has begun.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
    // What the user did up to the end has arrived by now; it is dropped too rather than
    // left to act once the work is done.
    QCoreApplication::processEvents();
    if (failure) std::rethrow_exception(failure);
}
