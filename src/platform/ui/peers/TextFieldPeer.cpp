// A text field on screen: the toolkit's line editor for an editable field,
// a label (selectable, cut in the middle, never a keyboard stop) otherwise.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>

#include "platform/ui/QtBridge.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/peers/PeerWidget.h"
#include "platform/ui/peers/StandardPeers.h"

namespace platform {

namespace {

// A label: selectable text, cut in the middle when it does not fit, copied
// whole.
class LabelWidget : public PeerWidgetOf<QLabel> {
public:
    explicit LabelWidget(View* view) : PeerWidgetOf(view) {
        setMouseTracking(true);
        setTextFormat(Qt::PlainText);
    }
    void setFullText(const QString& text) {
        mFull = text;
        setAccessibleName(text);
        elide();
    }

protected:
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
class LineEditWidget : public PeerWidgetOf<QLineEdit> {
public:
    explicit LineEditWidget(View* view) : PeerWidgetOf(view) { setMouseTracking(true); }

protected:
    void mouseMoveEvent(QMouseEvent* e) override {
        QLineEdit::mouseMoveEvent(e);
        forwardMove(*this, e);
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
            // A label named for what it shows (a read-out) keeps its name;
            // its text becomes the description.
            if (!field.accessibilityLabel().empty()) {
                label->setAccessibleName(qt::toQString(field.accessibilityLabel()));
                label->setAccessibleDescription(qt::toQString(field.stringValue()));
            }
        }
    }
};

}  // namespace

void registerTextFieldPeer() {
    ViewPeer::registerMaker(typeid(TextField), [](View& view) -> std::unique_ptr<ViewPeer> {
        auto& field = static_cast<TextField&>(view);
        QWidget* widget = field.cell()->isEditable()
                              ? static_cast<QWidget*>(new LineEditWidget(&field))
                              : new LabelWidget(&field);
        return std::make_unique<TextFieldPeer>(field, widget);
    });
}

}  // namespace platform
