// The descriptor language: file reading, tokenizing, literals, defines and resolvers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "FontTestFiles.h"
#include "fonts/DescParser.h"

using namespace Lumo;

namespace {

// Records every command it runs as text, and every error.
class RecordingParser : public DescParser {
public:
    bool Error(const std::string& text) override
    {
        errors.push_back(text);
        return DescParser::Error(text);
    }
    bool ExecuteCommand(ListDataElement& command) override
    {
        commands.push_back(ElementToText(&command));
        lines.push_back(commandLine);
        // failOn counts from 1 and the command is already in the log here: with failOn = 3 the
        // third command is recorded and then fails. At 0 it never matches, as the size is at least
        // 1.
        if (failOn == static_cast<int>(commands.size()))
            return Error("Boom");
        return true;
    }
    std::vector<std::string> commands;
    std::vector<int> lines;
    std::vector<std::string> errors;
    int failOn = 0;
};

// The tree's text comes back even when Tokenize fails, so a caller that expects failure passes ok
// and looks at errorText, not at the text.
std::string Tokens(RecordingParser& parser, const std::string& text, bool* ok = nullptr)
{
    ListDataElement list;
    bool result = parser.Tokenize(text, list, false, nullptr);
    if (ok)
        *ok = result;
    return DescParser::ElementToText(&list);
}

}  // namespace

