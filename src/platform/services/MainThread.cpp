#include "platform/services/MainThread.h"

#include <unistd.h>

#include <sys/syscall.h>
#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

namespace platform {

bool isMainThread() {
    if (QCoreApplication* app = QCoreApplication::instance())
        return QThread::currentThread() == app->thread();
    return syscall(SYS_gettid) == getpid();
}

void runOnMainThreadSync(const std::function<void()>& work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (isMainThread() || !app) {
        work();
        return;
    }
    QMetaObject::invokeMethod(
        app, [&work] { work(); }, Qt::BlockingQueuedConnection);
}

void runOnMainThreadAsync(std::function<void()> work) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

void processMainThreadEvents() {
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

}  // namespace platform
