// The base of the user-interface object model: colours with their colour
// space, key-value observation, per-object stored values and the
// notification centre.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/BezierPath.h"
#include "platform/ui/Color.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/NotificationCenter.h"
#include "platform/ui/Object.h"

using platform::Color;
using platform::KeyValueObserver;
using platform::Notification;
using platform::NotificationCenter;
using platform::Object;

namespace {

// Recorder keeps each key path and context it is told about, in arrival order, so a test can count
// calls per registration and see which context came with each one.
struct Recorder : KeyValueObserver {
    std::vector<std::pair<std::string, void*>> calls;
    // The changed object is ignored; the key path and the context pointer are enough to tell
    // registrations apart.
    void observeValueForKeyPath(const std::string& keyPath, Object*, void* context) override {
        calls.emplace_back(keyPath, context);
    }
};

}  // namespace

// Equality is expected to include the colour space, so a calibrated and a device colour built from
// the same numbers compare unequal.
TEST(ColorTest, ColourSpaceIsPartOfTheValue) {
    EXPECT_NE(Color::calibratedWhite(0.5), Color::deviceWhite(0.5));
    EXPECT_NE(Color::calibratedRGB(1, 0, 0), Color::deviceRGB(1, 0, 0));
    EXPECT_EQ(Color::gray(), Color::calibratedWhite(0.5));
    EXPECT_EQ(Color::darkGray(), Color::calibratedWhite(1.0 / 3.0));
    EXPECT_EQ(Color::clear().alphaComponent(), 0.0);
    EXPECT_EQ(Color::orange(), Color::calibratedRGB(1, 0.5, 0));
    // A white colour answers its level for each RGB component.
    EXPECT_EQ(Color::deviceWhite(0.25).blueComponent(), 0.25);
    // The description is expected to hold a space tag, then the white level and the alpha
    // separated by " / ", here 0.25 and 0.5.
    EXPECT_EQ(Color::deviceWhite(0.25, 0.5).description(), "DW 0.25 / 0.5");
    // A gradient made from a single colour is expected to report itself as flat.
    EXPECT_TRUE(platform::Gradient::flat(Color::red()).isFlat());
}

// Two registrations of one observer on one key, told apart only by context, are expected to count
// as separate registrations.
TEST(KeyValueObservationTest, EveryRegistrationHearsEveryChangeWithItsContext) {
    Object object;
    Recorder a, b;
    int ctx1 = 0, ctx2 = 0;
    object.addObserver(&a, "frame", &ctx1);
    object.addObserver(&a, "frame", &ctx2);
    object.addObserver(&b, "title");
    object.didChangeValueForKey("frame");
    object.didChangeValueForKey("frame");
    // Two changes reach two registrations, so a gets 2 × 2 = 4 calls; b is registered only for
    // "title" and hears nothing.
    ASSERT_EQ(a.calls.size(), 4u);
    // Within one change the registrations fire in the order they were added, ctx1 before ctx2.
    EXPECT_EQ(a.calls[0].second, &ctx1);
    EXPECT_EQ(a.calls[1].second, &ctx2);
    EXPECT_TRUE(b.calls.empty());

    // Removal reports whether a registration matching observer, key and context was found, so the
    // second attempt returns false.
    EXPECT_TRUE(object.removeObserver(&a, "frame", &ctx1));
    EXPECT_FALSE(object.removeObserver(&a, "frame", &ctx1));
    object.didChangeValueForKey("frame");
    // Only the ctx2 registration is left, so one more change adds exactly one call, bringing the
    // count from 4 to 5.
    ASSERT_EQ(a.calls.size(), 5u);
    EXPECT_EQ(a.calls.back().second, &ctx2);
    // isObserved matches on the key, so b is observed for "title" but not for "frame".
    EXPECT_TRUE(object.isObserved(&b, "title"));
    EXPECT_FALSE(object.isObserved(&b, "frame"));
}

TEST(KeyValueObservationTest, ObserverRemovedDuringNotificationIsNotCalled) {
    Object object;
    Recorder late;
    struct Remover : KeyValueObserver {
        Recorder* victim;
        void observeValueForKeyPath(const std::string& key, Object* o, void*) override {
            // Removes the victim for the key being announced, while the notification is still
            // being delivered.
            o->removeObserver(victim, key);
        }
    } remover;
    remover.victim = &late;
    object.addObserver(&remover, "enabled");
    object.addObserver(&late, "enabled");
    // The remover was added first, so it runs first and removes late before late's turn; delivery
    // is expected to skip a registration removed partway through.
    object.didChangeValueForKey("enabled");
    EXPECT_TRUE(late.calls.empty());
}

