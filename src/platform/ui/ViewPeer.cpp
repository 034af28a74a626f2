#include "platform/ui/ViewPeer.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>

#include <cmath>
#include <map>
#include <typeindex>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/QtBridge.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// A view that draws itself.
class DrawingWidget : public QWidget, public PeerWidget {
public:
    explicit DrawingWidget(View* view) : PeerWidget(view) { setMouseTracking(true); }

protected:
    bool event(QEvent* e) override {
        PeerEventScope scope;
        noteEvent(e);
        return QWidget::event(e);
    }
    void paintEvent(QPaintEvent* e) override { paintView(*this, e->rect()); }
    void mousePressEvent(QMouseEvent* e) override { forwardPress(*this, e); }
    void mouseMoveEvent(QMouseEvent* e) override { forwardMove(*this, e); }
    void leaveEvent(QEvent*) override { forwardLeave(*this); }
};

// Buttons and pop-up buttons: the toolkit's click and Space handling, drawn
// by the view with hover, pressed and focus marks on top. Return and Enter
// reach the view's keyDown through the window.
class ButtonWidget : public QAbstractButton, public PeerWidget {
public:
    explicit ButtonWidget(View* view) : PeerWidget(view) {
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
    }

protected:
    bool event(QEvent* e) override {
        PeerEventScope scope;
        noteEvent(e);
        return QAbstractButton::event(e);
    }
    void paintEvent(QPaintEvent* e) override {
        paintView(*this, e->rect());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        if (isDown())
            painter.fillPath(shape, QColor(0, 0, 0, 70));
        else if (underMouse() && isEnabled())
            painter.fillPath(shape, QColor(255, 255, 255, 28));
        if (hasFocus()) {
            // The family's focus ring: a light blue line inside the edge.
            painter.setPen(QPen(QColor(90, 160, 255), 2));
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QAbstractButton::mouseMoveEvent(e);
        forwardMove(*this, e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return forwardPress(*this, e);
        QAbstractButton::mousePressEvent(e);
    }
};

// A label: selectable text, cut in the middle when it does not fit, copied
// whole.
class LabelWidget : public QLabel, public PeerWidget {
public:
    explicit LabelWidget(View* view) : PeerWidget(view) {
        setMouseTracking(true);
        setTextFormat(Qt::PlainText);
    }
    void setFullText(const QString& text) {
        mFull = text;
        setAccessibleName(text);
        elide();
    }

protected:
    bool event(QEvent* e) override {
        PeerEventScope scope;
        noteEvent(e);
        return QLabel::event(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        elide();
    }
    void changeEvent(QEvent* e) override {
        QLabel::changeEvent(e);
        if (e->type() == QEvent::FontChange) elide();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->matches(QKeySequence::Copy) && text() != mFull) {
            QGuiApplication::clipboard()->setText(mFull);
            return;
        }
        QLabel::keyPressEvent(e);
    }
    void contextMenuEvent(QContextMenuEvent* e) override {
        if (textInteractionFlags() == Qt::NoTextInteraction) return e->ignore();
        QMenu menu(this);
        const QString full = mFull;
        menu.addAction(QObject::tr("Copy"),
                       [full] { QGuiApplication::clipboard()->setText(full); });
        menu.addAction(QObject::tr("Select All"),
                       [this] { setSelection(0, static_cast<int>(text().size())); });
        menu.exec(e->globalPos());
    }
    void mousePressEvent(QMouseEvent* e) override {
        QLabel::mousePressEvent(e);
        // A label that does not take the click passes it to the window.
        if (!e->isAccepted()) forwardPress(*this, e), e->accept();
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QLabel::mouseMoveEvent(e);
        forwardMove(*this, e);
    }

private:
    void elide() {
        const int width = contentsRect().width();
        const QString shown = width > 0 && fontMetrics().horizontalAdvance(mFull) > width
                                  ? fontMetrics().elidedText(mFull, Qt::ElideMiddle, width)
                                  : mFull;
        if (shown != text()) setText(shown);
    }
    QString mFull;
};

// An editable text field: the toolkit's line editor (selection, clipboard,
// input methods); edits go to the field's value, Return sends its action.
class LineEditWidget : public QLineEdit, public PeerWidget {
public:
    explicit LineEditWidget(View* view) : PeerWidget(view) { setMouseTracking(true); }

protected:
    bool event(QEvent* e) override {
        PeerEventScope scope;
        noteEvent(e);
        return QLineEdit::event(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        QLineEdit::mouseMoveEvent(e);
        forwardMove(*this, e);
    }
};

// Drawing-only views stay out of the accessibility tree as far as a widget
// can: their widgets say they are invisible unless they hold controls.
class DrawingAccessible : public QAccessibleWidget {
public:
    explicit DrawingAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Pane) {}
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        if (!holdsControls(widget())) s.invisible = true;
        return s;
    }

private:
    static bool holdsControls(const QWidget* widget) {
        for (const QObject* child : widget->children()) {
            const auto* w = qobject_cast<const QWidget*>(child);
            if (!w) continue;
            if (!dynamic_cast<const DrawingWidget*>(w) || holdsControls(w)) return true;
        }
        return false;
    }
};

QAccessibleInterface* accessibleFactory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget && dynamic_cast<DrawingWidget*>(widget)) return new DrawingAccessible(widget);
    return nullptr;
}

void installAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(accessibleFactory);
        return true;
    }();
    (void)installed;
}

QString mnemonicSafe(const std::string& title) {
    return qt::toQString(title).replace('&', "&&");
}

class ButtonPeer : public ViewPeer {
public:
    ButtonPeer(Button& button, ButtonWidget* widget) : ViewPeer(button, widget) {
        std::weak_ptr<View> weak = button.weak_from_this();
        QObject::connect(widget, &QAbstractButton::clicked, [weak] {
            // The click may close or free the button's window.
            if (std::shared_ptr<View> view = weak.lock())
                if (auto* b = dynamic_cast<Button*>(view.get())) b->performClick();
        });
        syncContent();
    }

protected:
    void syncContent() override {
        auto* w = static_cast<QAbstractButton*>(widget());
        auto& button = static_cast<Button&>(view());
        if (!w) return;
        w->setText(mnemonicSafe(button.title()));
        w->setFont(qt::toQFont(button.font()));
        const bool checkable = button.keepsState();
        w->setCheckable(checkable);
        if (checkable) w->setChecked(button.state() == OnState);
        // A title without a word (such as "?") names the button by its tool tip.
        const bool wordless =
            std::none_of(button.title().begin(), button.title().end(),
                         [](unsigned char c) { return std::isalnum(c) || c >= 0x80; });
        w->setAccessibleName(wordless && !button.toolTip().empty() ? qt::toQString(button.toolTip())
                                                                   : QString());
    }
};

class PopUpButtonPeer : public ViewPeer {
public:
    PopUpButtonPeer(PopUpButton& button, ButtonWidget* widget) : ViewPeer(button, widget) {
        std::weak_ptr<View> weak = button.weak_from_this();
        // A pop-up opens its menu on press, by mouse or by Space.
        QObject::connect(widget, &QAbstractButton::pressed, [weak, widget] {
            std::shared_ptr<View> view = weak.lock();
            if (!view) return;
            widget->setDown(false);
            Event e;
            e.type = Event::Type::LeftMouseDown;
            e.window = view->window();
            e.clickCount = 1;
            view->mouseDown(e);
        });
        syncContent();
    }

protected:
    void syncContent() override {
        auto* w = static_cast<QAbstractButton*>(widget());
        auto& button = static_cast<PopUpButton&>(view());
        if (!w) return;
        w->setText(mnemonicSafe(button.titleOfSelectedItem()));
        w->setFont(qt::toQFont(button.font()));
    }
};

