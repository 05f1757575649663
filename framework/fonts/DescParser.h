#pragma once
// Reader of the descriptor command language: a file is split into commands (ended by
// an unquoted ';' or the end of the file; '#' at the start of a line comments it out),
// each command into a tree of values (separators: blanks and ','; '(' ')' nest lists;
// quotes keep separators; a backslash escapes one character). Named defines are kept
// by the parser; a subclass runs the commands.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fonts/DataElement.h"

namespace Lumo {

class DescParser {
public:
    // Bit 0: an unquoted ';' ends a command. Bit 1: a line starting in its first
    // column starts a new command.
    static constexpr int32_t kEndCommandOnSemicolon = 1;
    static constexpr int32_t kEndCommandOnNewLine = 2;

    DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Stores the text as the error text; always false.
    virtual bool Error(const std::string& text);
    // The define's value (owned by the parser), or null; names are case-insensitive.
    virtual DataElement* FindDefine(const std::string& name);
    virtual bool ExecuteCommand(ListDataElement& command) = 0;
    virtual ~DescParser();

    // False when the file cannot be opened (no message) or a command failed.
    bool ParseFile(const std::string& path);
    bool RunCommandLine(const std::string& text);
    // position: cursor shared with nested calls (null: a local cursor from 0).
    bool Tokenize(const std::string& text, ListDataElement& output, bool inList, int* position);
    // Replaces define names by their values and unquotes literals, recursively.
    bool ExpandValues(const ListDataElement& source, ListDataElement& destination);

    static std::string StripQuotes(const std::string& text);
    static bool IsLiteralToken(const std::string& text);

    bool ResolveText(const DataElement* element, std::string& out);
    bool ResolveStringList(const DataElement* element, std::vector<std::string>& out);
    bool ResolveIntList(const DataElement* element, std::vector<int32_t>& out);
    bool ResolveDoubleList(const DataElement* element, std::vector<double>& out);
    bool ResolveList(const DataElement* element, ListDataElement& out);
    static std::string ElementToText(const DataElement* element);

    // Stores a define under the upper-cased name, replacing (and deleting) an earlier one.
    void SetDefine(const std::string& name, DataElement* value);

    int32_t optionFlags = kEndCommandOnSemicolon;
    std::string errorText;
    int32_t commandLine = 0;
    std::string commandText;
    std::map<std::string, DataElement*> defines;

protected:
    bool DereferenceError(const std::string& name);
};

}  // namespace Lumo
