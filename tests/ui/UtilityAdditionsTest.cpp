// The utility additions: key-event tests, MD5 and Base64, text measuring,
// path conversion and drawing, grouped bindings, themed colours while
// editing, the colour well that closes the panel, contents scale, window
// centring and the fixed platform settings.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AdditionsFixture.h"
#include "platform/controlset/BGHUDTextFieldCell.h"
#include "platform/controlset/BGThemeManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "ui/additions/DataAdditions.h"
#include "ui/additions/KeyValueBindingUtilities.h"
#include "ui/additions/MCAdditions.h"
#include "ui/additions/MCColorWell.h"
#include "ui/additions/MCTextField.h"
#include "ui/additions/NSEventExtras.h"
#include "ui/additions/PlatformAdditions.h"
#include "ui/additions/TextSize.h"

using platform::BezierPath;
using platform::Color;
using platform::Event;
using platform::GraphicsContext;
using platform::GraphicsPath;
using platform::PixelImage;
using platform::Point;
using platform::Rect;
using platform::Size;

namespace {

// Screens set for one test, the toolkit's given back afterwards.
struct ScopedScreens {
    explicit ScopedScreens(std::vector<std::unique_ptr<platform::Screen>> screens) {
        platform::Screen::setScreens(std::move(screens));
    }
    ~ScopedScreens() { platform::Screen::setScreens({}); }
};

std::vector<std::unique_ptr<platform::Screen>> oneScreen(const Rect& frame, const Rect& visible,
                                                         double scale = 1) {
    std::vector<std::unique_ptr<platform::Screen>> list;
    list.push_back(std::make_unique<platform::Screen>(frame, visible, scale));
    return list;
}

// Draws with `draw` into a 40 × 40 image context and answers the pixels.
template <class F>
PixelImage drawn(F draw, bool flipped = false) {
    std::unique_ptr<GraphicsContext> ctx = GraphicsContext::forImage(40, 40, flipped);
    GraphicsContext::Scope scope(ctx.get());
    draw();
    return ctx->image();
}

// A model object with two properties for bindings.
class Model : public platform::Object, public platform::KeyValueCoding {
public:
    int count = 0;
    std::string name;
    std::any valueForKey(std::string_view key) const override {
        if (key == "count") return count;
        if (key == "name") return name;
        return {};
    }
    bool setValueForKey(std::string_view key, const std::any& value) override {
        if (key == "count" && value.type() == typeid(int))
            count = std::any_cast<int>(value);
        else if (key == "name" && value.type() == typeid(std::string))
            name = std::any_cast<std::string>(value);
        else
            return false;
        didChangeValueForKey(key);
        return true;
    }
};

}  // namespace

TEST(KeyEventTest, TellsDeleteAndReturnKeysByTheirSingleCharacter) {
    struct Case {
        Event event;
        bool isDelete;
        bool isReturn;
    };
    Event mouse;
    mouse.type = Event::Type::LeftMouseDown;
    mouse.charactersIgnoringModifiers = u"\x7f";
    const Case cases[] = {
        {platform::makeKeyEvent(true, u"\x7f", u"\x7f"), true, false},
        {platform::makeKeyEvent(false, u"\uf728", u"\uf728"), true, false},
        {platform::makeKeyEvent(true, u"\x7f\x7f", u"\x7f\x7f"), false, false},
        {platform::makeKeyEvent(true, u"\r", u"\r"), false, true},
        {platform::makeKeyEvent(true, u"\x03", u"\x03"), false, true},
        {platform::makeKeyEvent(true, u"\r\n", u"\r\n"), false, false},
        {platform::makeKeyEvent(true, u"", u""), false, false},
        {mouse, false, false},
        // Characters as typed do not count, only those ignoring modifiers.
        {platform::makeKeyEvent(true, u"\x7f", u"h", platform::ControlKeyMask), false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isDeleteKeyEvent(c.event), c.isDelete);
        EXPECT_EQ(isReturnOrEnterKeyEvent(c.event), c.isReturn);
    }
    EXPECT_TRUE(isKeyEvent(platform::makeKeyEvent(true, u"A", u"a"), u'a'));
    EXPECT_FALSE(isKeyEvent(platform::makeKeyEvent(true, u"a", u"a"), u'A'));
}

