// The document model and the writer: layout and escapes byte for byte,
// editing operations and their failures, copying, destruction.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "XMLTestSupport.h"
#include "xml/XCXMLNode.h"
#include "xml/XCXMLWriter.h"

using namespace KorvelXML;
using xmltest::ErrorOf;
using xmltest::StringWriteStream;
using xmltest::WriteTree;

namespace {

XIXMLElement* AddElement(XCXMLTree& tree, XIXMLElement* parent, const char* name) {
    XCXMLKey key = tree.GetKey(name);
    return parent->AddElement(key);
}

std::string WriteElement(const XIXMLElement* element) {
    StringWriteStream out;
    element->Write(&out);
    return out.text;
}

// A provider that writes a fixed text, or fails.
class TextProvider : public XIXMLData::IXMLCData {
public:
    TextProvider(std::string text, bool section, bool ok, int* alive)
        : mText(std::move(text)), mSection(section), mOk(ok), mAlive(alive) {
        if (mAlive) ++*mAlive;
    }
    ~TextProvider() override {
        if (mAlive) --*mAlive;
    }
    bool Write(XIXMLWriteStream* stream, int, const XIXMLNode*) override {
        stream->Write(mText.data(), mText.size());
        return mOk;
    }
    bool CDataSectionRequested() const override { return mSection; }
    IXMLCData* Clone() override { return new TextProvider(mText, mSection, mOk, mAlive); }

private:
    std::string mText;
    bool mSection;
    bool mOk;
    int* mAlive;
};

}  // namespace

TEST(XMLWriter, WritesElementsWithZeroOneAndTwoAttributes) {
    XCXMLTree tree;
    XIXMLElement* root = tree.GetRoot();
    XIXMLElement* none = AddElement(tree, root, "none");
    XIXMLElement* one = AddElement(tree, none, "one");
    one->AddAttribute(tree.GetKey("a"), "1");
    XIXMLElement* two = AddElement(tree, none, "two");
    two->AddAttribute(tree.GetKey("a"), "1");
    two->AddAttribute(tree.GetKey("b"), "2");
    AddElement(tree, none, "empty");

    EXPECT_EQ(WriteTree(tree),
              "<none>\n"
              "\t<one a=\"1\"/>\n"
              "\t<two\n"
              "\t\t a=\"1\"\n"
              "\t\t b=\"2\"/>\n"
              "\t<empty/>\n"
              "</none>\n");
    EXPECT_EQ(WriteElement(one), "<one a=\"1\"/>");
    EXPECT_EQ(WriteElement(two), "<two\n\t a=\"1\"\n\t b=\"2\"/>");
}

TEST(XMLWriter, KeepsTextOnTheLineOfItsElement) {
    XCXMLTree tree;
    XIXMLElement* root = AddElement(tree, tree.GetRoot(), "r");
    AddElement(tree, root, "t")->AddData("text");
    XIXMLElement* mixed = AddElement(tree, root, "m");
    mixed->AddData("x");
    AddElement(tree, mixed, "c");
    EXPECT_EQ(WriteTree(tree), "<r>\n\t<t>text</t>\n\t<m>x<c/>\n\t</m>\n</r>\n");
}

TEST(XMLWriter, EscapesTextAndValuesButNotCommentsOrInstructions) {
    XCXMLTree tree;
    XIXMLElement* e = AddElement(tree, tree.GetRoot(), "e");
    e->AddAttribute(tree.GetKey("q"), "\"'<&>");
    e->AddComment("a < b & c");
    e->AddPI("p", "x < y");
    XIXMLElement* t = AddElement(tree, e, "t");
    t->AddData("<&>\"'");
    EXPECT_EQ(WriteTree(tree),
              "<e q=\"&quot;'&lt;&amp;&gt;\">\n"
              "\t<!--a < b & c-->\n"
              "\t<?p x < y?>\n"
              "\t<t>&lt;&amp;&gt;\"'</t>\n"
              "</e>\n");
}

