// The parser: callbacks in document order, entities and references, CDATA
// sections, skipping, every error text, and the end of input everywhere.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "XMLTestSupport.h"
#include "xml/CXMLMemoryStream.h"
#include "xml/CXMLParser.h"
#include "xml/CXMLTreeReader.h"

using namespace KorvelXML;
using xmltest::ErrorOf;
using xmltest::Reformat;

namespace {

// Writes every callback into `log` as name(arguments).
class Recorder : public CXMLParser {
public:
    void Comment(const char* text) override { log += "comment(" + std::string(text) + ")"; }
    bool ProcessingInstruction(const char* target, const char* data) override {
        log += "pi(" + std::string(target) + "," + data + ")";
        return piResult;
    }
    void DocType(const char* name, const char* publicId, const char* systemId,
                 const char* local) override {
        log += "doctype(" + std::string(name) + "," + (publicId ? publicId : "null") + "," +
               (systemId ? systemId : "null") + "," + (local ? local : "null") + ")";
    }
    const void* OpenNode(const char* name) override {
        log += "open(" + std::string(name) + ")";
        if (skip == name) return nullptr;
        names.push_back(name);
        return reinterpret_cast<const void*>(names.size());
    }
    void Attribute(const char* name, const char* value) override {
        log += "attr(" + std::string(name) + "=" + value + ")";
    }
    void Data(const char* text) override { log += "data(" + std::string(text) + ")"; }
    void CloseNode(const void* token) override {
        log += "close(" + names.at(reinterpret_cast<uintptr_t>(token) - 1) + ")";
    }
    bool EvalEntity(char* name, int size) override {
        auto it = entities.find(name);
        if (it == entities.end()) return false;
        snprintf(name, static_cast<size_t>(size), "%s", it->second.c_str());
        return true;
    }

    std::string Parse(const std::string& text) {
        log.clear();
        CXMLMemoryReadStream in(text);
        CXMLParser::Parse(&in);
        return log;
    }
    std::string FastParse(const std::string& text) {
        log.clear();
        CXMLMemoryReadStream in(text);
        CXMLParser::FastParse(&in);
        return log;
    }

    std::string log;
    std::string skip;
    bool piResult = true;
    std::map<std::string, std::string> entities;
    std::vector<std::string> names;
};

std::string ParseError(const std::string& text) {
    Recorder recorder;
    return ErrorOf([&] { recorder.Parse(text); });
}

std::string FastParseError(const std::string& text) {
    Recorder recorder;
    return ErrorOf([&] { recorder.FastParse(text); });
}

std::string TreeError(const std::string& text) {
    return ErrorOf([&] { Reformat(text); });
}

}  // namespace

TEST(XMLParser, ReportsCallbacksInDocumentOrder) {
    Recorder r;
    EXPECT_EQ(r.Parse("\n <?xml version=\"1.0\"?><!-- c -->\n"
                      "<!DOCTYPE doc SYSTEM \"doc.dtd\">\n"
                      "<doc a = 'x' b=\"y\">\n"
                      "  <e/><f>text</f><!--in--><![CDATA[<raw>]]>\n"
                      "</doc><!--after--><?end?>"),
              "pi(xml,version=\"1.0\")comment( c )doctype(doc,null,doc.dtd,)"
              "open(doc)attr(a=x)attr(b=y)open(e)close(e)open(f)data(text)close(f)"
              "comment(in)data(<raw>)close(doc)comment(after)pi(end,)");
}

TEST(XMLParser, DecodesEntitiesAndCharacterReferences) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"&lt;b&gt;", "<b>"},
        {"a&amp;b&apos;&quot;", "a&b'\""},
        {"&#65;&#x41;", "AA"},
        {"&#233;", "\xC3\xA9"},
        {"&#x7ff;&#x800;", "\xDF\xBF\xE0\xA0\x80"},
        {"&#x10FFFF;", "Bad unicode value"},
        {"&#x10ffff;", "\xF4\x8F\xBF\xBF"},
        {"&#x200000;&#x7fffffff;", "\xF8\x88\x80\x80\x80\xFD\xBF\xBF\xBF\xBF\xBF"},
        {"a&#0;b&#x;c", "abc"},
        {"&#x4A;", "Bad unicode value"},
        {"&#1a;", "Bad unicode value"},
        {"&#x80000000;", "Unicode value too big"},
        {"&nbsp;", "Unrecognized entity"},
        {"&custom;", "[replaced]"},
    };
    for (const Case& c : cases) {
        Recorder r;
        r.entities["custom"] = "[replaced]";
        std::string result = ErrorOf([&] { r.Parse(std::string("<a>") + c.text + "</a>"); });
        if (result == "no exception") result = r.log.substr(12, r.log.size() - 12 - 9);
        EXPECT_EQ(result, c.expected) << c.text;
    }
    Recorder r;
    EXPECT_EQ(r.Parse("<a v='&lt;&#x41;&gt;'/>"), "open(a)attr(v=<A>)close(a)");
}