TEST(DigestTest, MD5IsThirtyTwoLowerCaseHexDigits) {
    // RFC 1321's test suite, plus bytes that are not text.
    const std::pair<std::string, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {std::string("\0\xff", 2), "d07d34efac6328007ad67c7e0a985e00"},  // md5sum
    };
    for (const auto& [bytes, digest] : cases)
        EXPECT_EQ(md5Digest(bytes), digest);
}

TEST(DigestTest, Base64EncodesAndDecodesEveryTailLength) {
    // RFC 4648's test vectors: three bytes give four characters, two bytes
    // three and "=", one byte two and "==".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [data, text] : cases) {
        EXPECT_EQ(base64Encode(data), text);
        EXPECT_EQ(base64Decode(text), data);
    }
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    const std::string encoded = base64Encode(all);
    EXPECT_EQ(encoded.find('\n'), std::string::npos);
    EXPECT_EQ(encoded.size(), 344u);
    EXPECT_EQ(base64Decode(encoded), all);
    // Line breaks anywhere change nothing.
    EXPECT_EQ(base64Decode("Zm9v\r\nYm\nFy\n"), "foobar");
    EXPECT_EQ(base64Decode("\nZg=\r\n="), "f");
}

TEST(DigestTest, Base64RefusesWhatIsNotBase64) {
    for (const char* text :
         {"Zm9", "Zm9v!A==", "Z=9v", "Zg===", "====", "Zm 9v", "Zm9v-_==", "Zg=A"})
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
}

class TextSizeTest : public AdditionsTest {};

TEST_F(TextSizeTest, MeasuresWithRealFontsWithinTheContainer) {
    const platform::Font font = platform::Font::systemFont(13);
    EXPECT_EQ(textSizeWithFont("Hello", nullptr), Size());
    EXPECT_EQ(textSizeWithFont("", &font), Size());

    const Size one = textSizeWithFont("Render the scene", &font);
    EXPECT_GT(one.width, 40);
    EXPECT_GT(one.height, 8);
    const Size two = textSizeWithFont("Render the scene\nnow", &font);
    EXPECT_GT(two.height, one.height * 1.5);
    EXPECT_LE(two.width, one.width);
    // A bigger font takes more room.
    const platform::Font big = platform::Font::systemFont(26);
    EXPECT_GT(textSizeWithFont("Render the scene", &big).width, one.width * 1.5);

    // A narrow container wraps; a low one keeps the lines that fit.
    const Size wrapped = textSizeWithFont("Render the scene", &font, {one.width * 0.6, 1000});
    EXPECT_LE(wrapped.width, one.width * 0.6);
    EXPECT_GT(wrapped.height, one.height * 1.5);
    const Size firstLine =
        textSizeWithFont("Render the scene", &font, {one.width * 0.6, one.height});
    EXPECT_EQ(firstLine.height, one.height);
    EXPECT_LE(firstLine.width, one.width * 0.6);
    EXPECT_EQ(textSizeWithFont("Render", &font, {1000, one.height * 0.5}), Size());
    // The largest single-precision sides measure like any large container.
    EXPECT_EQ(textSizeWithFont("Render", &font), textSizeWithFont("Render", &font, {5000, 5000}));
    EXPECT_EQ(textSizeWithFont("Render", &font, {-1, 100}), Size());
}