TEST(XMLWriter, QuotesWithEitherQuoteAndRefusesOthers) {
    StringWriteStream out;
    XCXMLWriter writer(&out);
    writer.WriteQuoted('\'', "a'b\"c");
    EXPECT_EQ(out.text, "'a&apos;b\"c'");
    EXPECT_EQ(ErrorOf([&] { writer.WriteQuoted('x', "a"); }),
              "XCXMLWriter::WriteQuoted - Invalid quote (assertion failed)");
}

TEST(XMLWriter, FramesATreeWithoutLeadingAndWithOneTrailingLineFeed) {
    XCXMLTree tree;
    tree.GetRoot()->AddPI("xml", "version=\"1.0\"");
    AddElement(tree, tree.GetRoot(), "r");
    tree.GetRoot()->AddComment("end");
    EXPECT_EQ(WriteTree(tree), "<?xml version=\"1.0\"?>\n<r/>\n<!--end-->\n");

    XCXMLTree empty;
    EXPECT_EQ(WriteTree(empty), "\n");
}

TEST(XMLWriter, WritesEveryDocumentTypeForm) {
    struct Case {
        const char* publicId;
        const char* systemId;
        const char* local;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, nullptr, "<!DOCTYPE d>\n"},
        {"pub", "sys", nullptr, "<!DOCTYPE d PUBLIC \"pub\" \"sys\">\n"},
        {nullptr, "sys", nullptr, "<!DOCTYPE d SYSTEM \"sys\">\n"},
        {nullptr, "sys", "<!ENTITY x 'y'>", "<!DOCTYPE d SYSTEM \"sys\" [<!ENTITY x 'y'>]>\n"},
        {"pub", nullptr, nullptr, "<!DOCTYPE d PUBLIC \"pub\" \"\">\n"},
    };
    for (const Case& c : cases) {
        XCXMLTree tree;
        tree.GetRoot()->AddDocType(tree.GetKey("d"), c.publicId, c.systemId, c.local);
        EXPECT_EQ(WriteTree(tree), c.expected);
    }
}

TEST(XMLWriter, WritesProvidersInOrOutsideACDataSection) {
    int alive = 0;
    {
        XCXMLTree tree;
        XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
        AddElement(tree, r, "s")->AddData(new TextProvider("A]B", true, true, &alive));
        AddElement(tree, r, "p")->AddData(new TextProvider("plain", false, true, &alive));
        EXPECT_EQ(WriteTree(tree), "<r>\n\t<s><![CDATA[A]B]]></s>\n\t<p>plain</p>\n</r>\n");
        EXPECT_EQ(ErrorOf([&] { r->FindElement(tree.GetKey("s"))->GetData()->GetData(); }),
                  "exception");
        EXPECT_EQ(alive, 2);

        XIXMLElement* bad = AddElement(tree, r, "bad");
        bad->AddData(new TextProvider("x", true, false, &alive));
        EXPECT_EQ(ErrorOf([&] { WriteTree(tree); }), "exception");
    }
    EXPECT_EQ(alive, 0);
}

TEST(XMLWriter, RaisesWhenTheStreamTakesLessThanGiven) {
    XCXMLTree tree;
    AddElement(tree, tree.GetRoot(), "element");
    StringWriteStream out(3);
    EXPECT_EQ(ErrorOf([&] { tree.Write(&out); }), "Can't write character");
    EXPECT_EQ(out.text, "<el");
}

TEST(XMLModel, InternsNamesPerDocument) {
    XCXMLTree tree;
    XCXMLTree other;
    XCXMLKey a = tree.GetKey("name");
    XCXMLKey b = tree.GetKey("name");
    EXPECT_EQ(a, b);
    EXPECT_EQ(&tree.GetKey("name"), &tree.GetKey("name"));
    EXPECT_STREQ(a.c_str(), "name");
    EXPECT_NE(a, other.GetKey("name"));
    XIXMLElement* e = AddElement(tree, tree.GetRoot(), "e");
    XIXMLElement* child = AddElement(tree, e, "c");
    EXPECT_EQ(child->GetKey("name"), a);
    EXPECT_STREQ(tree.GetRoot()->GetName().c_str(), "");
    EXPECT_EQ(ErrorOf([&] { tree.GetKey(nullptr); }), "exception");

    e->RemoveNode(child->AsNode());
    EXPECT_EQ(ErrorOf([&] { child->GetKey("x"); }),
              "XCXMLElement::GetKey - element isn't in a tree (pointer is NULL)");
    child->Destroy();
}

