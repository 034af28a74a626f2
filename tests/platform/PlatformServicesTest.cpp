// Services of the platform layer: key events from the toolkit, bindings,
// the field editor, the document controller, number values of controls,
// named images, and shadows of shapes drawn outside the device.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "TestSupport.h"
#include "UiToolkit.h"
#include "platform/ui/Bindings.h"
#include "platform/ui/Control.h"
#include "platform/ui/DocumentController.h"
#include "platform/ui/FieldEditor.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/KeyEvent.h"
#include "platform/ui/TextField.h"

using platform::Event;

namespace {

// Qt's key codes and modifier bits, as the toolkit reports them.
constexpr int kQtKeyBackspace = 0x01000003;
constexpr int kQtKeyDelete = 0x01000007;
constexpr int kQtKeyReturn = 0x01000004;
constexpr int kQtKeyEnter = 0x01000005;
constexpr int kQtKeyLeft = 0x01000012;
constexpr int kQtKeyF3 = 0x01000032;
constexpr unsigned kQtShift = 0x02000000;
constexpr unsigned kQtControl = 0x04000000;
constexpr unsigned kQtAlt = 0x08000000;
constexpr unsigned kQtMeta = 0x10000000;

class Model : public platform::Object, public platform::KeyValueCoding {
public:
    int value = 0;
    int sets = 0;
    std::any valueForKey(std::string_view key) const override {
        return key == "value" ? std::any(value) : std::any();
    }
    bool setValueForKey(std::string_view key, const std::any& v) override {
        if (key != "value" || v.type() != typeid(int)) return false;
        value = std::any_cast<int>(v);
        ++sets;
        didChangeValueForKey("value");
        return true;
    }
};

}  // namespace

TEST(KeyEventConversionTest, SpecialKeysGiveThePlatformsCharacters) {
    struct Case {
        int key;
        unsigned modifiers;
        std::u16string text;
        std::u16string characters;
        std::u16string ignoring;
        unsigned flags;
    };
    const Case cases[] = {
        {kQtKeyBackspace, 0, u"\b", u"\x7f", u"\x7f", 0},
        {kQtKeyDelete, 0, u"\x7f", u"\uf728", u"\uf728", platform::FunctionKeyMask},
        {kQtKeyReturn, 0, u"\r", u"\r", u"\r", 0},
        {kQtKeyEnter, 0x20000000, u"\r", u"\x03", u"\x03", platform::NumericPadKeyMask},
        {kQtKeyLeft, kQtShift, u"", u"\uf702", u"\uf702",
         platform::FunctionKeyMask | platform::ShiftKeyMask},
        {kQtKeyF3, 0, u"", u"\uf706", u"\uf706", platform::FunctionKeyMask},
        {'A', 0, u"a", u"a", u"a", 0},
        {'A', kQtShift, u"A", u"A", u"A", platform::ShiftKeyMask},
        {'A', kQtControl, u"\x01", u"\x01", u"a", platform::CommandKeyMask},
        {'A', kQtMeta | kQtAlt, u"\u00e5", u"\u00e5", u"a",
         platform::ControlKeyMask | platform::AlternateKeyMask},
        {0x00e9, 0, u"\u00e9", u"\u00e9", u"\u00e9", 0},
    };
    for (const Case& c : cases) {
        const Event down = platform::keyEventFromToolkit(true, c.key, c.modifiers, c.text);
        EXPECT_EQ(down.type, Event::Type::KeyDown);
        EXPECT_EQ(down.characters, c.characters) << std::hex << c.key;
        EXPECT_EQ(down.charactersIgnoringModifiers, c.ignoring) << std::hex << c.key;
        EXPECT_EQ(down.modifierFlags, c.flags) << std::hex << c.key;
    }
    EXPECT_EQ(platform::keyEventFromToolkit(false, 'A', 0, u"a").type, Event::Type::KeyUp);
}

TEST(BindingsTest, ValuesFlowBothWaysWithoutEchoing) {
    auto model = std::make_shared<Model>();
    model->value = 3;
    Model view;
    platform::bind(view, "value", model, "value", {{"opt", 1}});
    EXPECT_EQ(view.value, 3);
    model->setValueForKey("value", 5);
    EXPECT_EQ(view.value, 5);

    view.value = 9;
    const int setsBefore = view.sets;
    EXPECT_TRUE(platform::pushBindingValue(view, "value"));
    EXPECT_EQ(model->value, 9);
    EXPECT_EQ(view.sets, setsBefore);  // no echo back into the bound object

    ASSERT_TRUE(platform::infoForBinding(view, "value"));
    EXPECT_EQ(platform::infoForBinding(view, "value")->keyPath, "value");
    EXPECT_FALSE(platform::infoForBinding(view, "other"));
    EXPECT_FALSE(platform::pushBindingValue(view, "other"));

    platform::unbind(view, "value");
    EXPECT_FALSE(model->hasObservers());
    model->setValueForKey("value", 1);
    EXPECT_EQ(view.value, 9);
}

