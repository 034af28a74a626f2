// Scroll views on screen (Qt's offscreen platform, real events on the real
// widgets): a document larger than the view scrolls by the wheel and the
// touchpad, by the keyboard and by its scroll bars, and the bars follow.
#include <gtest/gtest.h>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <memory>

#include "UiToolkit.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewPeer.h"
#include "platform/ui/Window.h"

using platform::Point;
using platform::Rect;

namespace {

QWidget* widgetOf(const platform::View* view) {
    return view && view->peer() ? view->peer()->widget() : nullptr;
}

// A wheel turned by `notches` (negative: towards the user), or a touchpad
// moved by `pixels` when given. Sent to the scroll area's viewport, where the
// toolkit's window system delivers what the widgets over it leave.
void wheel(QWidget* target, int notches, QPoint pixels = {}) {
    const QPointF at(10, 10);
    QWheelEvent e(at, target->mapToGlobal(at), pixels, QPoint(0, notches * 120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &e);
}

}  // namespace

TEST(ScrollViewTest, ADocumentFourTimesTheViewScrollsByWheelKeysAndBars) {
    ensureOffscreenToolkit();
    platform::Window window(Rect(100, 100, 300, 300));
    auto scroll = std::make_shared<platform::ScrollView>(Rect(0, 0, 200, 100));
    scroll->setHasVerticalScroller(true);
    window.contentView()->addSubview(scroll);
    auto document = std::make_shared<platform::View>(Rect(0, 0, 185, 400));
    scroll->setDocumentView(document);
    window.makeKeyAndOrderFront();
    // Qt's offscreen platform has no window manager to activate windows.
    QWidget* host = widgetOf(window.frameView())->window();
    host->activateWindow();
    QApplication::setActiveWindow(host);

    auto* area = qobject_cast<QAbstractScrollArea*>(widgetOf(scroll.get()));
    auto* bar = qobject_cast<QScrollBar*>(widgetOf(scroll->verticalScroller()));
    QWidget* page = widgetOf(document.get());
    ASSERT_TRUE(area && bar && page);
    EXPECT_EQ(bar->orientation(), Qt::Vertical);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::ScrollBar);
    EXPECT_EQ(scroll->maxScrollOffset().y, 300);
    // The document's top shows first.
    EXPECT_EQ(page->y(), 0);
    EXPECT_EQ(bar->value(), 0);

    struct Step {
        const char* what;
        std::function<void()> act;
        double offset;
    };
    const Step steps[] = {
        {"a wheel notch over the document: three lines", [&] { wheel(area->viewport(), -1); }, 48},
        {"a touchpad's pixels", [&] { wheel(area->viewport(), -1, QPoint(0, -10)); }, 58},
        {"back up by the wheel", [&] { wheel(area->viewport(), 1, QPoint(0, 8)); }, 50},
        {"Page Down: the view less a line", [&] { QTest::keyClick(area, Qt::Key_PageDown); }, 134},
        {"Down arrow: a line", [&] { QTest::keyClick(area, Qt::Key_Down); }, 150},
        {"End", [&] { QTest::keyClick(area, Qt::Key_End); }, 300},
        {"Page Down at the end stays", [&] { QTest::keyClick(area, Qt::Key_PageDown); }, 300},
        {"Home", [&] { QTest::keyClick(area, Qt::Key_Home); }, 0},
        {"the bar's knob to the end", [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); },
         300},
        {"a page up on the bar's track: the visible height",
         [&] { bar->triggerAction(QAbstractSlider::SliderPageStepSub); }, 200},
    };
    ASSERT_TRUE(window.makeFirstResponder(scroll.get()));
    EXPECT_EQ(QApplication::focusWidget(), area);
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_NEAR(scroll->scrollOffset().y, step.offset, 0.05);
        // The document's widget moved up by the offset; the bar's knob with it.
        EXPECT_EQ(page->y(), -static_cast<int>(std::lround(step.offset)));
        EXPECT_NEAR(double(bar->value()) / bar->maximum(), step.offset / 300, 0.001);
    }
}

TEST(ScrollViewTest, ADocumentThatFitsDoesNotScroll) {
    ensureOffscreenToolkit();
    platform::Window window(Rect(100, 100, 300, 300));
    auto scroll = std::make_shared<platform::ScrollView>(Rect(0, 0, 200, 100));
    window.contentView()->addSubview(scroll);
    auto document = std::make_shared<platform::View>(Rect(0, 0, 150, 60));
    scroll->setDocumentView(document);
    scroll->scrollBy(0, 40);
    EXPECT_EQ(scroll->scrollOffset(), Point{});
    // The short document hangs from the top of the clip view.
    EXPECT_EQ(document->frame().origin.y, 40);
    EXPECT_EQ(scroll->verticalScroller()->knobProportion(), 1);
}

TEST(ScrollViewTest, ResizingKeepsTheDocumentsTopAndOffset) {
    platform::ScrollView scroll(Rect(0, 0, 200, 100));
    auto document = std::make_shared<platform::View>(Rect(0, 0, 200, 400));
    scroll.setDocumentView(document);
    scroll.scrollTo({0, 30});
    scroll.setFrameSize({200, 150});
    EXPECT_EQ(scroll.scrollOffset(), (Point{0, 30}));
    // The clip view's top shows the document 30 points below its top.
    EXPECT_EQ(document->frame().maxY(), 150 + 30);
    // Taller than what is left below the offset: the offset shrinks.
    scroll.setFrameSize({200, 380});
    EXPECT_EQ(scroll.scrollOffset(), (Point{0, 20}));
    EXPECT_EQ(document->frame().origin.y, 0);
}