class TextFieldPeer : public ViewPeer {
public:
    TextFieldPeer(TextField& field, QWidget* widget) : ViewPeer(field, widget) {
        if (auto* edit = dynamic_cast<LineEditWidget*>(widget)) {
            std::weak_ptr<View> weak = field.weak_from_this();
            QObject::connect(edit, &QLineEdit::textEdited, [weak](const QString& text) {
                if (std::shared_ptr<View> view = weak.lock())
                    static_cast<TextField*>(view.get())->setStringValue(text.toStdString());
            });
            QObject::connect(edit, &QLineEdit::returnPressed, [weak] {
                if (std::shared_ptr<View> view = weak.lock())
                    static_cast<TextField*>(view.get())->sendAction();
            });
        }
        syncContent();
    }

protected:
    // A label without text is left off the screen (and out of the
    // accessibility tree): it would show nothing.
    bool showsSomething() const override {
        return !dynamic_cast<LabelWidget*>(widget()) ||
               !static_cast<TextField&>(view()).stringValue().empty();
    }
    // A label is never a keyboard stop: only editable fields take the focus.
    Qt::FocusPolicy acceptingFocusPolicy() const override {
        return dynamic_cast<LineEditWidget*>(widget()) ? Qt::StrongFocus : Qt::NoFocus;
    }
    void syncContent() override {
        auto& field = static_cast<TextField&>(view());
        QWidget* w = widget();
        if (!w) return;
        const TextFieldCell& cell = *field.cell();
        const Color ink = field.shownTextColor();
        QPalette palette = w->palette();
        palette.setColor(QPalette::WindowText, qt::toQColor(ink));
        palette.setColor(QPalette::Text, qt::toQColor(ink));
        const QColor back =
            cell.drawsBackground() ? qt::toQColor(cell.backgroundColor()) : QColor(Qt::transparent);
        palette.setColor(QPalette::Window, back);
        palette.setColor(QPalette::Base, back);
        w->setPalette(palette);
        w->setFont(qt::toQFont(field.font()));
        const Qt::Alignment align = Qt::AlignVCenter | qt::toQtAlignment(field.alignment());
        if (auto* edit = dynamic_cast<LineEditWidget*>(w)) {
            const QString text = qt::toQString(field.stringValue());
            if (edit->text() != text) edit->setText(text);
            edit->setFrame(cell.isBezeled());
            edit->setAlignment(align);
            edit->setReadOnly(!cell.isEditable());
        } else if (auto* label = dynamic_cast<LabelWidget*>(w)) {
            label->setAlignment(align);
            label->setContentsMargins(2, 1, 2, 1);
            label->setAutoFillBackground(cell.drawsBackground());
            label->setFrameStyle(cell.isBezeled() ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
            label->setTextInteractionFlags(cell.isSelectable() ? Qt::TextSelectableByMouse |
                                                                     Qt::TextSelectableByKeyboard
                                                               : Qt::NoTextInteraction);
            label->setFullText(qt::toQString(field.stringValue()));
        }
    }
};

void collectPeers(View& view, std::vector<QWidget*>& out) {
    if (ViewPeer* peer = view.peer())
        if (QWidget* w = peer->widget(); w && w->focusPolicy() & Qt::TabFocus) out.push_back(w);
    for (const std::shared_ptr<View>& sub : view.subviews())
        collectPeers(*sub, out);
}

}  // namespace

ViewPeer::ViewPeer(View& view, QWidget* widget) : mView(view), mWidget(widget) {
    installAccessibleFactory();
}

ViewPeer::~ViewPeer() {
    QWidget* w = mWidget.data();
    if (!w) return;
    if (auto* peerWidget = dynamic_cast<PeerWidget*>(w)) peerWidget->forgetView();
    if (PeerEventScope::active()) {
        // A widget in the middle of its own event is deleted once it returns.
        w->hide();
        w->deleteLater();
    } else {
        delete w;
    }
}

namespace {

std::map<std::type_index, ViewPeer::Maker>& makers() {
    static auto* table = new std::map<std::type_index, ViewPeer::Maker>;
    return *table;
}

}  // namespace

void ViewPeer::registerMaker(const std::type_info& viewClass, Maker maker) {
    makers()[std::type_index(viewClass)] = maker;
}

std::unique_ptr<ViewPeer> ViewPeer::makeFromTable(const std::type_info& viewClass, View& view) {
    static const bool registered = [] {
        registerStandardPeers();
        return true;
    }();
    (void)registered;
    const auto it = makers().find(std::type_index(viewClass));
    return it != makers().end() ? it->second(view) : makeDrawingPeer(view);
}

std::unique_ptr<ViewPeer> ViewPeer::makeDrawingPeer(View& view) {
    return std::make_unique<ViewPeer>(view, new DrawingWidget(&view));
}

std::unique_ptr<ViewPeer> ViewPeer::makeButtonPeer(Button& button) {
    return std::make_unique<ButtonPeer>(button, new ButtonWidget(&button));
}

std::unique_ptr<ViewPeer> ViewPeer::makePopUpButtonPeer(PopUpButton& button) {
    return std::make_unique<PopUpButtonPeer>(button, new ButtonWidget(&button));
}

std::unique_ptr<ViewPeer> ViewPeer::makeTextFieldPeer(TextField& field) {
    QWidget* widget = field.cell()->isEditable() ? static_cast<QWidget*>(new LineEditWidget(&field))
                                                 : new LabelWidget(&field);
    return std::make_unique<TextFieldPeer>(field, widget);
}