TEST(XMLModel, NavigatesChildrenAndAttributes) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLComment* comment = r->AddComment("c");
    XIXMLElement* a1 = AddElement(tree, r, "a");
    XIXMLElement* b = AddElement(tree, r, "b");
    XIXMLElement* a2 = AddElement(tree, r, "a");
    XIXMLData* data = r->AddData("text");

    EXPECT_EQ(r->NbElements(), 3u);
    EXPECT_EQ(r->FindFirstElement(), a1);
    EXPECT_EQ(a1->NextElement(), b);
    EXPECT_EQ(a1->NextSameElement(), a2);
    EXPECT_EQ(a2->NextSameElement(), nullptr);
    EXPECT_EQ(r->FindElement(tree.GetKey("b")), b);
    EXPECT_EQ(r->FindElement(tree.GetKey("zz")), nullptr);
    EXPECT_EQ(r->FindElementByIndex(2), a2);
    EXPECT_EQ(r->FindElementByIndex(3), nullptr);
    EXPECT_EQ(r->GetData(), data);
    EXPECT_EQ(r->IndexOf(comment->AsNode()), 0u);
    EXPECT_EQ(data->AsNode()->Index(), 4u);
    EXPECT_EQ(tree.GetRoot()->AsNode()->Index(), kXMLNotFound);
    EXPECT_EQ(r->IndexOf(tree.GetRoot()->AsNode()), kXMLNotFound);
    EXPECT_EQ(comment->AsNode()->AsComment(), comment);
    EXPECT_EQ(comment->AsNode()->AsElement(), nullptr);

    XIXMLAttribute* x = r->AddAttribute(tree.GetKey("x"), "1");
    XIXMLAttribute* y = r->AddAttribute(tree.GetKey("y"), "2");
    XIXMLAttribute* x2 = r->AddAttribute(tree.GetKey("x"), "3");
    EXPECT_EQ(r->FindAttribute(tree.GetKey("")), x);
    EXPECT_EQ(r->FindAttribute(tree.GetKey("y")), y);
    EXPECT_EQ(r->FindAttribute(tree.GetKey("z")), nullptr);
    EXPECT_EQ(x->GetNext(), y);
    EXPECT_EQ(y->GetNext(), x2);
    EXPECT_EQ(x->GetNode(), r);
    EXPECT_TRUE(r->TestAttribute(tree.GetKey("x"), "1"));
    EXPECT_FALSE(r->TestAttribute(tree.GetKey("x"), "3"));
    EXPECT_FALSE(r->TestAttribute(tree.GetKey("z"), "1"));
}

TEST(XMLModel, AllowsOneDataNodePerElement) {
    XCXMLTree tree;
    XIXMLElement* e = AddElement(tree, tree.GetRoot(), "e");
    e->AddData("one");
    EXPECT_EQ(ErrorOf([&] { e->AddData("two"); }), "Only one data node for an element");
    int alive = 0;
    EXPECT_EQ(ErrorOf([&] { e->AddData(new TextProvider("p", true, true, &alive)); }),
              "Only one data node for an element");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(WriteElement(e), "<e>one</e>");
}

TEST(XMLModel, RefusesToRemoveWhatIsNotAChildAndKeepsBothLists) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLElement* other = AddElement(tree, tree.GetRoot(), "o");
    XIXMLElement* foreign = AddElement(tree, other, "f");
    XIXMLAttribute* foreignAttribute = other->AddAttribute(tree.GetKey("f"), "v");
    AddElement(tree, r, "a");
    r->AddAttribute(tree.GetKey("k"), "v");
    const std::string before = WriteTree(tree);

    EXPECT_EQ(ErrorOf([&] { r->RemoveNode(foreign->AsNode()); }), "exception (assertion failed)");
    EXPECT_EQ(ErrorOf([&] { r->RemoveAttribute(foreignAttribute); }),
              "XCXMLElement::RemoveAttribute previous == NULL (pointer is NULL)");
    EXPECT_EQ(ErrorOf([&] { r->AddNode(foreign->AsNode()); }), "exception (assertion failed)");
    EXPECT_EQ(WriteTree(tree), before);
}

