/*
 * Holds the HTML pages and the XML score report as built-in texts and hands them out by id and
 * type, each with a 4-byte checksum. The texts contain %NAME% markers, which pass through here
 * unreplaced. LoadCheckedResource is the full path: it loads the text, loads the checksum and
 * compares that with a fresh hash. An override replaces the text but not the checksum. Blocks hold
 * views, not copies, of the data.
 */
#include "ranklet/PageTemplates.h"

#include "ranklet/RotXorHash.h"

#include <array>
#include <cstring>
#include <map>
#include <string>

namespace Lumo {

namespace {

// The title has to be a string literal, because the pieces are joined by literal concatenation.
// The head ends inside an open right-hand table cell: the page's own content goes there, and
// RANKLET_PAGE_TAIL closes the cell, the table and the document. Use the two macros as a pair.
#define RANKLET_PAGE_HEAD(title)                                                                             \
    "<html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n"       \
    "<title>" title                                                                                          \
    "</title>\n"                                                                                             \
    "<style type=\"text/css\">\n"                                                                            \
    "body { margin: 0; background: url(file:///%APP_PATH%/RZHSImages/bg.gif); font-family: Verdana, Arial, " \
    "sans-serif; font-size: 12px; }\n"                                                                       \
    "table.frame { width: 558px; background: #EFF5E4; }\n"                                                   \
    "h1 { font-size: 16px; color: #3C5A14; }\n"                                                              \
    "a.button { display: block; width: 120px; padding: 4px; text-align: center; color: #FFFFFF; "            \
    "font-weight: bold; text-decoration: none; "                                                             \
    "background: url(file:///%APP_PATH%/RZHSImages/btn_green2.gif); }\n"                                     \
    "a.button:hover { background: url(file:///%APP_PATH%/RZHSImages/btn_green2-o.gif); }\n"                  \
    "</style>\n</head>\n<body>\n"                                                                            \
    "<table class=\"frame\" align=\"center\" cellpadding=\"0\" cellspacing=\"0\">\n"                         \
    "<tr><td colspan=\"2\"><img src=\"file:///%APP_PATH%/RZHSImages/top.jpg\" width=\"558\" height=\"78\" "  \
    "alt=\"\"></td></tr>\n"                                                                                  \
    "<tr><td valign=\"top\"><img src=\"file:///%APP_PATH%/RZHSImages/gameprv.gif\" width=\"149\" "           \
    "height=\"112\" alt=\"\"></td>\n<td valign=\"top\">"

// Begins by closing the cell and row the head left open, then adds a 10-pixel spacer row across
// both columns.
#define RANKLET_PAGE_TAIL                                                                                \
    "</td></tr>\n<tr><td colspan=\"2\"><img src=\"file:///%APP_PATH%/RZHSImages/null.gif\" width=\"1\" " \
    "height=\"10\" alt=\"\"></td></tr>\n</table>\n</body>\n</html>\n"

// The mark of a page saved from the web, so that the browser treats the page's script
// and form as those of an internet page.
#define RANKLET_SAVED_MARK "<!-- saved from url=(0014)about:internet -->\n"

// The link submits the form by script, so the form name and the name in the link must stay the
// same. The report travels in the hidden Data2 field, inside a double-quoted attribute, so its
// text must not bring in raw double quotes. The COM_ON and COM_OFF markers enclose the Game Mode
// column once in the heading and once in the row; treat both alike or the columns no longer line
// up. SCORE_LABEL and SCORE_CYCLE enclose one complete score row.
constexpr char kSendPage[] =
    RANKLET_SAVED_MARK RANKLET_PAGE_HEAD("Highscore Versenden")
    "<h1>POST YOUR HIGHSCORE</h1>\n"
    "<p>Now you can post your highscore online and enter our contest! Connect to the internet and click on the "
    "&#8220;Send&#8221; button.</p>\n"
    "<form name=\"SendForm\" method=\"post\" "
    "action=\"http://%HTML_URL%?rzp=%DMARK%&amp;referer2=ranklet&amp;event1=hscore_%GNAME%&amp;event2=post\">\n"
    "<input type=\"hidden\" name=\"Data2\" value=\"%HTML_DATA%\">\n"
    "<a class=\"button\" href=\"javascript:document.SendForm.submit();\">Send</a>\n"
    "</form>\n"
    "<table width=\"100%\" cellpadding=\"3\" cellspacing=\"0\">\n"
    "<tr><th align=\"left\">Nickname</th>%HTML_LVL_COM_ON%<th align=\"left\">Game Mode</th>%HTML_LVL_COM_OFF%"
    "<th align=\"right\">Score</th></tr>\n"
    "%HTML_SCORE_LABEL%<tr bgcolor=\"%HTML_SCORE_BACK%\"><td>%HTML_SCORE_NAME%</td>"
    "%HTML_LVL_COM_ON%<td>%HTML_SCORE_LVL%</td>%HTML_LVL_COM_OFF%<td align=\"right\">%HTML_SCORE_SCORE%</td></tr>\n"
    "%HTML_SCORE_CYCLE%</table>\n" RANKLET_PAGE_TAIL;

// Has no form and no score rows, just a link to the portal; its event2 value look_game_empty tells
// this visit from the look_game of the next page.
constexpr char kEmptyPage[] =
    RANKLET_SAVED_MARK RANKLET_PAGE_HEAD("Highscore Versenden")
    "<h1>SEND YOUR HIGH SCORE</h1>\n"
    "<p><b>Note:</b></p>\n"
    "<p>You&#8217;ve got to play the game at least once before you can post your highscore online.</p>\n"
    "<a class=\"button\" "
    "href=\"http://%HTML_URL%?rzp=%DMARK%&amp;referer2=ranklet&amp;event1=hscore_%GNAME%&amp;event2=look_game_empty\">"
    "Go to Highscores</a>\n" RANKLET_PAGE_TAIL;

// Carries no saved-page mark, unlike the two pages above, and needs none for a script or form,
// since it contains only a plain link.
constexpr char kLookPage[] =
    RANKLET_PAGE_HEAD("Highscores")
    "<h1>CONNECT TO THE INTERNET</h1>\n"
    "<p>THIS PROCESS REQUIRES AN INTERNET CONNECTION. PLEASE MAKE SURE THAT YOU ARE ONLINE AND CLICK ON THE "
    "&#8220;Continue&#8221; BUTTON.</p>\n"
    "<a class=\"button\" "
    "href=\"http://%HTML_URL%?rzp=%DMARK%&amp;referer2=ranklet&amp;event1=hscore_%GNAME%&amp;event2=look_game\">"
    "Continue</a>\n" RANKLET_PAGE_TAIL;

// One Score element stands between the SCORE_LABEL and SCORE_CYCLE markers, while the App element
// lies outside them and appears once. Values put in for the markers become element text, so an
// ampersand or a less-than sign in a player's name must be escaped to keep the XML well formed.
constexpr char kReport[] =
    "<?xml version=\"1.0\"?>\n"
    "<Data>\n"
    "<App><UID>%XML_MACHINE_ID%</UID><GAMEVER>%XML_GAME_VER%</GAMEVER><GAMEID>%XML_GAMEID%</GAMEID></App>\n"
    "%XML_SCORE_LABEL%<Score>"
    "<Name>%XML_SCORE_NAME%</Name>"
    "<Points>%XML_SCORE_SCORE%</Points>"
    "<Level>%XML_SCORE_LVL%</Level>"
    "<PTime>%XML_ST_PTIME%</PTime>"
    "<MKNum>%XML_ST_MKNUM%</MKNum>"
    "<KKNum>%XML_ST_KKNUM%</KKNum>"
    "<MLen>%XML_ST_MLEN%</MLen>"
    "<PSp>%XML_ST_PSP%</PSp>"
    "<PStat type=\"text\">%XML_ST_PSTAT%</PStat>"
    "<TStat type=\"text\">%XML_ST_TSTAT%</TStat>"
    "<LStat type=\"text\">%XML_ST_LSTAT%</LStat>"
    "<SStat type=\"text\">%XML_ST_SSTAT%</SStat>"
    "<LLStat type=\"text\">%XML_ST_LLSTAT%</LLStat>"
    "<RAn>%XML_RAN%</RAn>"
    "<RIn>%XML_RIN%</RIn>"
    "<RDl>%XML_RDL%</RDl>"
    "<REx>%XML_REX%</REx>"
    "<TStamp>%XML_TSTAMP%</TStamp>"
    "</Score>\n%XML_SCORE_CYCLE%</Data>\n";

// One table entry. The bytes leave out the literal's terminating zero, which is why the table
// passes sizeof minus 1; text and checksum must cover the same length.
struct BuiltIn {
    int id;
    const char* type;
    std::string_view bytes;
    std::array<char, 4> checksum;
};

// Stores the hash lowest byte first: 0x11223344 becomes 44 33 22 11. LoadCheckedResource puts the
// bytes together in the same order, so the two have to change together.
constexpr std::array<char, 4> ChecksumOf(std::string_view bytes)
{
    const uint32_t h = RotXorHash(bytes);
    return {char(h & 0xFF), char((h >> 8) & 0xFF), char((h >> 16) & 0xFF), char(h >> 24)};
}

// The checksums are worked out when the library is built, as a resource compiler would.
constexpr BuiltIn kBuiltIn[] = {
    {kSendPageId, kHtmlType, std::string_view(kSendPage, sizeof(kSendPage) - 1),
     ChecksumOf(std::string_view(kSendPage, sizeof(kSendPage) - 1))},
    {kReportId, kXmlType, std::string_view(kReport, sizeof(kReport) - 1),
     ChecksumOf(std::string_view(kReport, sizeof(kReport) - 1))},
    {kEmptyPageId, kHtmlType, std::string_view(kEmptyPage, sizeof(kEmptyPage) - 1),
     ChecksumOf(std::string_view(kEmptyPage, sizeof(kEmptyPage) - 1))},
    {kLookPageId, kHtmlType, std::string_view(kLookPage, sizeof(kLookPage) - 1),
     ChecksumOf(std::string_view(kLookPage, sizeof(kLookPage) - 1))},
};

// Created on first use, so it does not depend on the order in which static objects are set up.
std::map<int, std::string>& Overrides()
{
    static std::map<int, std::string> overrides;
    return overrides;
}

const BuiltIn* Find(int id)
{
    for (const BuiltIn& entry : kBuiltIn)
        if (entry.id == id)
            return &entry;
    return nullptr;
}

}  // namespace

// The type must match exactly, including case. On failure the block's data stays as it was. An
// override is looked up only after the built-in entry is found, so one for an unknown id has no
// effect.
bool ResourceBlock::Load(int id, const char* type)
{
    const BuiltIn* entry = Find(id);
    if (entry == nullptr || type == nullptr || std::strcmp(entry->type, type) != 0)
        return false;
    auto overridden = Overrides().find(id);
    // The view points into the override's string and becomes invalid once that id is overridden
    // again or its override is removed. Built-in bytes last as long as the program.
    data = overridden != Overrides().end() ? std::string_view(overridden->second) : entry->bytes;
    return true;
}

bool ResourceBlock::LoadChecksum(int id)
{
    const BuiltIn* entry = Find(id);
    if (entry == nullptr)
        return false;
    checksum = std::string_view(entry->checksum.data(), entry->checksum.size());
    return true;
}

// Returns false for an unknown id, a wrong type or a hash mismatch. After a mismatch the block is
// already filled, so callers have to go by the result and not by the data.
bool LoadCheckedResource(ResourceBlock& block, int id, const char* type)
{
    if (!block.Load(id, type) || !block.LoadChecksum(id) || block.checksum.size() != 4)
        return false;
    // Reading the bytes as unsigned matters: a signed char of 0x80 or more would be sign-extended
    // and spoil the higher bits of the sum.
    const auto* c = reinterpret_cast<const uint8_t*>(block.checksum.data());
    const uint32_t stored = uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
    return stored == RotXorHash(reinterpret_cast<const uint8_t*>(block.data.data()), block.data.size());
}

// A null pointer brings the built-in text back, while an empty string is an override with no
// bytes. Because the checksum stays that of the built-in text, an override whose hash differs
// loads through Load but is refused by LoadCheckedResource.
void OverrideTemplateForTest(int id, const char* bytes)
{
    if (bytes == nullptr)
        Overrides().erase(id);
    else
        Overrides()[id] = bytes;
}

}  // namespace Lumo