TEST(PathTest, QuadraticCurveBecomesTheCubicThatTracesIt) {
    GraphicsPath quad;
    quad.moveTo({0, 0});
    quad.addQuadCurveTo({3, 6}, {6, 0});
    quad.addLineTo({6, -2});
    quad.closeSubpath();
    const BezierPath path = bezierPathWithCGPath(quad);
    ASSERT_EQ(path.elements().size(), 4u);
    const BezierPath::Element& curve = path.elements()[1];
    EXPECT_EQ(curve.type, BezierPath::ElementType::CurveTo);
    EXPECT_EQ(curve.points[0], Point({6, 0}));
    EXPECT_EQ(curve.points[1], Point({2, 4}));
    EXPECT_EQ(curve.points[2], Point({4, 4}));
    // Halfway along, both curves pass through (3, 3).
    const Point* p = curve.points;
    EXPECT_DOUBLE_EQ((0 + 3 * p[1].x + 3 * p[2].x + p[0].x) / 8, 3);
    EXPECT_DOUBLE_EQ((0 + 3 * p[1].y + 3 * p[2].y + p[0].y) / 8, 3);
    EXPECT_EQ(path.elements()[3].type, BezierPath::ElementType::ClosePath);

    GraphicsPath cubic;
    cubic.moveTo({1, 1});
    cubic.addCurveTo({2, 2}, {3, 3}, {4, 1});
    const BezierPath copy = bezierPathWithCGPath(cubic);
    EXPECT_EQ(copy.elements()[1].points[0], Point({4, 1}));
    EXPECT_EQ(copy.elements()[1].points[1], Point({2, 2}));
    EXPECT_EQ(copy.elements()[1].points[2], Point({3, 3}));
    // And back: the same curve, closed at the end.
    const std::optional<GraphicsPath> back = CGPath(copy);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->elements().size(), 3u);
    EXPECT_EQ(back->elements()[1], cubic.elements()[1]);
}

TEST(PathTest, ClosesOnceMoreWhenSomethingWasAddedSinceTheLastClose) {
    struct Case {
        std::vector<int> steps;  // 0 move, 1 line, 2 curve, 3 close
        bool closedAtEnd;
    };
    const Case cases[] = {
        {{0, 1}, true}, {{0, 1, 3}, false}, {{0, 1, 3, 0}, false},
        {{0, 2}, true}, {{0}, false},       {{0, 1, 3, 0, 1}, true},
    };
    for (const Case& c : cases) {
        BezierPath path;
        for (int step : c.steps) {
            if (step == 0) path.moveTo({1, 1});
            if (step == 1) path.lineTo({5, 1});
            if (step == 2) path.curveTo({5, 5}, {2, 2}, {3, 3});
            if (step == 3) path.closePath();
        }
        const std::optional<GraphicsPath> out = CGPath(path);
        ASSERT_TRUE(out);
        ASSERT_EQ(out->elements().size(), c.steps.size() + (c.closedAtEnd ? 1 : 0));
        EXPECT_EQ(out->elements().back().type == GraphicsPath::ElementType::CloseSubpath,
                  c.closedAtEnd || c.steps.back() == 3);
    }
    EXPECT_EQ(CGPath(BezierPath()), std::nullopt);
}

class PathDrawingTest : public AdditionsTest {};

TEST_F(PathDrawingTest, InnerShadowFallsInsideThePathOnly) {
    for (bool flipped : {false, true}) {
        const PixelImage image = drawn(
            [] {
                const BezierPath hole = BezierPath::withRect(Rect(10, 10, 20, 20));
                fillWithInnerShadow(hole, platform::Shadow(Color::black(), {0, -4}, 0));
                // The context's state is back: no shadow, no clip.
                GraphicsContext::current()->setFillColor(Color::white());
                GraphicsContext::current()->fillRect(Rect(0, 0, 2, 2));
            },
            flipped);
        // Rows from the top. The hole spans rows 10 to 29; its upper edge is in
        // the shadow of the plane above it, moved 4 points down.
        EXPECT_GT(image.pixelAt(20, 11).a, 200) << flipped;
        EXPECT_EQ(image.pixelAt(20, 20).a, 0) << flipped;
        EXPECT_EQ(image.pixelAt(20, 28).a, 0) << flipped;
        EXPECT_EQ(image.pixelAt(20, 5).a, 0) << flipped;
        EXPECT_EQ(image.pixelAt(35, 20).a, 0) << flipped;
        const int corner = flipped ? 0 : 39;
        EXPECT_EQ(image.pixelAt(1, corner), (PixelImage::Pixel{255, 255, 255, 255})) << flipped;
    }
}