TEST(XMLParser, LimitsEntityNamesTo255Bytes) {
    EXPECT_EQ(ParseError("<a>&" + std::string(255, 'e') + ";</a>"), "Unrecognized entity");
    EXPECT_EQ(ParseError("<a>&" + std::string(256, 'e') + ";</a>"), "Entity too big");
    EXPECT_EQ(ParseError("<a>&amp"), "End of Data unexpected");
}

TEST(XMLParser, SkipsWhitespaceBeforeTextButKeepsItAfter) {
    Recorder r;
    EXPECT_EQ(r.Parse("<a>  x  </a>"), "open(a)data(x  )close(a)");
    EXPECT_EQ(r.Parse("<a> \n\t </a>"), "open(a)close(a)");
}

TEST(XMLParser, EndsACDataSectionAtTheFirstBracketsAndGreaterThan) {
    Recorder r;
    EXPECT_EQ(r.Parse("<a><![CDATA[x]]]></a>"), "open(a)data(x])close(a)");
    EXPECT_EQ(r.Parse("<a><![CDATA[]]></a>"), "open(a)data()close(a)");
    EXPECT_EQ(r.Parse("<a><![CDATA[a]b]]c]]]]>]]></a>"), "open(a)data(a]b]]c]])data(]]>)close(a)");
    EXPECT_EQ(r.Parse("<a><[CDATA[y]]></a>"), "open(a)data(y)close(a)");
}

TEST(XMLParser, DoesNotCompareEndTagNames) {
    Recorder r;
    EXPECT_EQ(r.Parse("<a></b>"), "open(a)close(a)");
}

TEST(XMLParser, IgnoresTextAfterTheRootUnlessFast) {
    Recorder r;
    EXPECT_EQ(r.Parse("<a/> trailing <b/>"), "open(a)close(a)");
    EXPECT_EQ(r.FastParse("<a/> \n<!--c--> "), "open(a)close(a)comment(c)");
    EXPECT_EQ(FastParseError("<a/> trailing"),
              "Only comments and processing instructions accepted here");
}

TEST(XMLParser, AcceptsAPrefixOfDOCTYPEAndNeedsAnIdentifierOrLocalPart) {
    Recorder r;
    EXPECT_EQ(r.Parse("<!DOC d SYSTEM 'd.dtd'><d/>"), "doctype(d,null,d.dtd,)open(d)close(d)");
    EXPECT_EQ(r.Parse("<!DOCTYPE d PUBLIC \"-//p\" 's'><d/>"), "doctype(d,-//p,s,)open(d)close(d)");
    EXPECT_EQ(r.Parse("<!DOCTYPE d [<!ENTITY e 'x'>] ><d/>"),
              "doctype(d,null,null,<!ENTITY e 'x'>)open(d)close(d)");
    EXPECT_EQ(ParseError("<!DOCTYPE d><d/>"), "Must be a name here");
}

TEST(XMLParser, KeepsDashesThatDoNotCloseAComment) {
    Recorder r;
    EXPECT_EQ(r.Parse("<!--a--b--><!--c---><x/><!---->"),
              "comment(a--b)comment(c-)open(x)close(x)comment()");
}

TEST(XMLParser, StopsWhenAnInstructionCallbackSaysSo) {
    Recorder r;
    r.piResult = false;
    EXPECT_EQ(r.Parse("<?stop?>this is not XML"), "pi(stop,)");
    EXPECT_EQ(r.Parse("<a/><?stop?>< junk"), "open(a)close(a)pi(stop,)");
    EXPECT_EQ(r.Parse("<?p a?b ? c?><a/>"), "pi(p,a?b ? c)");
}

