#include "platform/services/Alert.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <mutex>

#include "platform/ui/QtBridge.h"

namespace platform {

namespace {

std::mutex& answererMutex() {
    static std::mutex m;
    return m;
}

Alert::Answerer& answerer() {
    static Alert::Answerer a;
    return a;
}

}  // namespace

void Alert::setAnswerer(Answerer a) {
    std::lock_guard<std::mutex> lock(answererMutex());
    answerer() = std::move(a);
}

int Alert::runModal() {
    Answerer answer;
    {
        std::lock_guard<std::mutex> lock(answererMutex());
        answer = answerer();
    }
    if (answer) return answer(*this);
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return kFirstButton;

    // A dialog of the active window, titled like it, rather than a window of its own.
    QWidget* owner = QApplication::activeWindow();
    QMessageBox box(owner);
    box.setWindowTitle(owner ? owner->windowTitle() : QCoreApplication::applicationName());
    box.setText(qt::toQString(messageText));
    box.setInformativeText(qt::toQString(informativeText));
    box.setIcon(style == Style::Critical  ? QMessageBox::Critical
                : style == Style::Warning ? QMessageBox::Warning
                                          : QMessageBox::Information);
    std::vector<QAbstractButton*> added;
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                             QMessageBox::DestructiveRole};
    for (size_t i = 0; i < mButtons.size() && i < 3; ++i)
        added.push_back(box.addButton(qt::toQString(mButtons[i]), roles[i]));
    if (added.empty()) added.push_back(box.addButton(QMessageBox::Ok));
    box.setDefaultButton(static_cast<QPushButton*>(added.front()));
    box.exec();
    for (size_t i = 0; i < added.size(); ++i)
        if (box.clickedButton() == added[i]) return kFirstButton + static_cast<int>(i);
    return kFirstButton;
}

}  // namespace platform