TEST_F(PathDrawingTest, BlurPaintsOnlyTheShadowAroundThePath) {
    const PixelImage image = drawn(
        [] { drawBlurWithColor(BezierPath::withRect(Rect(15, 15, 10, 10)), Color::red(), 4); });
    const PixelImage::Pixel centre = image.pixelAt(20, 20);
    EXPECT_GT(centre.a, 200);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 30);
    // Blurred beyond the edge, nothing far away or outside the enlarged bounds.
    EXPECT_GT(image.pixelAt(20, 13).a, 0);
    EXPECT_LT(image.pixelAt(20, 13).a, centre.a);
    EXPECT_EQ(image.pixelAt(20, 2).a, 0);
    EXPECT_EQ(image.pixelAt(20, 10).a, 0);
}

TEST_F(PathDrawingTest, StrokeInsideStaysWithinThePath) {
    BezierPath path = BezierPath::withRect(Rect(10, 10, 20, 20));
    path.setLineWidth(2);
    PixelImage image = drawn([&] {
        GraphicsContext::current()->setStrokeColor(Color::white());
        strokeInside(path);
    });
    EXPECT_EQ(path.lineWidth(), 2);
    EXPECT_GT(image.pixelAt(20, 11).a, 200);  // inside the top edge
    EXPECT_EQ(image.pixelAt(20, 8).a, 0);     // outside it
    EXPECT_EQ(image.pixelAt(20, 20).a, 0);    // the middle

    image = drawn([&] {
        GraphicsContext::current()->setStrokeColor(Color::white());
        strokeInsideWithinRect(path, Rect(0, 0, 20, 40));
    });
    EXPECT_GT(image.pixelAt(11, 20).a, 200);  // left edge, inside the rectangle
    EXPECT_EQ(image.pixelAt(28, 20).a, 0);    // right edge, outside it

    // The line width is read, and left, as a single-precision value.
    path.setLineWidth(0.1);
    strokeInside(path);
    EXPECT_EQ(path.lineWidth(), static_cast<double>(0.1f));
}

class BindingGroupTest : public AdditionsTest {
protected:
    void TearDown() override {
        unbindAllBindedObjects();
        AdditionsTest::TearDown();
    }
};

TEST_F(BindingGroupTest, BindsAGroupAndListsTheObjectOncePerBinding) {
    auto model = std::make_shared<Model>();
    model->count = 1;
    model->name = "first";
    auto box = std::make_shared<platform::Button>();
    const std::vector<std::string> bindings{"value", "title"};
    const std::vector<std::string> keyPaths{"count", "name"};
    const std::vector<std::optional<platform::BindingOptions>> options{
        std::nullopt, platform::BindingOptions{{"NSNullPlaceholder", std::string("-")}}};
    bindToObject(box, model, &bindings, &keyPaths, &options);

    EXPECT_EQ(box->state(), platform::OnState);
    EXPECT_EQ(box->title(), "first");
    model->setValueForKey("name", std::string("second"));
    EXPECT_EQ(box->title(), "second");
    EXPECT_EQ(bindedObjects().size(), 2u);
    EXPECT_EQ(boundBindingNames(*box), bindings);
    ASSERT_TRUE(platform::infoForBinding(*box, "title"));
    EXPECT_EQ(platform::infoForBinding(*box, "title")->options.count("NSNullPlaceholder"), 1u);

    // Arrays of different lengths change nothing, not even the bindings made.
    const std::vector<std::string> one{"title"};
    bindToObject(box, model, &one, &keyPaths, &options);
    bindToObject(box, model, &bindings, &keyPaths, nullptr);
    EXPECT_EQ(bindedObjects().size(), 2u);
    EXPECT_TRUE(platform::infoForBinding(*box, "value"));
    model->setValueForKey("name", std::string("third"));
    EXPECT_EQ(box->title(), "third");

    // A new group replaces the old one.
    const std::vector<std::string> nameKey{"name"};
    const std::vector<std::optional<platform::BindingOptions>> noOptions{std::nullopt};
    bindToObject(box, model, &one, &nameKey, &noOptions);
    EXPECT_FALSE(platform::infoForBinding(*box, "value"));
    EXPECT_TRUE(platform::infoForBinding(*box, "title"));
    EXPECT_EQ(bindedObjects().size(), 3u);
    EXPECT_EQ(boundBindingNames(*box), one);

    unbindAll(*box);
    EXPECT_FALSE(platform::infoForBinding(*box, "value"));
    model->setValueForKey("name", std::string("fourth"));
    EXPECT_EQ(box->title(), "third");
}