TEST(XMLModel, RefusesToMakeAnElementItsOwnDescendant) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLElement* c = AddElement(tree, r, "c");
    tree.GetRoot()->RemoveNode(r->AsNode());
    EXPECT_EQ(ErrorOf([&] { c->AddNode(r->AsNode()); }), "exception (assertion failed)");
    r->Destroy();
}

TEST(XMLModel, MovesNodes) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLElement* a = AddElement(tree, r, "a");
    XIXMLElement* b = AddElement(tree, r, "b");
    XIXMLElement* c = AddElement(tree, r, "c");
    auto order = [&] {
        std::string names;
        for (XIXMLElement* e = r->FindFirstElement(); e; e = e->NextElement())
            names += e->GetName().c_str();
        return names;
    };
    r->MoveNode(a->AsNode(), b->AsNode());  // already directly before
    EXPECT_EQ(order(), "abc");
    r->MoveNode(c->AsNode(), a->AsNode());
    EXPECT_EQ(order(), "cab");
    r->MoveNode(c->AsNode(), nullptr);
    EXPECT_EQ(order(), "abc");
    r->MoveNode(a->AsNode(), c->AsNode());
    EXPECT_EQ(order(), "bac");
    XIXMLElement* d = AddElement(tree, r, "d");  // appending still works after moves
    EXPECT_EQ(order(), "bacd");
    r->RemoveNode(d->AsNode());
    XIXMLElement* e = AddElement(tree, r, "e");
    EXPECT_EQ(order(), "bace");

    // A `before` that is not a child leaves the moved node detached.
    EXPECT_EQ(ErrorOf([&] { r->MoveNode(b->AsNode(), d->AsNode()); }),
              "XCXMLElement::MoveNode previous == NULL (pointer is NULL)");
    EXPECT_EQ(b->AsNode()->GetParent(), nullptr);
    EXPECT_EQ(order(), "ace");
    b->Destroy();
    d->Destroy();
    EXPECT_EQ(e->AsNode()->Index(), 2u);
}

TEST(XMLModel, ReadsAndWritesFormattedValues) {
    XCXMLTree tree;
    XIXMLElement* e = AddElement(tree, tree.GetRoot(), "e");
    XIXMLAttribute* a = e->AddAttribute(tree.GetKey("v"), "inf");
    double value = 0;
    a->GetFmtValue("%lf", &value);
    EXPECT_EQ(value, 1.0);
    for (const char* special : {"nan", "-inf", "+inf"}) {
        a->SetValue(special);
        value = 0;
        a->GetFmtValue("%lf", &value);
        EXPECT_EQ(value, 1.0) << special;
    }
    a->SetFmtValue("%d-%s", 42, "x");
    EXPECT_STREQ(a->GetValue(), "42-x");
    int number = 0;
    a->GetFmtValue("%d", &number);
    EXPECT_EQ(number, 42);
    a->SetValue("abc");
    EXPECT_EQ(ErrorOf([&] { a->GetFmtValue("%d", &number); }), "exception");
    EXPECT_EQ(ErrorOf([&] { a->GetFmtValue("%d", nullptr); }), "exception");
    EXPECT_EQ(ErrorOf([&] { a->SetFmtValue("%s", std::string(2048, 'x').c_str()); }), "exception");
    EXPECT_STREQ(a->GetValue(), "abc");
    a->SetFmtValue("%s", std::string(2047, 'x').c_str());
    EXPECT_EQ(strlen(a->GetValue()), 2047u);
    EXPECT_EQ(ErrorOf([&] { a->SetValue(nullptr); }), "exception (pointer is NULL)");

    XIXMLData* data = e->AddData("2.5");
    float f = 0;
    data->GetFmtData("%f", &f);
    EXPECT_EQ(f, 2.5f);
    data->SetFmtData("%.1f", 3.5);
    EXPECT_STREQ(data->GetData(), "3.5");
    EXPECT_EQ(ErrorOf([&] { data->SetData(nullptr); }), "exception (pointer is NULL)");
}