TEST(DescParserFile, CommandsCommentsAndQuotes)
{
    struct Case {
        const char* file;
        std::vector<std::string> commands;
    };
    // A ';' or the end of the file closes a command, but a quoted ';' does not. A '#' inside a
    // token such as x#y is plain text, while one after a blank starts a comment. A backslash makes
    // the next character part of the token.
    const Case cases[] = {
        {"# only a comment\n\n   # and another\n", {}},
        {"A 1; B 2", {"(A, 1)", "(B, 2)"}},
        {"A 'x;y'", {"(A, 'x;y')"}},
        {"A 1; # note\nB 2;", {"(A, 1)", "(B, 2)"}},
        {"A x#y", {"(A, x#y)"}},
        // A line starting with '#' is a comment even inside an open quote.
        {"A 'one\n# dropped\ntwo'", {"(A, 'one\ntwo')"}},
        // Leading blanks of each line go, the newline stays in the token.
        {"A 'one\n    two'", {"(A, 'one\ntwo')"}},
        {"Cmd\r\n  (1\r\n   2)\r\n", {"(Cmd, (1, 2))"}},
        {"A a\\,b", {"(A, a,b)"}},
        {"A 'it\\'s'", {"(A, 'it's')"}},
        {"  ;;  , ;", {}},
        {"Cmd ((1 2) (3 4))", {"(Cmd, ((1, 2), (3, 4)))"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = LumoTest::WriteFontTestFile("parse.txt", c.file);
        RecordingParser parser;
        EXPECT_TRUE(parser.ParseFile(path));
        EXPECT_EQ(parser.commands, c.commands);
        EXPECT_TRUE(parser.errors.empty());
        EXPECT_EQ(parser.commandLine, 0);
        EXPECT_TRUE(parser.commandText.empty());
    }
}

TEST(DescParserFile, LineNumbersAndStopAtFailure)
{
    std::string path = LumoTest::WriteFontTestFile("lines.txt", "\n\nA 1;\n  B\n  2; C 3; D 4");
    RecordingParser parser;
    parser.failOn = 3;
    EXPECT_FALSE(parser.ParseFile(path));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(A, 1)", "(B, 2)", "(C, 3)"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{3, 4, 5}));
    EXPECT_EQ(parser.errorText, "Boom");
}

TEST(DescParserFile, MissingFileFailsSilently)
{
    RecordingParser parser;
    EXPECT_FALSE(parser.ParseFile(LumoTest::FontTestFolder() + "/no-such-file.txt"));
    EXPECT_TRUE(parser.errors.empty());
}

TEST(DescParserTokenize, TreesAndErrors)
{
    struct Case {
        const char* text;
        bool ok;
        const char* result;  // tree, or the error text
    };
    // A bracket may not follow the characters of an open token, so "a(b)" fails, while "(a)(b)"
    // needs no separator between its lists. One kind of quote is plain text inside the other. With
    // both a quote and a list left open, as in "('a", the quote is the one reported.
    const Case cases[] = {
        {"a,b (c d)", true, "(a, b, (c, d))"},
        {"(a)(b)", true, "((a), (b))"},
        {"'x y',z", true, "('x y', z)"},
        {"\"a 'b\" c", true, "(\"a 'b\", c)"},
        {" \t\n,", true, "()"},
        {"a\\ b", true, "(a b)"},
        {"a(b)", false, "Unexpected List Start"},
        {"a)", false, "Unexpected List End"},
        {"(a", false, "Unterminated List"},
        {"'a", false, "Unterminated Single Quotes"},
        {"\"a", false, "Unterminated Double Quotes"},
        {"('a", false, "Unterminated Single Quotes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        RecordingParser parser;
        bool ok = false;
        std::string tree = Tokens(parser, c.text, &ok);
        EXPECT_EQ(ok, c.ok);
        if (c.ok)
            EXPECT_EQ(tree, c.result);
        else
            EXPECT_EQ(parser.errorText, c.result);
    }
}

TEST(DescParserRun, EmptyAndMissingCommand)
{
    RecordingParser parser;
    EXPECT_TRUE(parser.RunCommandLine("  , "));
    EXPECT_TRUE(parser.commands.empty());
    EXPECT_FALSE(parser.RunCommandLine("(a) b"));
    EXPECT_EQ(parser.errorText, "Missing Command");
    EXPECT_TRUE(parser.commands.empty());
}

TEST(DescParserLiterals, StripQuotesAndLiteralTokens)
{
    // After the opening quote, a run of n quotes of that kind comes out as n - 1. The pair in
    // 'it''s' leaves one, the lone inner quote of 'a'b' vanishes, and the three that end 'a'''
    // leave two. Quotes of the other kind and unquoted text stay as they are.
    const std::pair<const char*, const char*> strips[] = {
        {"'it''s'", "it's"},    {"''", ""},        {"'a'''", "a''"},
        {"'a\"b'", "a\"b"},     {"'a'b'", "ab"},   {"plain", "plain"},
        {"\"x\"\"\"", "x\"\""}, {"'it's'", "its"}, {"'x'''''", "x''''"},
    };
    for (auto& s : strips)
        EXPECT_EQ(DescParser::StripQuotes(s.first), s.second) << s.first;

    // The first character alone decides: a digit, a sign or a quote. "-x" and "+" therefore pass,
    // and a literal token need not be a valid number.
    for (const char* yes : {"1", "-x", "+", "'a", "\"b"})
        EXPECT_TRUE(DescParser::IsLiteralToken(yes)) << yes;
    for (const char* no : {"", "a1", "_", "(x"})
        EXPECT_FALSE(DescParser::IsLiteralToken(no)) << no;
}

TEST(DescParserResolve, DefinesAndResolvers)
{
    RecordingParser parser;
    // Defines keep their token as written, quotes included, and are found whatever the case of the
    // name.
    parser.SetDefine("Five", new SingleDataElement("5"));
    parser.SetDefine("word", new SingleDataElement("'hi'"));
    auto* list = new ListDataElement();
    list->children.push_back(new SingleDataElement("7"));
    list->children.push_back(new SingleDataElement("8"));
    parser.SetDefine("Pair", list);

    ASSERT_NE(parser.FindDefine("five"), nullptr);
    EXPECT_EQ(parser.FindDefine("nope"), nullptr);

    auto tokens = [&](const char* text) {
        auto* out = new ListDataElement();
        EXPECT_TRUE(parser.Tokenize(text, *out, false, nullptr));
        return std::unique_ptr<ListDataElement>(out);
    };

    std::vector<int32_t> ints;
    auto t = tokens("(1, 0x10, -3)");
    EXPECT_TRUE(parser.ResolveIntList(t->children[0], ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{1, 16, -3}));
    t = tokens("(Five, 2)");
    EXPECT_TRUE(parser.ResolveIntList(t->children[0], ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{5, 2}));
    t = tokens("(+1)");
    EXPECT_FALSE(parser.ResolveIntList(t->children[0], ints));
    t = tokens("(1, x2, 3)");
    parser.errorText.clear();
    EXPECT_FALSE(parser.ResolveIntList(t->children[0], ints));
    // x2 is no literal, so it is looked up as a define, and the failed lookup reports it.
    EXPECT_EQ(parser.errorText, "Unable to Dereference \"x2\"");
    t = tokens("(4, 1.5, 6)");
    EXPECT_FALSE(parser.ResolveIntList(t->children[0], ints));
    // The output is emptied at the start and filled up to the first bad entry: 4 stays, 1.5 is no
    // integer and 6 is not reached.
    EXPECT_EQ(ints, (std::vector<int32_t>{4}));
    t = tokens("Pair");
    EXPECT_TRUE(parser.ResolveIntList(t->children[0], ints));
    EXPECT_EQ(ints, (std::vector<int32_t>{7, 8}));
    t = tokens("Five");  // a single define is not a list: silent false
    parser.errorText.clear();
    EXPECT_FALSE(parser.ResolveIntList(t->children[0], ints));
    EXPECT_EQ(parser.errorText, "");

    std::vector<double> reals;
    t = tokens("(1, 0.5, -2.25)");
    EXPECT_TRUE(parser.ResolveDoubleList(t->children[0], reals));
    EXPECT_EQ(reals, (std::vector<double>{1, 0.5, -2.25}));

    std::vector<std::string> strings;
    t = tokens("('a', (b))");
    EXPECT_FALSE(parser.ResolveStringList(t->children[0], strings));
    EXPECT_TRUE(strings.empty());
    t = tokens("('it''s', Pair)");  // a list define expands in place as one nested list
    EXPECT_FALSE(parser.ResolveStringList(t->children[0], strings));

    std::string text;
    // For a single text, an unknown name such as bare stands for itself; inside a list the same
    // name would be an error.
    t = tokens("word bare 'q''d' (x)");
    EXPECT_TRUE(parser.ResolveText(t->children[0], text));
    EXPECT_EQ(text, "hi");
    EXPECT_TRUE(parser.ResolveText(t->children[1], text));
    EXPECT_EQ(text, "bare");
    EXPECT_TRUE(parser.ResolveText(t->children[2], text));
    EXPECT_EQ(text, "q'd");
    EXPECT_FALSE(parser.ResolveText(t->children[3], text));
    t = tokens("Pair");
    EXPECT_FALSE(parser.ResolveText(t->children[0], text));

    ListDataElement out;
    // Defines are replaced inside nested lists too, and a list define becomes one nested list:
    // (Pair) turns into ((7, 8)). The last token is a define that holds no list, so ResolveList
    // refuses it.
    t = tokens("Pair (Five, (Pair)) Five");
    EXPECT_TRUE(parser.ResolveList(t->children[0], out));
    EXPECT_EQ(DescParser::ElementToText(&out), "(7, 8)");
    EXPECT_TRUE(parser.ResolveList(t->children[1], out));
    EXPECT_EQ(DescParser::ElementToText(&out), "(5, ((7, 8)))");
    EXPECT_FALSE(parser.ResolveList(t->children[2], out));
}

TEST(DataElementTree, CopiesAreDeep)
{
    ListDataElement a;
    auto* inner = new ListDataElement();
    inner->children.push_back(new SingleDataElement("x"));
    a.children.push_back(inner);
    a.children.push_back(new SingleDataElement("y"));
    ListDataElement b(a);
    // inner still belongs to the tree of a, so a copy that shared nodes would now print "changed"
    // instead of x.
    static_cast<SingleDataElement*>(inner->children[0])->value = "changed";
    EXPECT_EQ(DescParser::ElementToText(&b), "((x), y)");
    ListDataElement c;
    c.children.push_back(new SingleDataElement("old"));
    c = b;
    EXPECT_EQ(DescParser::ElementToText(&c), "((x), y)");
    // Assigning to itself must not lose the children, as it would if the old ones were dropped
    // before the copy was taken.
    c = c;
    EXPECT_EQ(DescParser::ElementToText(&c), "((x), y)");
    std::unique_ptr<DataElement> d(c.Clone());
    EXPECT_TRUE(d->isList);
}

TEST(DescParserFile, NewLineOptionStartsCommandsAtColumnOne)
{
    std::string path = LumoTest::WriteFontTestFile("columns.txt", "A 1\n  2\n\nB 3;C\n# x\nD");
    RecordingParser parser;
    parser.optionFlags = DescParser::kEndCommandOnNewLine;
    EXPECT_TRUE(parser.ParseFile(path));
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"(A, 1, 2)", "(B, 3;C)", "(D)"}));
    EXPECT_EQ(parser.lines, (std::vector<int>{1, 4, 6}));
}