TEST_F(BindingGroupTest, UnbindAllBindedObjectsEmptiesTheList) {
    auto model = std::make_shared<Model>();
    auto box = std::make_shared<platform::Button>();
    const std::vector<std::string> bindings{"title"};
    const std::vector<std::string> keyPaths{"name"};
    const std::vector<std::optional<platform::BindingOptions>> options{std::nullopt};
    bindToObject(box, model, &bindings, &keyPaths, &options);
    addBindedObject(model);
    addBindedObject(nullptr);
    std::weak_ptr<platform::Button> weak = box;
    box.reset();
    // The list keeps the bound object alive until it is emptied.
    ASSERT_FALSE(weak.expired());
    EXPECT_EQ(bindedObjects().size(), 2u);
    unbindAllBindedObjects();
    EXPECT_TRUE(bindedObjects().empty());
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(model->hasObservers());
}

class ThemedEditingTest : public AdditionsTest {
protected:
    // A theme with colours easy to tell apart.
    struct Theme : platform::BGTheme {
        Color textColor() const override { return Color::deviceRGB(1, 0, 0); }
        Color disabledTextColor() const override { return Color::deviceRGB(0, 1, 0); }
        Color selectionHighlightActiveColor() const override { return Color::deviceRGB(0, 0, 1); }
        Color selectionTextActiveColor() const override { return Color::deviceRGB(1, 1, 0); }
    };
    void SetUp() override {
        AdditionsTest::SetUp();
        platform::BGThemeManager::keyedManager().setTheme(std::make_shared<Theme>(), "EditTheme");
    }
    void TearDown() override {
        platform::BGThemeManager::keyedManager().setTheme(nullptr, "EditTheme");
        AdditionsTest::TearDown();
    }
};

TEST_F(ThemedEditingTest, EditingTakesTheThemeColours) {
    platform::Window window(Rect(0, 0, 200, 100));
    auto field = std::make_shared<MCTextField>(Rect(10, 10, 100, 20));
    field->setCell(std::make_unique<platform::BGHUDTextFieldCell>("EditTheme"));
    field->setStringValue("text");
    window.contentView()->addSubview(field);
    ASSERT_TRUE(window.makeFirstResponder(field.get()));

    const platform::FieldEditor* editor = platform::FieldEditor::editorFor(*field);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->selectedRange(), (platform::TextRange{0, 4}));
    EXPECT_EQ(field->textColor(), Color::deviceRGB(1, 0, 0));
    EXPECT_EQ(editor->textColor(), Color::deviceRGB(1, 0, 0));
    EXPECT_EQ(editor->selectedTextAttributes().backgroundColor, Color::deviceRGB(0, 0, 1));
    EXPECT_EQ(editor->textColorAt(0), Color::deviceRGB(1, 1, 0));
    EXPECT_EQ(editor->textColorAt(3), Color::deviceRGB(1, 1, 0));
    EXPECT_EQ(editor->insertionPointColor(), Color::deviceRGB(1, 0, 0));

    field->setEnabled(false);
    customizeColors(*field);
    EXPECT_EQ(field->textColor(), Color::deviceRGB(0, 1, 0));

    // A field whose cell names no theme keeps its colours.
    auto plain = std::make_shared<MCTextField>(Rect(10, 40, 100, 20));
    plain->setTextColor(Color::white());
    window.contentView()->addSubview(plain);
    ASSERT_TRUE(window.makeFirstResponder(plain.get()));
    EXPECT_EQ(platform::FieldEditor::editorFor(*field), nullptr);
    EXPECT_EQ(plain->textColor(), Color::white());
    EXPECT_EQ(platform::FieldEditor::editorFor(*plain)->textColor(), Color::white());
}

