#include "resources/XMLParser.h"

#include "ResourcesTestFolder.h"

namespace {

using Lumo::XMLItem;
using Lumo::XMLItemKind;
using Lumo::XMLParser;

// Every item of a document as one line each: kind letter, section, value, attributes
// in document order; the error (with its line) ends the list.
std::vector<std::string> Items(const std::string& path)
{
    std::vector<std::string> lines;
    XMLParser parser;
    if (!parser.OpenDocument(path)) {
        lines.push_back("open failed: " + parser.ErrorMessage());
        return lines;
    }
    XMLItem item;
    while (parser.ReadNextItem(item)) {
        static const char kKinds[] = "-SETIC";
        std::string line(1, kKinds[static_cast<int>(item.kind)]);
        line += " [" + item.section + "] " + item.value;
        for (const auto* attribute : item.attributeOrder) {
            line += " " + attribute->first + "=" + attribute->second;
        }
        if (item.kind == XMLItemKind::Instruction) {
            line += " |" + item.instructionText + "|";
        }
        lines.push_back(line);
    }
    if (parser.Failed()) {
        lines.push_back("error " + std::to_string(parser.LineNumber()) + ": " + parser.ErrorMessage());
    }
    return lines;
}

using Lines = std::vector<std::string>;

class XMLParserTest : public ResourcesTestFolder {
protected:
    Lines Parse(const std::string& text)
    {
        WriteFile("doc.xml", text);
        return Items("doc.xml");
    }
    Lines ParseBytes(const std::vector<uint8_t>& bytes)
    {
        WriteFile("doc.xml", bytes);
        return Items("doc.xml");
    }
};

TEST_F(XMLParserTest, ReadsTagsTextAndInstructions)
{
    EXPECT_EQ(
        Parse("<?xml version=\"1.0\"?>\n<Root a=\"1\" b = \"two words\">\n  some   text\n here <Child/><x/ ></Root>"),
        (Lines{"I [] xml | version=\"1.0\"|", "S [] Root a=1 b=two words", "T [Root] some text here", "S [Root] Child",
               "E [Root/Child] Child", "S [Root] x", "E [Root/x] x", "E [Root] Root"}));
}

TEST_F(XMLParserTest, AttributeQuirks)
{
    // A last value ending in a slash makes the tag self-closing; the value loses it and
    // is listed once more; text after a value without whitespace extends it.
    EXPECT_EQ(
        Parse("<a x=\"x/\"><b p=\"1\"q=2 flag c=\"3\"/></a>"),
        (Lines{"S [] a x=x x=x", "E [a] a", "S [] b p=1q=2 flag= c=3 c=3", "E [b] b", "error 1: Unexpected End"}));
    EXPECT_EQ(Parse("<a p=\"1\"q=2 flag c=\"a=b\"></a>"), (Lines{"S [] a p=1q=2 flag= c=a=b", "E [a] a"}));
    EXPECT_EQ(Parse("<a t=\"&lt;&amp;&gt;&quot;&apos;&nbsp;&cr;&foo;&amp\"></a>"),
              (Lines{"S [] a t=<&>\"' \n&&amp", "E [a] a"}));
}

TEST_F(XMLParserTest, TextCommentsAndEntities)
{
    EXPECT_EQ(Parse("<a>  \n </a>"), (Lines{"S [] a", "E [a] a"}));
    EXPECT_EQ(Parse("<a>a &amp; b &foo; c & d</a>"), (Lines{"S [] a", "T [a] a & b & c & d", "E [a] a"}));
    EXPECT_EQ(Parse("<a><!-- skipped <b> --><c/></a>"), (Lines{"S [] a", "S [a] c", "E [a/c] c", "E [a] a"}));
    // Without whitespace after its opening a comment is a start tag.
    EXPECT_EQ(Parse("<a><!--x--></a>"),
              (Lines{"S [] a", "S [a] !--x--", "error 1: End 'a' Doesn't Match Start '!--x--'"}));
    // An odd quote swallows the following tags into the text.
    EXPECT_EQ(Parse("<a>say \"hi <b> \" there</a>"), (Lines{"S [] a", "T [a] say \"hi <b> \" there", "E [a] a"}));
}

TEST_F(XMLParserTest, ErrorsCarryTheirTextAndLine)
{
    struct Case {
        const char* document;
        const char* lastLine;
    } cases[] = {
        {"<a>1 > 2</a>", "error 1: Unexpected '>'"},
        {"<a>\n</b>", "error 2: End 'b' Doesn't Match Start 'a'"},
        {"</a>", "error 1: Unexpected End"},
        {"<a>\n\ntext", "error 3: Unexpected End of File"},
        {"<a <b>", "error 1: Unexpected '<'"},
        {"<a>\x01</a>", "error 1: Illegal Character"},
        {">", "error 1: Unexpected '>'"},
    };
    for (const Case& c : cases) {
        Lines lines = Parse(c.document);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back(), c.lastLine) << c.document;
    }
    EXPECT_EQ(Items("missing.xml"), (Lines{"open failed: Unable to open file missing.xml"}));
    XMLParser parser;
    EXPECT_FALSE(parser.OpenDocument("missing.xml"));
    EXPECT_EQ(parser.LineNumber(), 0);
}

