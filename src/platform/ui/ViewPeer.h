// Private to the platform layer: the toolkit widget that shows one view of a
// window on screen. A view owns its peer; the peer's widget is a child of the
// superview's widget (of the toolkit window for the frame view) and goes with
// the peer. Widgets only draw and forward input: the view stays the model.
// Main thread only.
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <typeinfo>

class QMouseEvent;

namespace platform {

class View;

class ViewPeer {
public:
    // Takes `widget`, which must not have a parent yet.
    ViewPeer(View& view, QWidget* widget);
    virtual ~ViewPeer();
    ViewPeer(const ViewPeer&) = delete;
    ViewPeer& operator=(const ViewPeer&) = delete;

    View& view() const { return mView; }
    // Null once the toolkit deleted the widget with its window.
    QWidget* widget() const { return mWidget.data(); }
    // Where the widgets of the view's subviews go (a scroll area's viewport).
    virtual QWidget* childParent() const { return widget(); }

    // The open table of peers: a view class that has a toolkit control of its
    // own registers the function that makes its peer (peers/StandardPeers.cpp
    // lists the platform's); its makePeer asks makePeerFor(*this).
    using Maker = std::unique_ptr<ViewPeer> (*)(View& view);
    static void registerMaker(const std::type_info& viewClass, Maker maker);
    template <class T>
    static std::unique_ptr<ViewPeer> makePeerFor(T& view) {
        return makeFromTable(typeid(T), view);
    }

    // The peer of a view that draws itself (View::makePeer).
    static std::unique_ptr<ViewPeer> makeDrawingPeer(View& view);

    // Makes the peers of `view` and its subviews, the view's inside `parent`.
    static void attach(View& view, QWidget* parent);
    // Makes the peers of a view just added to a superview that has one, in
    // its place among its siblings, and mends the window's focus order.
    static void attachSubview(View& view);
    // Deletes the peers of `view` and its subviews.
    static void detach(View& view);
    // Chains the keyboard focus of the widgets under `root` in view order.
    static void updateFocusOrder(View& root);

    // Places the widget where the view's frame lies in its superview.
    void syncGeometry();
    // Visibility, tool tip, enabled state, then what the peer shows.
    void syncState();
    // Repaints the widget; updateTree repaints its children too.
    void update();
    void updateTree();

protected:
    // What a control's widget shows of it (title, state, text).
    virtual void syncContent() {}
    // The widget's focus policy while its view accepts first responder.
    virtual Qt::FocusPolicy acceptingFocusPolicy() const { return Qt::StrongFocus; }
    // Whether the widget has anything to show; an empty one stays hidden.
    virtual bool showsSomething() const { return true; }

private:
    // The registered peer for `viewClass`, or a drawing peer.
    static std::unique_ptr<ViewPeer> makeFromTable(const std::type_info& viewClass, View& view);

    View& mView;
    QPointer<QWidget> mWidget;
};

}  // namespace platform
