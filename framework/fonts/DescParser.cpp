/*
 * Reads a descriptor file and runs its commands one after another. ParseFile gathers characters
 * into the text of one command, RunCommandLine has Tokenize turn that text into a tree of values,
 * and ExecuteCommand receives the tree. The Resolve methods turn arguments into text, numbers or
 * lists, looking names up among the defines. The defines own their values, so results are handed
 * out as copies. The first failing command stops the file.
 */
#include "fonts/DescParser.h"

#include "core/Parse.h"
#include "resources/PakFile.h"
#include "resources/PakInterface.h"

namespace Lumo {

namespace {

bool IsQuote(char c) { return c == '\'' || c == '"'; }
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == ','; }

}  // namespace

DescParser::~DescParser()
{
    // The map owns the values given to SetDefine.
    for (auto& entry : defines)
        delete entry.second;
}

// Returns false so that a failing method can record its message and leave in one statement.
bool DescParser::Error(const std::string& text)
{
    errorText = text;
    return false;
}

// Names are matched in upper case, as SetDefine stores them. The element still belongs to the map
// and dies when the same name is set again, so clone what has to last.
DataElement* DescParser::FindDefine(const std::string& name)
{
    auto it = defines.find(UpperCaseCopy(name));
    return it == defines.end() ? nullptr : it->second;
}

// Takes ownership of value. The old value is deleted first, so value must not be the element
// already stored under that name.
void DescParser::SetDefine(const std::string& name, DataElement* value)
{
    std::string key = UpperCaseCopy(name);
    auto it = defines.find(key);
    if (it != defines.end()) {
        delete it->second;
        it->second = value;
    } else {
        defines.emplace(key, value);
    }
}

bool DescParser::DereferenceError(const std::string& name) { return Error("Unable to Dereference \"" + name + "\""); }

bool DescParser::ParseFile(const std::string& path)
{
    errorText.clear();
    // A file that cannot be opened gives false with errorText left empty.
    PakHandle* file = PakOpen(path.c_str(), "r");
    if (!file)
        return false;

    bool ok = true;
    int32_t lines = 0;
    bool atLineStart = true;
    bool indented = false;
    bool inComment = false;
    bool inSingle = false;
    bool inDouble = false;
    bool escape = false;
    int held = -1;
    commandText.clear();

    auto append = [&](char c) {
        // Remembers the line on which the command's first character stands, counted from 1.
        if (commandText.empty())
            commandLine = lines + 1;
        commandText += c;
    };
    // Runs the collected command; false stops the file.
    auto endCommand = [&]() {
        // The quote and comment states are reset along with the text, so nothing carries over into
        // the next command.
        if (!commandText.empty() && !RunCommandLine(commandText))
            return false;
        commandText.clear();
        atLineStart = true;
        indented = false;
        inComment = false;
        inSingle = false;
        inDouble = false;
        escape = false;
        return true;
    };

    for (;;) {
        int ch;
        if (held >= 0) {
            ch = held;
            held = -1;
        } else {
            ch = PakGetChar(file);
            if (ch == EOF)
                break;
        }
        char c = static_cast<char>(ch);
        // Dropped before the escape test, so a backslash before a CR LF pair escapes the line
        // feed.
        if (c == '\r')
            continue;
        if (c == '\n')
            ++lines;

        // Set just inside quotes; it keeps an escaped quote from closing the text here.
        if (escape) {
            // The pair reaches the tokenizer unchanged.
            escape = false;
            append('\\');
            append(c);
            if (c == '\n') {
                atLineStart = true;
                indented = false;
            }
            continue;
        }
        if (atLineStart) {
            // Leading blanks are dropped, but they mark the line as indented, which lets it
            // continue the command above.
            if (c == ' ' || c == '\t') {
                indented = true;
                continue;
            }
            if (c == '\n') {
                indented = false;
                continue;
            }
            // An unindented line ends the command before it. The character is held back because it
            // belongs to the next command, whose state endCommand has just reset.
            if ((optionFlags & kEndCommandOnNewLine) && !indented && !commandText.empty()) {
                held = ch;  // read again as the first of the next command
                if (!(ok = endCommand()))
                    break;
                continue;
            }
            atLineStart = false;
            // A # opens a comment as the first non-blank character of a line or after a semicolon
            // that ended a command; elsewhere it is ordinary text.
            if (c == '#') {
                inComment = true;
                continue;
            }
        } else if (c == '\n') {
            atLineStart = true;
            indented = false;
            if (inComment) {
                inComment = false;
                continue;
            }
            // The line end stays in the text: between values it separates them, within quotes it
            // is part of the value.
            append(c);
            continue;
        }
        if (inComment)
            continue;

        if (c == '\\' && (inSingle || inDouble)) {
            escape = true;
            continue;
        }
        if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
        } else if (c == '"' && !inSingle) {
            inDouble = !inDouble;
        } else if (c == ';' && (optionFlags & kEndCommandOnSemicolon) && !inSingle && !inDouble) {
            if (!(ok = endCommand()))
                break;
            continue;
        }
        append(c);
    }
    // The last command needs no terminator; the end of the file runs it.
    if (ok)
        ok = endCommand();
    commandText.clear();
    // Reset after a failure as well, so the line number has to be taken while the command runs.
    commandLine = 0;
    PakClose(file);
    return ok;
}