TEST_F(XMLParserTest, ByteOrderMarksChooseTheReader)
{
    // UTF-8 with its mark: the mark appears nowhere; é (C3 A9) is one character.
    EXPECT_EQ(ParseBytes({0xEF, 0xBB, 0xBF, '<', 'a', '>', 0xC3, 0xA9, '<', '/', 'a', '>'}),
              (Lines{"S [] a", "T [a] \xe9", "E [a] a"}));
    // Without a mark every byte is a character.
    EXPECT_EQ(ParseBytes({'<', 'a', '>', 0xC3, 0xA9, '<', '/', 'a', '>'}),
              (Lines{"S [] a", "T [a] \xc3\xa9", "E [a] a"}));
    auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::vector<uint8_t> bytes = bigEndian ? std::vector<uint8_t>{0xFE, 0xFF} : std::vector<uint8_t>{0xFF, 0xFE};
        for (char16_t c : text) {
            uint8_t low = static_cast<uint8_t>(c), high = static_cast<uint8_t>(c >> 8);
            bytes.push_back(bigEndian ? high : low);
            bytes.push_back(bigEndian ? low : high);
        }
        return bytes;
    };
    // Text keeps the low byte of each character (U+0141 -> 'A'), and a character whose
    // low byte is whitespace (U+0D0D) separates like whitespace.
    Lines expected{"S [] a b=\xe9", "T [a] xA y", "E [a] a"};
    EXPECT_EQ(ParseBytes(utf16(u"<a b=\"\u00e9\">x\u0141\u0d0dy</a>", false)), expected);
    EXPECT_EQ(ParseBytes(utf16(u"<a b=\"\u00e9\">x\u0141\u0d0dy</a>", true)), expected);
    // A character above 255 in an attribute empties it.
    EXPECT_EQ(ParseBytes(utf16(u"<a b=\"\u0101\" />", false)), (Lines{"S [] a b=", "E [a] a"}));
}

TEST_F(XMLParserTest, IllegalUtf8SequencesAreRefused)
{
    std::vector<std::vector<uint8_t>> illegal = {
        {0xC0, 0x80}, {0xE0, 0x80, 0x80}, {0xED, 0xA0, 0x80}, {0x80}, {0xFE}, {0xEF, 0xBF, 0xBE}, {0xC3},
    };
    for (const auto& sequence : illegal) {
        std::vector<uint8_t> document = {0xEF, 0xBB, 0xBF, '<', 'a', '>', '\n'};
        document.insert(document.end(), sequence.begin(), sequence.end());
        document.insert(document.end(), {'<', '/', 'a', '>'});
        Lines lines = ParseBytes(document);
        EXPECT_EQ(lines.back(), "error 2: Illegal Character") << static_cast<int>(sequence[0]);
    }
    // Four-byte forms keep the low 16 bits of the code point (U+1F600 -> F600 -> 00).
    Lines lines = ParseBytes({0xEF, 0xBB, 0xBF, '<', 'a', ' ', 'b', '=', '"', 0xF0, 0x9F, 0x98, 0x80, '"', '/', '>'});
    EXPECT_EQ(lines.front(), "S [] a b=");
}

}  // namespace