TEST(XMLParser, SkipsElementsWithoutToken) {
    Recorder r;
    r.skip = "s";
    EXPECT_EQ(r.FastParse("<r><s a='1'><x>t</x><s/>text</s><k/></r>"),
              "open(r)open(s)open(k)close(k)close(r)");
    EXPECT_EQ(r.FastParse("<r><s/><k/></r>"), "open(r)open(s)open(k)close(k)close(r)");
    // Nested elements of the same name end the skip at the first match.
    EXPECT_EQ(r.FastParse("<r><s><s>in</s><k/></r>"), "open(r)open(s)open(k)close(k)close(r)");
    r.skip = "skip";
    EXPECT_EQ(ErrorOf([&] { r.FastParse("<r><skip>a / b</skip></r>"); }), "Must be a name here");
}

TEST(XMLParser, ReportsEveryErrorText) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"x<a/>", "XML file must begin with <"},
        {"", "XML file must begin with <"},
        {"<?xml version=\"1.0\"?>", "XML root must begin with '<'"},
        {"<!--c--> x <a/>", "XML root must begin with '<'"},
        {"<a/><b/>", "Only comments and processing instructions accepted here"},
        {"<a/><!DOCTYPE a>", "Only comments and processing instructions accepted here"},
        {"<!ELEMENT a><a/>", "Only !DOCTYPE is recognized."},
        {"<!DOCTYPEX a SYSTEM 's'><a/>", "Only !DOCTYPE is recognized."},
        {"<!DOCTYPE a OTHER 's'><a/>", "Only PUBLIC and SYSTEM can be specified here"},
        {"<!DOCTYPE a SYSTEM 's' x><a/>", "Declaration must end with '>'."},
        {"<!DOCTYPE a SYSTEM s><a/>", "Literal must start with ' or \"."},
        {"<!-x--><a/>", "Comment must begin with '<!--'"},
        {"<a><!-- never closed -- ></a>", "Missing comment closing '-->'"},
        {"<a><![CDATX[x]]></a>", "Must be CDATA here"},
        {"<a><[CDAT", "Must be CDATA here"},
        {"<a><![CDATA[x]]", "Error while reading <[CDATA[...]]>"},
        {"<a><![CDATA[x]]]", "Error while reading <[CDATA[...]]>"},
        {"<a><?pi x?></a>", "Must be a name here"},
        {"< a/>", "Must be a name here"},
        {"<a x/>", "Attribute name must be followed by '='."},
        {"<a x=1/>", "Attribute value must begin with ''' or '\"'."},
        {"<a/ >", "Bad empty node closing."},
        {"<a></a x>", "exception"},
        {"<a>text", "exception"},
        {"<a>", "exception"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text), c.error) << c.text;
}

TEST(XMLParser, EndsWithAnErrorWhenInputStopsInsideAConstruct) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<a", "End of Data unexpected in a name"},
        {"<a ", "End of Data unexpected in a name"},
        {"<a></a", "End of Data unexpected in a name"},
        {"<a x", "End of Data unexpected in a name"},
        {"<a x='1", "End of Data unexpected in an attribute value"},
        {"<!DOCTYPE a SYSTEM 'x", "End of Data unexpected in a literal"},
        {"<!DOCTYPE a [ local", "End of Data unexpected in a declaration"},
        {"<?pi data", "End of Data unexpected in a processing instruction"},
        {"<?pi data?", "End of Data unexpected in a processing instruction"},
        {"<a/><?pi", "End of Data unexpected in a name"},
        {"<!--", "Missing comment closing '-->'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseError(c.text), c.error) << c.text;
        EXPECT_EQ(TreeError(c.text), c.error) << c.text;
    }
    Recorder r;
    r.skip = "s";
    EXPECT_EQ(ErrorOf([&] { r.FastParse("<r><s><x>text"); }),
              "End of Data unexpected in a skipped element");
    EXPECT_EQ(ErrorOf([&] { r.FastParse("<r><s>text</"); }),
              "End of Data unexpected in a skipped element");
}

TEST(XMLParser, RefusesAParseWhileOneRuns) {
    class Reentrant : public Recorder {
    public:
        const void* OpenNode(const char* name) override {
            CXMLMemoryReadStream in("<b/>");
            CXMLParser::Parse(&in);
            return Recorder::OpenNode(name);
        }
    } parser;
    EXPECT_EQ(ErrorOf([&] { parser.Parse("<a/>"); }), "exception");
    // The parser is ready again afterwards.
    Recorder& base = parser;
    EXPECT_EQ(ErrorOf([&] { base.Recorder::Parse("<a/>"); }), "exception");
    Recorder plain;
    EXPECT_EQ(plain.Parse("<a/>"), "open(a)close(a)");
    EXPECT_EQ(ErrorOf([&] { plain.CXMLParser::Parse(nullptr); }), "exception");
    EXPECT_EQ(plain.Parse("<b/>"), "open(b)close(b)");
}

