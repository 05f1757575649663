/*
 * Turns an XML document into a stream of items: start tags, end tags, text and instructions.
 * OpenDocument must come first, because it picks the character reader from the byte order mark;
 * ReadNextItem then pulls 16-bit characters through that reader and builds one item per call.
 * Between calls the path of open tags stays in mSection, and characters still to be read before
 * the file stay in mPushBack. ReadNextItem returns false both at the end and on an error; only an
 * error goes through SetError and sets mFailed.
 */
#include "resources/XMLParser.h"

#include "core/Strings.h"
#include "resources/PakFile.h"

#include <cwctype>

namespace Lumo {

namespace {

// Whitespace as the reader sees it between tokens: the classic classification of the
// character's low byte.
bool IsTokenSpace(uint16_t c)
{
    switch (c & 0xFF) {
    case ' ':
    case '\t':
    case '\n':
    case '\v':
    case '\f':
    case '\r': return true;
    default: return false;
    }
}

bool EndsWith(const std::string& text, const char* tail)
{
    size_t n = std::char_traits<char>::length(tail);
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// Wide to 8-bit in the classic locale: characters 0 to 255 keep their value; a text
// holding any other character converts to nothing.
std::string NarrowClassic(const std::wstring& text)
{
    std::string result;
    result.reserve(text.size());
    for (wchar_t c : text) {
        if (static_cast<uint32_t>(c) > 0xFF) {
            return std::string();
        }
        result += static_cast<char>(static_cast<uint8_t>(c));
    }
    return result;
}

}  // namespace

XMLItem::XMLItem(const XMLItem& other) { *this = other; }

XMLItem& XMLItem::operator=(const XMLItem& other)
{
    // Without this test the clear below would empty the order list that is about to be copied.
    if (this == &other) {
        return *this;
    }
    kind = other.kind;
    section = other.section;
    value = other.value;
    instructionText = other.instructionText;
    attributes = other.attributes;
    // The order list points at elements of the map, so copied pointers would refer to the other
    // item's map. Each name is looked up again in this item's own copy.
    attributeOrder.clear();
    for (const auto* entry : other.attributeOrder) {
        attributeOrder.push_back(&*attributes.find(entry->first));
    }
    return *this;
}

void XMLItem::Reset()
{
    kind = XMLItemKind::None;
    section.clear();
    value.clear();
    instructionText.clear();
    // These pointers lead into the map, so the two are always emptied together.
    attributeOrder.clear();
    attributes.clear();
}

XMLParser::XMLParser() = default;

XMLParser::~XMLParser() { CloseFile(); }

// Does nothing when no file is open, so OpenDocument and the destructor can both call it
// unconditionally.
void XMLParser::CloseFile()
{
    if (mFile != nullptr) {
        PakClose(mFile);
        mFile = nullptr;
    }
}

// Returns false so that callers can return the call itself. A later error replaces the text of an
// earlier one.
bool XMLParser::SetError(const std::string& text)
{
    mErrorText = text;
    mFailed = true;
    return false;
}

void XMLParser::StoreAttribute(XMLItem& item, const std::string& name, const std::string& value)
{
    // A repeated name keeps one map element holding the last value, and the pointers already in
    // the order list stay valid.
    auto [it, inserted] = item.attributes.insert_or_assign(name, value);
    // A lone "/" is the closing slash of a tag such as <a b="1" />. It can be looked up in the map
    // but is left out of the ordered attributes.
    if (name != "/") {
        item.attributeOrder.push_back(&*it);
    }
}

bool XMLParser::OpenDocument(const std::string& name)
{
    CloseFile();
    // Characters left over from the previous document would otherwise be read ahead of the new
    // one.
    mPushBack.clear();
    mFile = PakOpen(name.c_str(), "r");
    if (mFile == nullptr) {
        mLineNumber = 0;
        return SetError("Unable to open file " + name);
    }
    PakSeek(mFile, 0, SEEK_END);
    long size = PakTell(mFile);
    PakSeek(mFile, 0, SEEK_SET);

    // Without a byte order mark each byte is taken as one character.
    mReader = &XMLParser::ReadCharByte;
    bool utf16 = false;
    uint8_t mark[3] = {};
    if (size >= 2 && PakRead(mark, 1, 2, mFile) == 2) {
        if ((mark[0] == 0xFF && mark[1] == 0xFE) || (mark[0] == 0xFE && mark[1] == 0xFF)) {
            mReader = &XMLParser::ReadCharUTF16;
            utf16 = true;
        }
    }
    // The two-byte test has moved the position, so the three-byte test must start again from the
    // front.
    PakSeek(mFile, 0, SEEK_SET);
    if (size >= 3 && !utf16 && PakRead(mark, 1, 3, mFile) == 3) {
        if (mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
            mReader = &XMLParser::ReadCharUTF8;
        }
    }
    // The readers consume the mark themselves.
    PakSeek(mFile, 0, SEEK_SET);

    mDocumentName = name;
    mSection.clear();
    mErrorText.clear();
    mLineNumber = 1;
    mFailed = false;
    mBigEndian = false;
    // Tells the UTF-8 and UTF-16 readers that the mark is still ahead of them.
    mFirstChar = true;
    return true;
}

bool XMLParser::ReadByte(uint8_t& byte)
{
    // Raw reads: text readers of the file layer would drop carriage-return bytes, which
    // belong to multi-byte characters in UTF-16 documents.
    return mFile != nullptr && PakRead(&byte, 1, 1, mFile) == 1;
}

bool XMLParser::ReadUnit(uint16_t& unit)
{
    uint8_t bytes[2];
    if (mFile == nullptr || PakRead(bytes, 1, 2, mFile) != 2) {
        return false;
    }
    // The bytes are joined low byte first whatever the document's order, so the mark FE FF arrives
    // as 0xFFFE. A single byte left at the end of the file counts as the end.
    unit = static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
    return true;
}

// All three readers share one contract: false with error unset means the input has ended, false
// with error set means an illegal character.
bool XMLParser::ReadCharByte(uint16_t& character, bool& error)
{
    error = false;
    uint8_t byte = 0;
    if (!ReadByte(byte)) {
        return false;
    }
    character = byte;
    return true;
}

bool XMLParser::ReadCharUTF8(uint16_t& character, bool& error)
{
    // Goes round again only to skip the byte order mark.
    for (;;) {
        error = false;
        uint8_t lead = 0;
        if (!ReadByte(lead)) {
            return false;
        }
        if (lead < 0x80) {
            character = lead;
            return true;
        }
        // Set in advance so that each refusal below reports an illegal character; it is cleared
        // once the whole sequence has passed.
        error = true;
        // Refuses a continuation byte in lead position, leads from 0xFC up, and 0xC0 and 0xC1,
        // which could only begin overlong two-byte forms.
        if ((lead & 0xC0) == 0x80 || lead >= 0xFC || lead == 0xC0 || lead == 0xC1) {
            return false;
        }
        int continuation = 0;
        uint32_t code = 0;
        if ((lead & 0xE0) == 0xC0) {
            continuation = 1;
            code = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            continuation = 2;
            code = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            continuation = 3;
            code = lead & 0x07;
        } else {
            continuation = 4;
            code = lead & 0x03;
        }
        for (int i = 0; i < continuation; ++i) {
            uint8_t next = 0;
            if (!ReadByte(next) || (next & 0xC0) != 0x80) {
                return false;
            }
            // The first continuation byte shows whether a shorter form would do: E0 9F BF would
            // give 0x7FF, which fits in two bytes.
            if (i == 0 &&
                ((lead == 0xE0 && next < 0xA0) || (lead == 0xF0 && next < 0x90) || (lead == 0xF8 && next < 0x88))) {
                return false;  // overlong form
            }
            // Each continuation byte adds six bits. For E2 82 AC the code grows from 0x02 to 0x82
            // and then to 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // Surrogate values belong to UTF-16 only, and 0xFFFE and 0xFFFF are not characters.
        if ((code >= 0xD800 && code <= 0xDFFF) || code == 0xFFFE || code == 0xFFFF) {
            return false;
        }
        error = false;
        // OpenDocument picks this reader only for files that begin with EF BB BF, so the first
        // character decoded is the mark, 0xFEFF.
        if (code == 0xFEFF && mFirstChar) {
            mFirstChar = false;
            continue;
        }
        // Characters are 16 bits wide, so a code above 0xFFFF keeps its low half: 0x1F600 becomes
        // 0xF600.
        character = static_cast<uint16_t>(code & 0xFFFF);
        return true;
    }
}

bool XMLParser::ReadCharUTF16(uint16_t& character, bool& error)
{
    error = false;
    uint16_t unit = 0;
    if (!ReadUnit(unit)) {
        return false;
    }
    if (mFirstChar) {
        mFirstChar = false;
        if (unit == 0xFEFF || unit == 0xFFFE) {
            // The mark is compared before any swapping; reading it as 0xFFFE means that the file
            // stores the high byte first.
            mBigEndian = unit == 0xFFFE;
            if (!ReadUnit(unit)) {
                return false;
            }
        }
    }
    // Must be applied to every unit after the mark, including the second half of a pair.
    auto order = [this](uint16_t u) { return mBigEndian ? static_cast<uint16_t>((u >> 8) | (u << 8)) : u; };
    unit = order(unit);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        uint16_t second = 0;
        if (!ReadUnit(second)) {
            return false;
        }
        second = order(second);
        if (second < 0xDC00 || second > 0xDFFF) {
            return false;
        }
        // Gives the low 16 bits of the combined code, matching the UTF-8 reader: D83D DE00 stands
        // for 0x1F600 and yields 0xF400 | 0x200 = 0xF600.
        character = static_cast<uint16_t>(((unit & 0x3F) << 10) | (second & 0x3FF));
        return true;
    }
    character = unit;
    return true;
}

void XMLParser::PushBack(const std::string& text)
{
    // The stack is read last-in first-out: push the last character first.
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        // The cast keeps bytes above 127 from being sign-extended into large 16-bit values.
        mPushBack.push_back(static_cast<uint8_t>(*it));
    }
}

// Runs one state machine over the characters: item.kind is the state, starting at None, and
// changes as the opening characters of an item are recognised. The outer loop repeats only to pass
// over comments.
bool XMLParser::ReadNextItem(XMLItem& item)
{
    for (;;) {
        item.Reset();
        // Taken before the item changes the path: in <a><b></b></a> the start of b has section
        // "a", and its end has "a/b".
        item.section = mSection;

        bool pendingSpace = false;
        bool inQuotes = false;
        bool inAttributes = false;
        bool afterEquals = false;
        bool quotedClosed = false;
        std::wstring attributeName;
        std::wstring attributeValue;

        // An attribute is under way once its name has a character or its '=' has been seen.
        auto collecting = [&]() { return inAttributes && (!attributeName.empty() || afterEquals); };
        // Names and values are gathered wide so that entities are decoded before narrowing; a text
        // that then holds a character above 255 is stored as empty.
        auto storeCollected = [&]() {
            StoreAttribute(item, NarrowClassic(DecodeXmlEntitiesW(attributeName)),
                           NarrowClassic(DecodeXmlEntitiesW(attributeValue)));
            attributeName.clear();
            attributeValue.clear();
            afterEquals = false;
            quotedClosed = false;
        };

        bool finished = false;
        while (!finished) {
            uint16_t c = 0;
            // Pushed-back characters go first, which is how a text's closing '<' and the end tag
            // made for a self-closing tag get read.
            if (!mPushBack.empty()) {
                c = mPushBack.back();
                mPushBack.pop_back();
            } else {
                bool error = false;
                if (!(this->*mReader)(c, error)) {
                    if (error) {
                        return SetError("Illegal Character");
                    }
                    // The end of the file is normal between items but an error inside one.
                    if (item.kind != XMLItemKind::None) {
                        return SetError("Unexpected End of File");
                    }
                    return false;
                }
            }
            if (c == '\n') {
                ++mLineNumber;
            }
            char narrow = static_cast<char>(c & 0xFF);

            // Comments and instructions are handled before quotes and brackets, so a '<' or a lone
            // quote inside them has no effect.
            if (item.kind == XMLItemKind::Comment) {
                item.instructionText += narrow;
                if (c == '>' && EndsWith(item.instructionText, "-->")) {
                    item.instructionText.resize(item.instructionText.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (item.kind == XMLItemKind::Instruction) {
                // The name fills item.value up to the first white space; from there on everything
                // goes to instructionText. <?xml version="1.0"?> gives "xml" and " version="1.0"",
                // with the leading space kept.
                std::string& target = (!item.instructionText.empty() || std::iswspace(static_cast<wint_t>(c)))
                                          ? item.instructionText
                                          : item.value;
                target += narrow;
                if (c == '>' && EndsWith(target, "?>")) {
                    target.resize(target.size() - 2);
                    finished = true;
                }
                continue;
            }

            bool inTag = item.kind == XMLItemKind::StartTag || item.kind == XMLItemKind::EndTag;
            bool ordinary = false;
            // Inside a tag quotes only switch the mode and are dropped; in text they are kept as
            // characters.
            if (c == '"') {
                inQuotes = !inQuotes;
                if (!inQuotes) {
                    // Lets an empty value such as a="" count as complete when the next attribute
                    // begins.
                    quotedClosed = true;
                }
                ordinary = !inTag;
            } else if (inQuotes) {
                // Between quotes, brackets and white space are plain characters, in text as well
                // as in tags.
                ordinary = true;
            } else if (c == '<') {
                if (item.kind == XMLItemKind::Text) {
                    // The bracket that ends a text also opens the next tag, so it is put back for
                    // the next call.
                    mPushBack.push_back('<');
                    finished = true;
                } else if (item.kind == XMLItemKind::None) {
                    item.kind = XMLItemKind::StartTag;
                } else {
                    return SetError("Unexpected '<'");
                }
            } else if (c == '>') {
                if (item.kind == XMLItemKind::StartTag) {
                    // The closing slash can arrive in three places: at the end of the last value,
                    // as an attribute name of its own, or at the end of the tag name.
                    bool selfClosing = false;
                    if (collecting() && attributeName != L"/") {
                        std::string name = NarrowClassic(DecodeXmlEntitiesW(attributeName));
                        std::string value = NarrowClassic(DecodeXmlEntitiesW(attributeValue));
                        attributeName.clear();
                        attributeValue.clear();
                        afterEquals = false;
                        StoreAttribute(item, name, value);
                        // With no space before it, the slash is gathered into the value: b="1"/
                        // gives "1/", and the second store replaces that with "1".
                        if (!value.empty() && value.back() == '/') {
                            value.pop_back();
                            StoreAttribute(item, name, value);
                            selfClosing = true;
                        }
                    } else if (collecting() && attributeName == L"/") {
                        selfClosing = true;
                    } else if (!inAttributes && !item.value.empty() && item.value.back() == '/') {
                        item.value.pop_back();
                        selfClosing = true;
                    }
                    if (selfClosing) {
                        // The next call then reads a normal end tag, so callers see <a/> just as
                        // <a></a>. The slash has to be off item.value by now, or the names would
                        // not match.
                        PushBack("</" + item.value + ">");
                    }
                    if (!mSection.empty()) {
                        mSection += '/';
                    }
                    mSection += item.value;
                    finished = true;
                } else if (item.kind == XMLItemKind::EndTag) {
                    if (mSection.empty()) {
                        return SetError("Unexpected End");
                    }
                    size_t slash = mSection.rfind('/');
                    // Only the innermost open tag may be closed: with the path "a/b" the end tag
                    // must be b, and the path then shrinks to "a".
                    std::string last = slash == std::string::npos ? mSection : mSection.substr(slash + 1);
                    if (last != item.value) {
                        return SetError("End '" + item.value + "' Doesn't Match Start '" + last + "'");
                    }
                    mSection.resize(slash == std::string::npos ? 0 : slash);
                    finished = true;
                } else {
                    return SetError("Unexpected '>'");
                }
            } else if (c == '/' && item.kind == XMLItemKind::StartTag && item.value.empty()) {
                item.kind = XMLItemKind::EndTag;
            } else if (c == '?' && item.kind == XMLItemKind::StartTag && item.value.empty()) {
                item.kind = XMLItemKind::Instruction;
            } else if (IsTokenSpace(c)) {
                // White space is only remembered, and leading white space not even that. The next
                // ordinary character decides whether it separates anything.
                if (!item.value.empty()) {
                    pendingSpace = true;
                }
                // A comment is recognised at the white space that follows "!--".
                if (item.kind == XMLItemKind::StartTag && item.value == "!--") {
                    item.kind = XMLItemKind::Comment;
                }
            } else if (c <= 32) {
                return SetError("Illegal Character");
            } else {
                ordinary = true;
            }

            if (!ordinary) {
                continue;
            }
            // White space alone never reaches this point, so gaps between tags produce no text
            // items.
            if (item.kind == XMLItemKind::None) {
                item.kind = XMLItemKind::Text;
            }
            if (item.kind == XMLItemKind::StartTag) {
                if (pendingSpace) {
                    if (!inAttributes) {
                        // The first space after the tag name ends the name; what follows belongs
                        // to attributes.
                        inAttributes = true;
                    } else {
                        // Decides whether the space ended an attribute. In a = "1" b the '=' and
                        // the 1 both continue attribute a, since its value is still empty, while b
                        // finds the value filled and starts a new one.
                        bool complete = afterEquals ? (!attributeValue.empty() || quotedClosed) : c != '=';
                        if (complete && collecting()) {
                            storeCollected();
                        }
                    }
                    pendingSpace = false;
                }
                if (inAttributes) {
                    if (c == '=' && !afterEquals) {
                        afterEquals = true;
                        quotedClosed = false;
                    } else if (afterEquals) {
                        attributeValue += static_cast<wchar_t>(c);
                    } else {
                        attributeName += static_cast<wchar_t>(c);
                    }
                } else {
                    item.value += narrow;
                }
            } else {
                // A run of white space becomes one space, and trailing white space is dropped: "a
                // \n b " gives "a b". This also lets </a > match <a>.
                if (pendingSpace) {
                    item.value += ' ';
                    pendingSpace = false;
                }
                item.value += narrow;
            }
        }

        // The '>' branch has already stored any named attribute, so what is left here is the lone
        // "/" of a self-closing tag.
        if (collecting()) {
            storeCollected();
        }
        // Entities are decoded after the item has been cut out, so &lt; in a text cannot open a
        // tag.
        item.value = DecodeXmlEntities(item.value);
        if (item.kind == XMLItemKind::Comment) {
            continue;
        }
        return true;
    }
}

}  // namespace Lumo