TEST(XMLModel, RefusesNullStrings) {
    XCXMLTree tree;
    XIXMLElement* e = AddElement(tree, tree.GetRoot(), "e");
    EXPECT_EQ(ErrorOf([&] { e->AddComment(nullptr); }), "exception (pointer is NULL)");
    EXPECT_EQ(ErrorOf([&] { e->AddPI("p", nullptr); }), "exception (pointer is NULL)");
    EXPECT_EQ(ErrorOf([&] { e->AddData(static_cast<const char*>(nullptr)); }),
              "exception (pointer is NULL)");
    EXPECT_EQ(ErrorOf([&] { e->AddElement(XCXMLKey()); }), "exception (pointer is NULL)");
    EXPECT_EQ(ErrorOf([&] { e->AddAttribute(tree.GetKey("a"), nullptr); }),
              "exception (pointer is NULL)");
    EXPECT_EQ(e->GetFirstNode(), nullptr);
    EXPECT_EQ(e->GetFirstAttribute(), nullptr);
}

TEST(XMLModel, CopiesSubtreesIntoAnotherDocument) {
    int alive = 0;
    {
        XCXMLTree source;
        XIXMLElement* r = AddElement(source, source.GetRoot(), "r");
        r->AddAttribute(source.GetKey("a"), "1");
        r->AddAttribute(source.GetKey("b"), "2");
        r->AddComment("c");
        r->AddPI("p", "i");
        AddElement(source, r, "t")->AddData("text");
        AddElement(source, r, "s")->AddData(new TextProvider("P", true, true, &alive));
        source.GetRoot()->AddDocType(source.GetKey("r"), nullptr, "s.dtd", nullptr);

        XCXMLTree target;
        source.GetRoot()->AsNode()->Copy(target.GetRoot());
        EXPECT_EQ(WriteTree(target), WriteTree(source));
        EXPECT_EQ(alive, 2);
        XIXMLElement* copy = target.GetRoot()->FindFirstElement();
        EXPECT_EQ(copy->GetName(), target.GetKey("r"));
        EXPECT_EQ(copy->GetFirstAttribute()->GetName(), target.GetKey("a"));

        // Copying an element into itself copies what it held before.
        r->AsNode()->Copy(r);
        EXPECT_EQ(r->NbElements(), 3u);
        XIXMLElement* inner = r->FindElementByIndex(2);
        EXPECT_EQ(inner->NbElements(), 2u);
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 0);
}

TEST(XMLModel, DestroyingUnlinksFromTheParent) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLElement* a = AddElement(tree, r, "a");
    AddElement(tree, a, "deep")->AddData("x");
    XIXMLElement* b = AddElement(tree, r, "b");
    XIXMLAttribute* k = r->AddAttribute(tree.GetKey("k"), "1");
    XIXMLAttribute* l = r->AddAttribute(tree.GetKey("l"), "2");
    a->Destroy();
    EXPECT_EQ(r->GetFirstNode(), b->AsNode());
    k->Destroy();
    EXPECT_EQ(r->GetFirstAttribute(), l);
    r->RemoveAttribute(l);
    EXPECT_EQ(l->GetNode(), nullptr);
    l->Destroy();  // a removed attribute is destroyed quietly
    EXPECT_EQ(WriteTree(tree), "<r>\n\t<b/>\n</r>\n");
}

TEST(XMLModel, RefusesToAddANodeThatIsAlreadyLinked) {
    XCXMLTree tree;
    XIXMLElement* r = AddElement(tree, tree.GetRoot(), "r");
    XIXMLComment* c = r->AddComment("c");
    EXPECT_EQ(ErrorOf([&] { r->AddNode(c->AsNode()); }), "exception (assertion failed)");
}