bool DescParser::RunCommandLine(const std::string& text)
{
    // The list owns the tokens and frees them on return, so a handler must clone whatever it
    // keeps, for example before SetDefine.
    ListDataElement command;
    if (!Tokenize(text, command, false, nullptr))
        return false;
    if (command.children.empty())
        return true;
    if (command.children[0]->isList)
        return Error("Missing Command");
    return ExecuteCommand(command);
}

// Splits text into values, calling itself for nested lists. The calls share position: the inner
// one starts after the opening bracket and returns just past the closing one. Thus Set x (1, 2)
// gives two texts and a list of two. Quotes stay in the values so that ExpandValues can tell
// quoted text from a define's name.
bool DescParser::Tokenize(const std::string& text, ListDataElement& output, bool inList, int* position)
{
    int local = 0;
    if (!position)
        position = &local;
    bool inSingle = false;
    bool inDouble = false;
    bool escaped = false;
    SingleDataElement* open = nullptr;
    auto append = [&](char c) {
        // A value is created with its first character, so a run of separators makes no empty
        // values.
        if (!open) {
            open = new SingleDataElement();
            output.children.push_back(open);
        }
        open->value += c;
    };

    while (*position >= 0 && static_cast<size_t>(*position) < text.size()) {
        char c = text[static_cast<size_t>((*position)++)];
        if (escaped) {
            escaped = false;
            append(c);
            continue;
        }
        if (c == '\\') {
            escaped = true;
            continue;
        }
        if (c == '\'' && !inDouble) {
            inSingle = !inSingle;
            append(c);
            continue;
        }
        if (c == '"' && !inSingle) {
            inDouble = !inDouble;
            append(c);
            continue;
        }
        if (inSingle || inDouble) {
            append(c);
            continue;
        }
        if (c == ')') {
            if (inList)
                return true;
            return Error("Unexpected List End");
        }
        if (c == '(') {
            if (open)
                return Error("Unexpected List Start");
            auto* list = new ListDataElement();
            // The list joins its parent before it is filled, so the parent frees it if the nested
            // call fails.
            output.children.push_back(list);
            if (!Tokenize(text, *list, true, position))
                return false;
            continue;
        }
        if (IsSeparator(c)) {
            open = nullptr;
            continue;
        }
        append(c);
    }
    if (inSingle)
        return Error("Unterminated Single Quotes");
    if (inDouble)
        return Error("Unterminated Double Quotes");
    if (inList)
        return Error("Unterminated List");
    return true;
}

std::string DescParser::StripQuotes(const std::string& text)
{
    if (text.empty() || !IsQuote(text[0]))
        return text;
    const char quote = text[0];
    std::string out;
    out.reserve(text.size());
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c != quote) {
            // The closing quote follows another character and is dropped; the second of a pair is
            // kept. 'it''s' becomes it's, and the i >= 2 test keeps the opening quote from
            // counting as the first of a pair, so '' becomes empty.
            out += c;
        } else if (i >= 2 && text[i - 1] == quote) {
            // A doubled quote stands for one.
            out += c;
        }
    }
    return out;
}