TEST(XMLParser, RefusesNestingDeeperThanItsLimit) {
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += "<e>";
        for (int i = 0; i < depth; ++i)
            text += "</e>";
        return text;
    };
    EXPECT_NO_THROW(Reformat(nested(CXMLParser::kMaxDepth)));
    EXPECT_EQ(TreeError(nested(CXMLParser::kMaxDepth + 1)),
              "Elements nested deeper than 2048 levels");
    std::string opens;
    for (int i = 0; i < 200000; ++i)
        opens += "<e>";
    EXPECT_EQ(ParseError(opens), "Elements nested deeper than 2048 levels");
}

TEST(XMLParser, StepsBackOneByte) {
    class Stepper : public Recorder {
    public:
        void Attribute(const char* name, const char* value) override {
            Recorder::Attribute(name, value);
            UnRead();  // the closing quote is read again, as an attribute name
        }
    } parser;
    EXPECT_EQ(ErrorOf([&] { parser.Parse("<a x='1'/>"); }),
              "Attribute name must be followed by '='.");
}

TEST(XMLTreeReader, BuildsATreeAndWritesItBack) {
    EXPECT_EQ(Reformat("<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\">"
                       "<r a=\"1\" b='&apos;'><!--c--><t>x &amp; y</t><e/><![CDATA[<z>]]></r>"),
              "<?xml version=\"1.0\"?>\n<!DOCTYPE r SYSTEM \"r.dtd\" []>\n<r\n\t a=\"1\"\n\t "
              "b=\"'\">\n\t<!--c-->\n\t<t>x &amp; y</t>\n\t<e/>&lt;z&gt;</r>\n");
}

TEST(XMLTreeReader, RefusesTwoTextRunsInOneElement) {
    EXPECT_EQ(TreeError("<a>x<b/>y</a>"), "Only one data node for an element");
    EXPECT_EQ(TreeError("<a>x<![CDATA[y]]></a>"), "Only one data node for an element");
}

// Names, values and texts are handed to the callbacks from the parser's own
// block; a callback that raises leaves the reader whole for the next
// document, and strings with a NUL byte in them end at it.
TEST(XMLTreeReader, ReadsOnAfterAFailureInACallback) {
    CXMLTreeReader reader;
    CXMLMemoryReadStream bad("<a k='v'>x<b/>y</a>");
    EXPECT_EQ(ErrorOf([&] { (void)reader.ReadTree(&bad); }), "Only one data node for an element");
    const std::string withNul("<r n='a\0b'><a\0b>t\0u</a\0b><a/></r>", 33);
    CXMLMemoryReadStream next(withNul);
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(&next));
    EXPECT_EQ(xmltest::WriteTree(*tree), "<r n=\"a\">\n\t<a>t</a>\n\t<a/>\n</r>\n");
}

TEST(XMLTreeReader, RefusesADocumentTypeInsideAnElement) {
    EXPECT_EQ(TreeError("<a><!DOCTYPE a SYSTEM 's'></a>"), "exception (assertion failed)");
}

TEST(XMLTreeReader, HandsCDataSectionsToItsReader) {
    class Collect : public IXMLCDataReader {
    public:
        bool ReadCData(XIXMLElement* element, XIXMLReadStream* section) override {
            char buffer[3];
            size_t got = section->Read(buffer, sizeof buffer);  // the rest is drained
            element->AddComment(std::string(buffer, got).c_str());
            return answer;
        }
        bool answer = true;
    } collect;
    CXMLTreeReader reader(&collect);
    CXMLMemoryReadStream in("<a><![CDATA[abcdef]]><b/></a>");
    std::unique_ptr<XCXMLTree> tree(reader.ReadTree(&in));
    EXPECT_EQ(xmltest::WriteTree(*tree), "<a>\n\t<!--abc-->\n\t<b/>\n</a>\n");

    collect.answer = false;
    CXMLMemoryReadStream again("<a><![CDATA[abcdef]]></a>");
    EXPECT_EQ(ErrorOf([&] { (void)reader.ReadTree(&again); }), "exception (assertion failed)");
    // The reader is usable after a failure.
    CXMLMemoryReadStream last("<z/>");
    std::unique_ptr<XCXMLTree> fine(reader.ReadTree(&last));
    EXPECT_EQ(xmltest::WriteTree(*fine), "<z/>\n");
}