class PlatformSettingsTest : public AdditionsTest {};

TEST_F(PlatformSettingsTest, ColorWellClosesThePanelWhenNoLongerActive) {
    MCColorWell well(Rect(0, 0, 30, 20));
    platform::BGHUDColorWell plainWell(Rect(0, 0, 30, 20));
    const Event click;
    well.mouseDown(click);
    ASSERT_TRUE(well.isActive());
    EXPECT_TRUE(platform::ColorPanel::shared().isVisible());
    well.mouseDown(click);
    EXPECT_FALSE(well.isActive());
    EXPECT_FALSE(platform::ColorPanel::shared().isVisible());

    // The control set's own well leaves it open.
    plainWell.mouseDown(click);
    plainWell.mouseDown(click);
    EXPECT_TRUE(platform::ColorPanel::shared().isVisible());
    platform::ColorPanel::shared().orderOut();
}

TEST_F(PlatformSettingsTest, ContentsScaleFallsBackToTheMainWindowThenTheMainScreen) {
    ScopedScreens screens(oneScreen(Rect(0, 0, 1000, 800), Rect(0, 0, 1000, 780), 2));
    platform::Layer layer;
    updateContentsScale(layer, 1.5);
    EXPECT_EQ(layer.contentsScale(), 1.5);
    updateContentsScale(layer, 0);
    EXPECT_EQ(layer.contentsScale(), 2);
    updateContentsScale(layer, -1);
    EXPECT_EQ(layer.contentsScale(), 2);
}

TEST_F(PlatformSettingsTest, CentringIgnoresTheVisibleFrameOrigin) {
    ScopedScreens screens(oneScreen(Rect(0, 0, 1000, 800), Rect(100, 50, 800, 600)));
    struct Case {
        Size size;
        Point origin;
    };
    const Case cases[] = {
        {{400, 300}, {200, 180}},
        {{1000, 200}, {-100, 240}},  // wider than the screen
        {{800, 700}, {0, -60}},
    };
    for (const Case& c : cases) {
        platform::Window window(Rect(Point{7, 7}, c.size));
        centerWindow(window);
        EXPECT_EQ(window.frame(), Rect(c.origin, c.size));
    }
}

TEST_F(PlatformSettingsTest, NoRestorationAndTwentyFiveRecentDocuments) {
    platform::Window window(Rect(0, 0, 100, 100));
    platform::Panel panel(Rect(0, 0, 100, 100));
    EXPECT_FALSE(window.isRestorable());
    EXPECT_FALSE(panel.isRestorable());

    platform::DocumentController& documents = platform::DocumentController::shared();
    EXPECT_EQ(documents.maximumRecentDocumentCount(), 25u);
    documents.clearRecentDocuments();
    for (int i = 0; i < 30; ++i)
        documents.noteNewRecentDocumentURL("file:///doc" + std::to_string(i));
    documents.noteNewRecentDocumentURL("file:///doc10");
    const std::vector<std::string> recent = documents.recentDocumentURLs();
    ASSERT_EQ(recent.size(), 25u);
    EXPECT_EQ(recent.front(), "file:///doc10");
    EXPECT_EQ(recent[1], "file:///doc29");
    EXPECT_EQ(recent.back(), "file:///doc5");
    documents.clearRecentDocuments();
}

TEST(AttributedStringCompareTest, ComparesThePlainTextsOnly) {
    using platform::AttributedString;
    const AttributedString bold("abc", platform::Font::boldSystemFont(20), Color::red());
    EXPECT_EQ(compare(bold, AttributedString("abc")), 0);
    EXPECT_EQ(compare(AttributedString("abc"), AttributedString("abd")), -1);
    EXPECT_EQ(compare(AttributedString("b"), AttributedString("abc")), 1);
    EXPECT_EQ(compare(AttributedString(""), AttributedString("a")), -1);
    // By UTF-16 units: a character beyond U+FFFF sorts before U+FF5E.
    EXPECT_EQ(compare(AttributedString("\xF0\x9F\x98\x80"), AttributedString("\xEF\xBD\x9E")), -1);
}