bool DescParser::IsLiteralToken(const std::string& text)
{
    if (text.empty())
        return false;
    // The first character decides alone: 2abc or -x counts as a literal and is not looked up as a
    // define.
    char c = text[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || IsQuote(c);
}

// Copies a list with quotes stripped and names replaced by their defines' values. A define's value
// is cloned as it stands and not expanded again, so defines naming each other cannot loop. On
// failure destination keeps what was built so far.
bool DescParser::ExpandValues(const ListDataElement& source, ListDataElement& destination)
{
    destination.children.clear();
    for (const DataElement* child : source.children) {
        if (child->isList) {
            auto* list = new ListDataElement();
            destination.children.push_back(list);
            if (!ExpandValues(static_cast<const ListDataElement&>(*child), *list))
                return false;
            continue;
        }
        const std::string& value = static_cast<const SingleDataElement*>(child)->value;
        if (value.empty())
            continue;
        if (IsQuote(value[0])) {
            destination.children.push_back(new SingleDataElement(StripQuotes(value)));
        } else if (IsLiteralToken(value)) {
            destination.children.push_back(child->Clone());
        } else {
            DataElement* define = FindDefine(value);
            if (!define)
                return DereferenceError(value);
            destination.children.push_back(define->Clone());
        }
    }
    return true;
}

bool DescParser::ResolveText(const DataElement* element, std::string& out)
{
    if (element->isList)
        return false;
    const std::string& text = static_cast<const SingleDataElement*>(element)->value;
    // A define wins over the text itself, and an unknown name stands for itself instead of failing
    // as in ExpandValues. A list gives false without a new message.
    if (DataElement* define = FindDefine(text)) {
        if (define->isList)
            return false;
        out = StripQuotes(static_cast<SingleDataElement*>(define)->value);
        return true;
    }
    out = StripQuotes(text);
    return true;
}

bool DescParser::ResolveStringList(const DataElement* element, std::vector<std::string>& out)
{
    out.clear();
    // Declared out here because source may point to it until the loop below is done.
    ListDataElement expanded;
    const ListDataElement* source = nullptr;
    if (element->isList) {
        if (!ExpandValues(static_cast<const ListDataElement&>(*element), expanded))
            return false;
        source = &expanded;
    } else {
        const std::string& name = static_cast<const SingleDataElement*>(element)->value;
        DataElement* define = FindDefine(name);
        if (!define)
            return DereferenceError(name);
        if (!define->isList)
            return false;
        // A named list is read in place, its texts taken as stored.
        source = static_cast<const ListDataElement*>(define);
    }
    for (const DataElement* child : source->children) {
        if (child->isList) {
            out.clear();
            return false;
        }
        out.push_back(static_cast<const SingleDataElement*>(child)->value);
    }
    return true;
}

bool DescParser::ResolveIntList(const DataElement* element, std::vector<int32_t>& out)
{
    out.clear();
    std::vector<std::string> texts;
    if (!ResolveStringList(element, texts))
        return false;
    for (const std::string& text : texts) {
        int32_t value;
        // On a bad number out keeps the values read before it, so callers must go by the return
        // value.
        if (!ParseInt(text, &value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool DescParser::ResolveDoubleList(const DataElement* element, std::vector<double>& out)
{
    out.clear();
    std::vector<std::string> texts;
    if (!ResolveStringList(element, texts))
        return false;
    for (const std::string& text : texts) {
        double value;
        if (!ParseDouble(text, &value))
            return false;
        out.push_back(value);
    }
    return true;
}

bool DescParser::ResolveList(const DataElement* element, ListDataElement& out)
{
    if (element->isList) {
        // ExpandValues does not delete what the destination held.
        for (DataElement* child : out.children)
            delete child;
        return ExpandValues(static_cast<const ListDataElement&>(*element), out);
    }
    DataElement* define = FindDefine(static_cast<const SingleDataElement*>(element)->value);
    if (!define || !define->isList)
        return false;
    // The list's assignment frees what out held and clones the define's children, so the caller
    // may change the result freely.
    out = static_cast<const ListDataElement&>(*define);
    return true;
}

// Writes a value back as text, nested lists in brackets: a list of a and a list of b and c gives
// (a, (b, c)).
std::string DescParser::ElementToText(const DataElement* element)
{
    if (!element->isList)
        return static_cast<const SingleDataElement*>(element)->value;
    std::string text = "(";
    const auto& children = static_cast<const ListDataElement*>(element)->children;
    for (size_t i = 0; i < children.size(); ++i) {
        if (i)
            text += ", ";
        text += ElementToText(children[i]);
    }
    return text + ")";
}

}  // namespace Lumo