TEST(XMLTreeReader, ReadsAcrossBlockBoundaries) {
    // Names, values, texts, references and indentation straddle the
    // 1024-byte blocks.
    std::string text = "<root>";
    std::string expected = "<root>";
    for (int i = 0; i < 600; ++i) {
        std::string name = "element" + std::to_string(i);
        std::string value = std::string(static_cast<size_t>(i % 37), 'v');
        text += "\n" + std::string(static_cast<size_t>(i % 23), i % 2 ? ' ' : '\t');
        text += "<" + name + " attribute=\"" + value + "&amp;\">t" + std::to_string(i) +
                "&#233;&lt;</" + name + ">";
        expected += "\n\t<" + name + " attribute=\"" + value + "&amp;\">t" + std::to_string(i) +
                    "\xC3\xA9&lt;</" + name + ">";
    }
    text += "</root>";
    expected += "\n</root>\n";
    EXPECT_EQ(Reformat(text), expected);
}

// Every form of attribute, text and end tag reads the same wherever the
// 1024-byte block ends: inside a name, at '=', at a quote, inside a
// reference, at the closing quote, '<' or '>'.
TEST(XMLTreeReader, ReadsAttributesTextsAndEndTagsAtEveryBlockOffset) {
    const struct {
        const char* element;
        const char* written;  // or, starting with '!', the error
    } cases[] = {
        {"<e name=\"plain\"></e>", "<e name=\"plain\"/>"},
        {"<e name='single \"q\"'></e >", "<e name=\"single &quot;q&quot;\"/>"},
        {"<e name = \"spaced\" ></e>", "<e name=\"spaced\"/>"},
        {"<e name=\"&lt;&gt;&amp;&apos;&quot;\"></e>", "<e name=\"&lt;&gt;&amp;'&quot;\"/>"},
        {"<e name=\"&#65;&#x42;&#;\"></e\n>", "<e name=\"AB\"/>"},
        {"<e name=\"\"></e>", "<e name=\"\"/>"},
        {"<e>t&#233;&lt;x &#x41;</e>", "<e>t\xC3\xA9&lt;x A</e>"},
        {"<e>&amp;&#x7fffffff;</e>", "<e>&amp;\xFD\xBF\xBF\xBF\xBF\xBF</e>"},
        {"<e name=\"a&amp\"></e>", "!End of Data unexpected"},
        {"<e>&#x4A;</e>", "!Bad unicode value"},
        {"<e name='&#12a;'/>", "!Bad unicode value"},
        {"<e>&#4294967295;</e>", "!Unicode value too big"},
    };
    for (const auto& c : cases) {
        for (int offset = 1000; offset < 1030; ++offset) {
            // The root tag and padding put the case's bytes across the block end.
            const std::string text =
                "<r>" + std::string(static_cast<size_t>(offset), ' ') + c.element + "</r>";
            if (c.written[0] == '!') {
                EXPECT_EQ(ErrorOf([&] { Reformat(text); }), c.written + 1)
                    << c.element << " at " << offset;
            } else {
                EXPECT_EQ(Reformat(text), std::string("<r>\n\t") + c.written + "\n</r>\n")
                    << c.element << " at " << offset;
            }
        }
    }
}

TEST(XMLParser, SurvivesDamagedInput) {
    const std::string seed =
        "<?xml version=\"1.0\"?><!DOCTYPE r PUBLIC \"p\" 's' [x]><!--c-->"
        "<r a='1' b=\"&lt;&#x41;\"><e/><t>text &amp; more&#233;</t><![CDATA[d]]]]>"
        "<s x='y'><s/>z</s><?p i?></r><!--e-->";
    std::mt19937 random(1234);
    const char alphabet[] = "<>/!?[]-=&#;x'\" \nCDATA";
    for (int round = 0; round < 20000; ++round) {
        std::string text = seed;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < edits && !text.empty(); ++i) {
            size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = alphabet[random() % (sizeof alphabet - 1)];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 8);
                    break;
                case 2:
                    text.insert(at, 1, static_cast<char>(random() % 256));
                    break;
                default:
                    text.resize(at);
                    break;
            }
        }
        (void)ErrorOf([&] { Reformat(text); });
        Recorder r;
        r.skip = "s";
        (void)ErrorOf([&] { r.FastParse(text); });
    }
}