TEST(XMLModel, ReportsWhatFailsWhileANodeIsDestroyed) {
    XCXMLTree tree;
    XIXMLElement* a = AddElement(tree, tree.GetRoot(), "a");
    XIXMLElement* b = AddElement(tree, tree.GetRoot(), "b");
    XIXMLComment* comment = a->AddComment("c");
    // A node claiming a parent whose list does not hold it.
    a->RemoveNode(comment->AsNode());
    comment->AsNode()->SetParent(b);
    EXPECT_EQ(ErrorOf([&] { b->RemoveNode(comment->AsNode()); }),
              "XCXMLElement::RemoveNode previous == NULL (pointer is NULL)");

    xmltest::RecordingReporter reporter;
    Korvel::XStPushReporter scope(&reporter, false);
    comment->AsNode()->Destroy();
    ASSERT_EQ(reporter.messages.size(), 1u);
    EXPECT_EQ(reporter.messages[0].second,
              "XCXMLNode::~XCXMLNode: Exception in destructor (XCXMLElement::RemoveNode previous "
              "== NULL (pointer is NULL))");
    EXPECT_EQ(WriteTree(tree), "<a/>\n<b/>\n");
}

// Nodes live in their document's pool: a node moved out of a document, kept
// detached, or copied, must stay whole after that document is destroyed (run
// under AddressSanitizer, which also sees a pool that is never freed).
TEST(XMLModel, NodesMovedOrCopiedOutOfADocumentOutliveIt) {
    int alive = 0;
    XCXMLTree target;
    XIXMLElement* top = AddElement(target, target.GetRoot(), "top");
    XIXMLElement* detached = nullptr;
    {
        auto source = std::make_unique<XCXMLTree>();
        XIXMLElement* r = AddElement(*source, source->GetRoot(), "r");
        XIXMLElement* moved = AddElement(*source, r, "moved");
        moved->AddAttribute(source->GetKey("id"), "7");
        AddElement(*source, moved, "inner")->AddData("inner text");
        moved->AddComment("note");
        XIXMLElement* copied = AddElement(*source, r, "copied");
        copied->AddAttribute(source->GetKey("k"), "v");
        copied->AddData(new TextProvider("P", true, true, &alive));
        detached = AddElement(*source, r, "detached");
        detached->AddData("kept");

        r->RemoveNode(moved->AsNode());
        top->AddNode(moved->AsNode());
        copied->AsNode()->Copy(top);
        r->RemoveNode(detached->AsNode());
        source.reset();  // the source document goes first
    }
    EXPECT_EQ(alive, 1);  // the copy's provider; the source's went with it

    // The moved element still reads, changes and grows.
    XIXMLElement* moved = top->FindFirstElement();
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->GetName().c_str(), "moved");
    moved->GetFirstAttribute()->SetValue("8");
    moved->AddElement(target.GetKey("added"))->AddAttribute(target.GetKey("x"), "y");
    moved->FindFirstElement()->GetData()->SetData("changed");
    EXPECT_STREQ(detached->GetName().c_str(), "detached");
    EXPECT_STREQ(detached->GetData()->GetData(), "kept");
    detached->GetData()->SetData("still kept");
    top->AddNode(detached->AsNode());
    EXPECT_EQ(WriteTree(target),
              "<top>\n"
              "\t<moved id=\"8\">\n"
              "\t\t<inner>changed</inner>\n"
              "\t\t<!--note-->\n"
              "\t\t<added x=\"y\"/>\n"
              "\t</moved>\n"
              "\t<copied k=\"v\"><![CDATA[P]]></copied>\n"
              "\t<detached>still kept</detached>\n"
              "</top>\n");

    // Destroyed one by one, each node lets go of the pool it came from.
    moved->Destroy();
    detached->Destroy();
    EXPECT_EQ(WriteTree(target), "<top>\n\t<copied k=\"v\"><![CDATA[P]]></copied>\n</top>\n");
}

// A document destroyed whole lets go of what its nodes hold: nodes moved in
// from another document go back to that document's pool (which keeps
// serving it), and values and texts changed after parsing leave with them.
TEST(XMLModel, DestroyingADocumentReleasesNodesMovedIntoIt) {
    auto source = std::make_unique<XCXMLTree>();
    XIXMLElement* r = AddElement(*source, source->GetRoot(), "r");
    {
        XCXMLTree target;
        XIXMLElement* top = AddElement(target, target.GetRoot(), "top");
        for (int i = 0; i < 3; ++i) {
            XIXMLElement* moved = AddElement(*source, r, "moved");
            moved->AddAttribute(source->GetKey("id"), "1")->SetValue("changed value");
            moved->AddData("text")->SetData("changed text");
            AddElement(*source, moved, "inner")->AddComment("note");
            r->RemoveNode(moved->AsNode());
            top->AddNode(moved->AsNode());
        }
        XIXMLElement* own = AddElement(target, top, "own");
        own->AddAttribute(target.GetKey("k"), "v")->SetValue("w");
        own->AddData("d")->SetData("e");
        EXPECT_EQ(top->NbElements(), 4u);
    }
    // The source's pool took its blocks back and serves the source on.
    for (int i = 0; i < 3; ++i)
        AddElement(*source, r, "again")->AddData("fresh");
    EXPECT_EQ(WriteTree(*source),
              "<r>\n\t<again>fresh</again>\n\t<again>fresh</again>\n\t<again>fresh</again>\n"
              "</r>\n");
}