TEST(BindingsTest, ObjectsMayGoInEitherOrder) {
    auto model = std::make_shared<Model>();
    {
        Model view;
        platform::bind(view, "value", model, "value");
        EXPECT_TRUE(model->hasObservers());
    }
    // The bound object took its binding with it.
    EXPECT_FALSE(model->hasObservers());
    model->setValueForKey("value", 2);

    Model view;
    platform::bind(view, "value", model, "value");
    model.reset();
    // The observed object is gone: the binding does nothing.
    EXPECT_FALSE(platform::pushBindingValue(view, "value"));
    platform::unbind(view, "value");
}

TEST(FieldEditorTest, EditsACopyOfTheFieldsText) {
    platform::TextField field;
    field.setStringValue("caf\xC3\xA9 \xF0\x9F\x98\x80");
    EXPECT_EQ(platform::FieldEditor::editorFor(field), nullptr);
    platform::FieldEditor::selectText(field);
    platform::FieldEditor* editor = platform::FieldEditor::editorFor(field);
    ASSERT_NE(editor, nullptr);
    // UTF-16 units: the emoji counts twice.
    EXPECT_EQ(editor->length(), 7);
    EXPECT_EQ(editor->selectedRange(), (platform::TextRange{0, 7}));
    editor->setSelectedRange({5, 50});
    EXPECT_EQ(editor->selectedRange(), (platform::TextRange{5, 2}));
    editor->setTextColor(platform::Color::red(), {1, 2});
    EXPECT_EQ(editor->textColorAt(2), platform::Color::red());
    EXPECT_EQ(editor->textColorAt(3), platform::Color::black());
    editor->setString("new");
    EXPECT_EQ(field.stringValue(), "caf\xC3\xA9 \xF0\x9F\x98\x80");
    platform::FieldEditor::endEditing(field);
    EXPECT_EQ(field.stringValue(), "new");
    EXPECT_EQ(platform::FieldEditor::editorFor(field), nullptr);

    // A label cannot be edited or selected.
    auto label = platform::TextField::labelWithString("label");
    platform::FieldEditor::selectText(*label);
    EXPECT_EQ(platform::FieldEditor::editorFor(*label), nullptr);
}

TEST(DocumentControllerTest, KeepsTheNewestWithinTheMaximum) {
    platform::DocumentController controller;
    for (int i = 0; i < 12; ++i)
        controller.noteNewRecentDocumentURL("file:///" + std::to_string(i));
    controller.noteNewRecentDocumentURL("");
    const std::vector<std::string> recent = controller.recentDocumentURLs();
    ASSERT_EQ(recent.size(), 10u);
    EXPECT_EQ(recent.front(), "file:///11");
    EXPECT_EQ(recent.back(), "file:///2");
}

TEST(ControlValueTest, NumbersReadAndWrittenLikeThePlatform) {
    const std::pair<const char*, double> reads[] = {
        {"1.5", 1.5}, {"  -2e3 px", -2000}, {"abc", 0}, {"", 0}, {"0x10", 0}, {".25", 0.25},
    };
    platform::Control control;
    for (const auto& [text, value] : reads) {
        control.setStringValue(text);
        EXPECT_EQ(control.doubleValue(), value) << text;
    }
    const std::pair<double, const char*> writes[] = {
        {0.1, "0.1"},
        {-3, "-3"},
        {1e300, "1e+300"},
        {std::numeric_limits<double>::infinity(), "inf"},
    };
    for (const auto& [value, text] : writes) {
        control.setDoubleValue(value);
        EXPECT_EQ(control.stringValue(), text);
        EXPECT_EQ(control.doubleValue(), value);
    }
    control.setDoubleValue(std::nan(""));
    EXPECT_TRUE(std::isnan(control.doubleValue()));
}

TEST(ImageTest, NamedImagesComeFromTheRegistryAndNeverFromPaths) {
    ensureOffscreenToolkit();
    auto image = std::make_shared<platform::Image>(platform::Size{3, 4});
    platform::Image::setNamed("registered", image);
    EXPECT_EQ(platform::Image::named("registered"), image);
    EXPECT_EQ(image->name(), "registered");
    platform::Image::setNamed("registered", nullptr);
    EXPECT_EQ(platform::Image::named("registered"), nullptr);
    for (const char* name : {"", "../etc/passwd", "/tmp/x", ".."})
        EXPECT_EQ(platform::Image::named(name), nullptr) << name;

    testsupport::TempDir dir;
    testsupport::writeFile(dir.file("bad.png"), "not an image");
    EXPECT_EQ(platform::Image::fromFile(dir.file("bad.png")), nullptr);
    EXPECT_EQ(platform::Image::fromFile(dir.file("missing.png")), nullptr);
}

TEST(ShadowTest, ShapesOutsideTheDeviceCastTheirShadowOntoIt) {
    ensureOffscreenToolkit();
    std::unique_ptr<platform::GraphicsContext> ctx = platform::GraphicsContext::forImage(20, 20);
    // A square 30 points below the image, its shadow moved 30 points up.
    ctx->setShadow(platform::Shadow(platform::Color::red(), {0, 30}, 0));
    ctx->fillRect(platform::Rect(5, -25, 10, 10));
    const platform::PixelImage image = ctx->image();
    EXPECT_GT(image.pixelAt(10, 10).a, 200);
    EXPECT_GT(image.pixelAt(10, 10).r, 200);
    EXPECT_EQ(image.pixelAt(2, 10).a, 0);
}