namespace {

// The toolkit's progress bar, over a range of whole steps.
class ProgressPeer : public ViewPeer {
public:
    static constexpr int kSteps = 1000;
    ProgressPeer(ProgressIndicator& indicator, QProgressBar* bar) : ViewPeer(indicator, bar) {
        bar->setRange(0, kSteps);
        bar->setTextVisible(false);
        syncContent();
    }

protected:
    void syncContent() override {
        auto* bar = static_cast<QProgressBar*>(widget());
        if (!bar) return;
        const double fraction = static_cast<ProgressIndicator&>(view()).fraction();
        bar->setValue(static_cast<int>(fraction * kSteps + 0.5));
        // Named by what it measures: the view's tool tip.
        bar->setAccessibleName(qt::toQString(view().toolTip()));
    }
};

}  // namespace

std::unique_ptr<ViewPeer> ViewPeer::makeProgressIndicatorPeer(ProgressIndicator& indicator) {
    return std::make_unique<ProgressPeer>(indicator, new QProgressBar());
}

void ViewPeer::attach(View& view, QWidget* parent) {
    if (view.mPeer || !parent) return;
    std::unique_ptr<ViewPeer> peer = view.makePeer();
    if (!peer || !peer->widget()) return;
    peer->widget()->setParent(parent);
    view.mPeer = std::move(peer);
    view.mPeer->syncGeometry();
    view.mPeer->syncState();
    for (const std::shared_ptr<View>& sub : std::vector<std::shared_ptr<View>>(view.mSubviews))
        attach(*sub, view.mPeer->childParent());
}

void ViewPeer::attachSubview(View& view) {
    View* superview = view.superview();
    if (!superview || !superview->mPeer) return;
    attach(view, superview->mPeer->childParent());
    QWidget* w = view.mPeer ? view.mPeer->widget() : nullptr;
    if (!w) return;
    // Stacked under the next sibling that has a widget: the subviews' order.
    const auto& siblings = superview->mSubviews;
    bool after = false;
    for (const std::shared_ptr<View>& sibling : siblings) {
        if (sibling.get() == &view) {
            after = true;
            continue;
        }
        if (after && sibling->mPeer && sibling->mPeer->widget()) {
            w->stackUnder(sibling->mPeer->widget());
            break;
        }
    }
    View* root = &view;
    while (root->superview())
        root = root->superview();
    updateFocusOrder(*root);
}

void ViewPeer::detach(View& view) {
    if (!view.mPeer) return;
    for (const std::shared_ptr<View>& sub : view.mSubviews)
        detach(*sub);
    view.mPeer.reset();
}

void ViewPeer::updateFocusOrder(View& root) {
    std::vector<QWidget*> chain;
    collectPeers(root, chain);
    for (size_t i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void ViewPeer::syncGeometry() {
    QWidget* w = widget();
    if (!w) return;
    const Rect f = mView.frame();
    const View* superview = mView.superview();
    double x = f.x();
    double top = 0;
    if (!superview)
        x = 0;  // the frame view fills its window
    else
        top = superview->isFlipped() ? f.y() : superview->frame().height() - f.maxY();
    w->setGeometry(qt::toPixels(x), qt::toPixels(top), std::max(0, qt::toPixels(f.width())),
                   std::max(0, qt::toPixels(f.height())));
}

void ViewPeer::syncState() {
    QWidget* w = widget();
    if (!w) return;
    w->setToolTip(qt::toQString(mView.toolTip()));
    const auto* control = dynamic_cast<const Control*>(&mView);
    const bool usable = !mView.isHidden() && (!control || control->isEnabled());
    QWidget* top = w->window();
    // A focused control that is disabled or hidden keeps its place as first
    // responder: the window holds the focus meanwhile (so the toolkit does
    // not pass it to a control the user did not aim at) and gives it back
    // once the control can take it again.
    if (!usable && top != w && top->focusWidget() == w) top->setFocus(Qt::OtherFocusReason);
    if (control) w->setEnabled(control->isEnabled());
    syncContent();
    w->setFocusPolicy(mView.acceptsFirstResponder() ? acceptingFocusPolicy() : Qt::NoFocus);
    w->setVisible(!mView.isHidden() && showsSomething());
    Window* window = mView.window();
    if (usable && window && window->firstResponder() == &mView && top != w &&
        (top->focusWidget() == top || !top->focusWidget()))
        w->setFocus(Qt::OtherFocusReason);
    w->update();
}

void ViewPeer::update() {
    if (QWidget* w = widget()) w->update();
}

void ViewPeer::updateTree() {
    QWidget* w = widget();
    if (!w) return;
    w->update();
    for (QWidget* child : w->findChildren<QWidget*>())
        child->update();
}

}  // namespace platform