// A copy made into another document is its own: destroying the source, and
// then the nodes of the copy one by one, leaves the target whole.
TEST(XMLModel, CopiedDocumentOutlivesItsSource) {
    auto source = std::make_unique<XCXMLTree>();
    XIXMLElement* r = AddElement(*source, source->GetRoot(), "r");
    for (int i = 0; i < 1000; ++i) {
        XIXMLElement* e = AddElement(*source, r, "e");
        e->AddAttribute(source->GetKey("n"), std::to_string(i).c_str());
        e->AddData(std::string(static_cast<size_t>(i % 300), 'x').c_str());
    }
    const std::string expected = WriteTree(*source);
    XCXMLTree target;
    source->GetRoot()->AsNode()->Copy(target.GetRoot());
    source.reset();
    EXPECT_EQ(WriteTree(target), expected);
    XIXMLElement* copy = target.GetRoot()->FindFirstElement();
    EXPECT_EQ(copy->FindElementByIndex(999)->GetFirstAttribute()->GetName(), target.GetKey("n"));
    while (XIXMLElement* e = copy->FindFirstElement())
        e->Destroy();
    EXPECT_EQ(WriteTree(target), "<r/>\n");
}

// A large document (past the size where its pool maps its chunks) behaves as
// a small one: nodes moved and copied out of it, detached ones among them,
// stay whole after it is destroyed, and change and grow.
TEST(XMLModel, NodesOfALargeDocumentOutliveIt) {
    XCXMLTree target;
    XIXMLElement* top = AddElement(target, target.GetRoot(), "top");
    XIXMLElement* detached = nullptr;
    {
        auto source = std::make_unique<XCXMLTree>();
        XIXMLElement* r = AddElement(*source, source->GetRoot(), "r");
        const XCXMLKey id = source->GetKey("id");
        for (int i = 0; i < 40000; ++i) {
            XIXMLElement* e = AddElement(*source, r, "e");
            e->AddAttribute(id, std::to_string(i).c_str());
            e->AddData(std::string(static_cast<size_t>(20 + i % 50), 'x').c_str());
        }
        // The last nodes come from the chunks made last.
        XIXMLElement* last = r->FindElementByIndex(39999);
        XIXMLElement* moved = r->FindElementByIndex(39998);
        detached = r->FindElementByIndex(39997);
        r->RemoveNode(moved->AsNode());
        top->AddNode(moved->AsNode());
        last->AsNode()->Copy(top);
        r->RemoveNode(detached->AsNode());
        source.reset();
    }
    const std::string x68(68, 'x');
    const std::string x69(69, 'x');
    XIXMLElement* moved = top->FindFirstElement();
    EXPECT_STREQ(moved->GetFirstAttribute()->GetValue(), "39998");
    EXPECT_EQ(moved->GetData()->GetData(), x68);
    moved->AddElement(target.GetKey("added"))->AddData("new");
    EXPECT_STREQ(detached->GetFirstAttribute()->GetValue(), "39997");
    detached->GetFirstAttribute()->SetValue("kept");
    top->AddNode(detached->AsNode());
    EXPECT_EQ(WriteTree(target),
              "<top>\n\t<e id=\"39998\">" + x68 + "<added>new</added>\n\t</e>\n\t<e id=\"39999\">" +
                  x69 + "</e>\n\t<e id=\"kept\">" + std::string(67, 'x') + "</e>\n</top>\n");
}