TEST(AssociatedValueTest, StoresReplacesAndRemovesByPrivateKey) {
    // Slots are identified by the addresses of these two statics, which differ, so the two keys
    // name separate slots.
    static const char key1 = 0, key2 = 0;
    Object object;
    // A key that was never set yields an empty result, which tests false.
    EXPECT_FALSE(object.associated<bool>(&key1));
    object.setAssociatedValue(&key1, true);
    object.setAssociatedValue(&key2, std::string("tip"));
    EXPECT_EQ(object.associated<bool>(&key1), true);
    EXPECT_EQ(object.associated<std::string>(&key2), "tip");
    // Asking for a type other than the stored one yields an empty result, just as a missing key
    // does.
    EXPECT_FALSE(object.associated<int>(&key1));  // another type
    object.setAssociatedValue(&key1, false);
    EXPECT_EQ(object.associated<bool>(&key1), false);
    // Storing an empty value removes the entry instead of keeping an empty one.
    object.setAssociatedValue(&key1, {});
    EXPECT_FALSE(object.associatedValue(&key1).has_value());
}

TEST(NotificationCenterTest, FiltersByNameAndSender) {
    NotificationCenter center;
    Object a, b;
    std::vector<std::string> heard;
    int o1 = 0, o2 = 0, o3 = 0;
    // o1 wants "Changed" from any sender, o2 wants "Changed" only from a, and o3 uses an empty
    // name, which means every name from any sender.
    center.addObserver(&o1, "Changed", nullptr,
                       [&](const Notification& n) { heard.push_back("any:" + n.name); });
    center.addObserver(&o2, "Changed", &a, [&](const Notification&) { heard.push_back("a"); });
    center.addObserver(&o3, {}, nullptr,
                       [&](const Notification& n) { heard.push_back("all:" + n.name); });
    center.postNotification("Changed", &b);
    center.postNotification("Other", &a);
    center.postNotification("Changed", &a);
    // Changed from b reaches o1 and o3 but not o2; Other from a reaches only o3; Changed from a
    // reaches all three in registration order.
    const std::vector<std::string> expected = {"any:Changed", "all:Changed", "all:Other",
                                               "any:Changed", "a",           "all:Changed"};
    EXPECT_EQ(heard, expected);

    heard.clear();
    // Removing with only the token drops every registration made under it.
    center.removeObserver(&o1);
    center.removeObserver(&o2, "Changed", &b);       // another sender: stays
    // Removal compares the name given with the name registered, so "Changed" does not remove a
    // registration made with an empty name.
    center.removeObserver(&o3, "Changed", nullptr);  // registered for every name: stays
    center.postNotification("Changed", &a);
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "all:Changed"}));
    // Passing the same empty name and null sender that were registered does remove it.
    center.removeObserver(&o3, {}, nullptr);
    EXPECT_FALSE(center.hasObserver(&o1));
    EXPECT_FALSE(center.hasObserver(&o3));
    EXPECT_TRUE(center.hasObserver(&o2));
}

TEST(NotificationCenterTest, RegistrationRemovedWhilePostingIsSkipped) {
    NotificationCenter center;
    int first = 0, second = 0;
    bool secondCalled = false;
    // The first callback removes the second registration while the post is running, so the second
    // must not be called.
    center.addObserver(&first, "N", nullptr,
                       [&](const Notification&) { center.removeObserver(&second); });
    center.addObserver(&second, "N", nullptr, [&](const Notification&) { secondCalled = true; });
    center.postNotification("N", nullptr);
    EXPECT_FALSE(secondCalled);
}

TEST(BezierPathTest, BuildsClosedShapesWithinTheirRectangles) {
    using platform::BezierPath;
    using platform::Rect;
    BezierPath rounded = BezierPath::withRoundedRect(Rect(10, 20, 40, 10), 8, 30);
    EXPECT_EQ(rounded.controlPointBounds(), Rect(10, 20, 40, 10));
    // Each radius is limited by its own side: x stays 8, y becomes 5.
    const auto& e = rounded.elements();
    ASSERT_GE(e.size(), 2u);
    // The rounded outline starts at the left edge plus the x radius: 10 + 8 = 18.
    EXPECT_EQ(e[0].points[0].x, 18);
    // The bottom edge ends at the right edge minus the x radius: 50 − 8 = 42.
    EXPECT_EQ(e[1].points[0].x, 42);
    EXPECT_EQ(e[2].points[0].y, 25);  // the first corner ends 5 up
    EXPECT_EQ(e.back().type, BezierPath::ElementType::ClosePath);

    BezierPath path;
    path.lineTo({1, 1});  // starts with a move
    path.lineTo({5, 1});
    path.moveTo({7, 7});
    path.lineTo({9, 9});
    path.closePath();
    EXPECT_EQ(path.elements().front().type, BezierPath::ElementType::MoveTo);
    EXPECT_EQ(path.currentPoint(), (platform::Point{7, 7}));  // back to the sub-path's start
    path.transform(platform::AffineTransform::translation(1, 2));
    // Translated by (1, 2), the points (1,1), (5,1), (7,7) and (9,9) span x 2 to 10 and y 3 to 11,
    // giving width and height 8.
    EXPECT_EQ(path.controlPointBounds(), Rect(2, 3, 8, 8));
    // The control points of an oval are expected to span exactly the rectangle it is drawn in.
    EXPECT_EQ(BezierPath::withOvalInRect(Rect(0, 0, 4, 2)).controlPointBounds(), Rect(0, 0, 4, 2));
}
