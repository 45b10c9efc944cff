#include "WhileBusy.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <exception>
#include <thread>

namespace {

/// Drops the user's commands to every window of the program while it lives.
class UserInputDropper final : public QObject {
public:
    UserInputDropper() { QCoreApplication::instance()->installEventFilter(this); }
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
