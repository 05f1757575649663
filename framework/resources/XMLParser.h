#pragma once
// A small pull reader for the framework's XML documents (the resource manifest). It is
// not a conforming XML parser: it reads start and end tags with attributes, text runs
// and processing instructions, skips comments, and keeps the last error with its line.
#include "resources/PakInterface.h"

#include <map>
#include <string>
#include <vector>

namespace Lumo {

enum class XMLItemKind { None = 0, StartTag = 1, EndTag = 2, Text = 3, Instruction = 4, Comment = 5 };

// One item of a document. Made by the caller and reused from call to call.
struct XMLItem {
    using AttributeMap = std::map<std::string, std::string>;

    XMLItemKind kind = XMLItemKind::None;
    // The open tags at the start of the item, joined by '/'.
    std::string section;
    // Tag name, text, or the target of an instruction.
    std::string value;
    // The rest of an instruction after its target, from the whitespace that ended it.
    std::string instructionText;
    AttributeMap attributes;
    // The attributes in document order, pointing into `attributes`; a repeated name is
    // listed again.
    std::vector<const AttributeMap::value_type*> attributeOrder;

    XMLItem() = default;
    XMLItem(const XMLItem& other);
    XMLItem& operator=(const XMLItem& other);

    void Reset();
};

class XMLParser {
public:
    XMLParser();
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    bool OpenDocument(const std::string& name);
    // The next item; false at the end of the document or on an error (Failed tells).
    bool ReadNextItem(XMLItem& item);

    bool Failed() const { return mFailed; }
    std::string ErrorMessage() const { return mErrorText; }
    int LineNumber() const { return mLineNumber; }
    std::string DocumentName() const { return mDocumentName; }

    bool SetError(const std::string& text);
    static void StoreAttribute(XMLItem& item, const std::string& name, const std::string& value);

    // Character readers: true with a character; false with `error` clear at the end of
    // the input, with it set for an illegal character.
    bool ReadCharByte(uint16_t& character, bool& error);
    bool ReadCharUTF8(uint16_t& character, bool& error);
    bool ReadCharUTF16(uint16_t& character, bool& error);

private:
    using CharReader = bool (XMLParser::*)(uint16_t&, bool&);

    void CloseFile();
    bool ReadByte(uint8_t& byte);
    bool ReadUnit(uint16_t& unit);
    void PushBack(const std::string& text);

    std::string mDocumentName;
    std::string mErrorText;
    int mLineNumber = 0;
    PakHandle* mFile = nullptr;
    bool mFailed = false;
    std::vector<uint16_t> mPushBack;
    std::string mSection;
    CharReader mReader = &XMLParser::ReadCharUTF8;
    bool mFirstChar = true;
    bool mBigEndian = false;
};

}  // namespace Lumo
