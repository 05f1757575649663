/*
 * Turns the score tables into an XML report and HTML pages, writes the page to the temporary
 * folder and opens it through the shell. Templates are expanded against an array of fields, whose
 * handlers read the library, table and entry in the cursor and send text to the output. ScoreLabel
 * puts the cursor on the first entry with a score and ScoreCycle moves it to the next, so the part
 * between them repeats for the scored entries. Send builds and signs the report before it expands
 * the page that carries it, while Look needs no scores.
 */
#include "ranklet/ScorePages.h"

#include "ranklet/Md5.h"
#include "ranklet/PageTemplates.h"
#include "ranklet/PlatformServices.h"
#include "ranklet/RankletLibrary.h"
#include "ranklet/TextCodecs.h"

#include "platform/shell.h"
#include "platform/user.h"
#include "platform/uuid.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <zlib.h>

namespace Lumo {

namespace {

// Follows the pointer without a test, so callers check cursor.library first.
const RankletLibrary& Lib(const TemplateCursor& cursor) { return *cursor.library; }

const GameRecord* CurrentCell(const TemplateCursor& cursor)
{
    return cursor.library != nullptr ? Lib(cursor).scoreTable.Cell(cursor.table, cursor.entry) : nullptr;
}

// Sends text unescaped, for fixed markup and colours. Names, settings and numbers go through
// WriteEscaped, so that a player's name cannot break the page.
void Write(OutputCallback output, OutBuffer& out, std::string_view text) { output(out, text); }

void WriteEscaped(OutputCallback output, OutBuffer& out, std::string_view text)
{
    std::string escaped;
    AppendEscaped(escaped, text);
    output(out, escaped);
}

void WriteNumber(OutputCallback output, OutBuffer& out, int64_t value)
{
    WriteEscaped(output, out, std::to_string(value));
}

// Moves the cursor on to the next entry with a score, or past the last table.
void SkipEmpty(TemplateCursor& cursor)
{
    const ScoreTable& table = Lib(cursor).scoreTable;
    // Tests the present position before moving, so a cursor already on a scored entry stays there.
    // With 2 tables of 3 entries and a score in table 1, entry 1, a cursor at table 0, entry 1
    // passes (0,2) and (1,0) and stops at (1,1). With nothing left it ends at table 2, entry 0.
    while (cursor.table < table.tableCount) {
        const GameRecord* cell = table.Cell(cursor.table, cursor.entry);
        if (cell != nullptr && cell->HasScore())
            return;
        if (++cursor.entry >= table.entriesPerTable) {
            cursor.entry = 0;
            ++cursor.table;
        }
    }
}

LoopInstruction ScoreLabel(OutputCallback, OutBuffer&, TemplateCursor& cursor)
{
    // Starting over here lets a template hold more than one score loop; a second one would
    // otherwise begin past the last table.
    cursor.table = cursor.entry = cursor.row = 0;
    if (cursor.library != nullptr)
        SkipEmpty(cursor);
    return LoopInstruction::Mark;
}

LoopInstruction ScoreCycle(OutputCallback, OutBuffer&, TemplateCursor& cursor)
{
    if (cursor.library == nullptr)
        return LoopInstruction::Forget;
    const ScoreTable& table = Lib(cursor).scoreTable;
    // Counts the rows written, not the entries passed, so RowBackground alternates evenly even
    // where empty entries are skipped.
    ++cursor.row;
    // The step comes before SkipEmpty, which would otherwise stay on the entry just written and
    // repeat it without end.
    if (++cursor.entry >= table.entriesPerTable) {
        cursor.entry = 0;
        ++cursor.table;
    }
    SkipEmpty(cursor);
    return cursor.table < table.tableCount ? LoopInstruction::Repeat : LoopInstruction::Forget;
}

template <typename F>
LoopInstruction WithCell(OutputCallback output, OutBuffer& out, TemplateCursor& cursor, F write)
{
    // Without a cell the field is left blank and the expansion goes on.
    if (const GameRecord* cell = CurrentCell(cursor))
        write(*cell);
    return LoopInstruction::Continue;
}

// The body becomes the inside of a lambda and may use output, out, cell and cursor. Braces do not
// shield commas from the preprocessor, so a body may have commas just inside parentheses; a
// declaration such as "int a, b;" would split the macro's arguments.
#define RANKLET_CELL_HANDLER(name, body)                                                \
    LoopInstruction name(OutputCallback output, OutBuffer& out, TemplateCursor& cursor) \
    {                                                                                   \
        return WithCell(output, out, cursor, [&](const GameRecord& cell) { body; });    \
    }

void WriteMapLines(OutputCallback output, OutBuffer& out, const StatMap& map)
{
    char line[64];
    for (const auto& [key, value] : map) {
        // One "key:value;" line for each pair, in the map's own order. Two 32-bit numbers with
        // their signs and punctuation take at most 26 bytes with the terminator, well within the
        // buffer.
        std::snprintf(line, sizeof(line), "%d:%d;\n", key, value);
        WriteEscaped(output, out, line);
    }
}

// The limit of 32 covers a name that fills its field without a terminator. In the handlers below,
// hashes are printed as signed numbers, so 0xFFFFFFFF appears as -1, and the play time is divided
// by 100: an activeMs of 12345 gives 123.
RANKLET_CELL_HANDLER(ScoreName, WriteEscaped(output, out, std::string_view(cell.name, strnlen(cell.name, 32))))
RANKLET_CELL_HANDLER(ScoreScore, WriteNumber(output, out, cell.Score()))
RANKLET_CELL_HANDLER(PlayTime, WriteNumber(output, out, int32_t(cell.activeMs / 100)))
RANKLET_CELL_HANDLER(MouseClicks, WriteNumber(output, out, int32_t(cell.mouseClicks)))
RANKLET_CELL_HANDLER(KeyRepeats, WriteNumber(output, out, int32_t(cell.keyRepeats)))
RANKLET_CELL_HANDLER(MousePath, WriteNumber(output, out, int32_t(cell.mousePath)))
RANKLET_CELL_HANDLER(CpuSpeed, WriteNumber(output, out, cell.cpuMhz))
RANKLET_CELL_HANDLER(GameIdHash, WriteNumber(output, out, int32_t(cell.gameIdHash)))
RANKLET_CELL_HANDLER(LibraryHash, WriteNumber(output, out, int32_t(cell.libraryHash)))
RANKLET_CELL_HANDLER(ProgramHash, WriteNumber(output, out, int32_t(cell.programHash)))
RANKLET_CELL_HANDLER(ConfigHash, WriteNumber(output, out, int32_t(cell.configHash)))
RANKLET_CELL_HANDLER(GameIdText, WriteEscaped(output, out, std::string_view(cell.gameId, strnlen(cell.gameId, 32))))
RANKLET_CELL_HANDLER(ScoreSteps, WriteMapLines(output, out, cell.scoreSteps))
RANKLET_CELL_HANDLER(ScoreIntervals, WriteMapLines(output, out, cell.scoreIntervals))
RANKLET_CELL_HANDLER(ScoreRates, WriteMapLines(output, out, cell.scoreRates))

RANKLET_CELL_HANDLER(TimeStamp, {
    char text[64];
    std::snprintf(text, sizeof(text), "%2.2d:%2.2d:%2.2d:%2.2d:%2.2d:%2.2d", cell.stamp.year % 100,
                  int(cell.stamp.month), int(cell.stamp.day), int(cell.stamp.hour), int(cell.stamp.minute),
                  int(cell.stamp.second));
    WriteEscaped(output, out, text);
})

RANKLET_CELL_HANDLER(LivesLines, {
    char line[64];
    for (const LivesLogEntry& e : cell.livesLog) {
        // Times count from the first entry in tenths of a second: 1250 ms after it prints as 12.
        // front() is valid because this line runs just when the log has an entry.
        std::snprintf(line, sizeof(line), "%d:%d:%d;\n", int32_t((e.time - cell.livesLog.front().time) / 100),
                      e.Lives(), e.Score());
        WriteEscaped(output, out, line);
    }
})

RANKLET_CELL_HANDLER(LevelLines, {
    char line[80];
    for (const LevelRecord& r : cell.levelLog) {
        // Unsigned subtraction gives the right interval even across a wrap of the tick count: from
        // 0xFFFFFF00 to 0x00000100 is 512 ms, printed as 5.
        const uint32_t since = static_cast<uint32_t>(r.time) - static_cast<uint32_t>(cell.levelLog.front().time);
        std::snprintf(line, sizeof(line), "%d:%d:%d:%d;\n", r.level, int32_t(since / 100), r.lives, r.score);
        WriteEscaped(output, out, line);
    }
})

LoopInstruction TableIndex(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    WriteNumber(output, out, cursor.table > 9 ? 9 : cursor.table);
    return LoopInstruction::Continue;
}

LoopInstruction TableName(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    // Tables past the tenth share the last name: table index 12 uses entry 9. TableIndex holds its
    // number to the same limit.
    if (cursor.library != nullptr)
        WriteEscaped(output, out, Lib(cursor).config.HScoreLvl[cursor.table > 9 ? 9 : cursor.table]);
    return LoopInstruction::Continue;
}

LoopInstruction MachineIdHandler(OutputCallback output, OutBuffer& out, TemplateCursor&)
{
    WriteEscaped(output, out, MachineId());
    return LoopInstruction::Continue;
}

LoopInstruction GameVersion(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    // At most 8 characters are written; a shorter version goes out whole.
    if (cursor.library != nullptr)
        WriteEscaped(output, out, std::string_view(Lib(cursor).config.GameVer).substr(0, 8));
    return LoopInstruction::Continue;
}

bool OneTable(const TemplateCursor& cursor)
{
    // A missing library counts as one table, so the part meant for several tables stays hidden.
    return cursor.library == nullptr || Lib(cursor).scoreTable.tableCount <= 1;
}

LoopInstruction CommentOn(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    // CommentOn and CommentOff test the same condition, which keeps the markers in pairs; an
    // opening one alone would hide the rest of the page. They use Write because escaping would
    // turn them into visible text.
    if (OneTable(cursor))
        Write(output, out, "<!---");
    return LoopInstruction::Continue;
}

LoopInstruction CommentOff(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    if (OneTable(cursor))
        Write(output, out, "--->");
    return LoopInstruction::Continue;
}

LoopInstruction RowBackground(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    Write(output, out, cursor.row % 2 == 0 ? "#EFF5E4" : "#E1E8D6");
    return LoopInstruction::Continue;
}

LoopInstruction ReportData(OutputCallback output, OutBuffer& out, TemplateCursor& cursor)
{
    // Hex digits and Base64 only; escaped all the same, as every value of the page.
    WriteEscaped(output, out, cursor.reportData);
    return LoopInstruction::Continue;
}

TemplateField Handler(const char* name, TemplateHandler handler)
{
    // The kind says which of the three values after it is in use; the others stay null.
    return {name, FieldKind::Handler, handler, nullptr, nullptr};
}

TemplateField Text(const char* name, const std::string* text)
{
    // Keeps the address of the string, not a copy, so the string must live until the template has
    // been expanded.
    return {name, FieldKind::Text, nullptr, text, nullptr};
}

// Points to a member instead of a string, so the path comes from whichever cursor is being
// expanded. WriteAndOpenPage has to fill it in first.
TemplateField AppPathField() { return {"APP_PATH", FieldKind::CursorText, nullptr, nullptr, &TemplateCursor::appPath}; }

void ShowBrokenLibrary() { ShowErrorBox("Broken dll - can't load resources", RankletLibrary::kErrorCaption); }

void WriteAndOpenPage(const RankletLibrary& library, std::string_view templ, const TemplateField* fields, size_t count,
                      TemplateCursor& cursor)
{
    const std::string appPath = AppPathOf(library.libraryFile);
    std::memset(cursor.appPath, 0, sizeof(cursor.appPath));
    // Copies at most one byte less than the field holds; together with the zeros above, that
    // leaves a terminator whatever the length.
    std::memcpy(cursor.appPath, appPath.data(), std::min(appPath.size(), sizeof(cursor.appPath) - 1));

    const std::string path = PageFilePath();
    if (path.empty())
        return;
    OutBuffer page;
    // The page is expanded in memory before the earlier file is removed.
    ExpandTemplate(templ, AppendToBuffer, page, fields, count, cursor);

    // The page replaces an earlier one of ours; it is made anew and exclusively, so a
    // link planted under its name is never followed.
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::FILE* file = std::fopen(path.c_str(), "wbx");
    if (file == nullptr)
        return;
    const bool written = std::fwrite(page.data(), 1, page.size(), file) == page.size();
    // fclose stands first so the file is closed even after a short write, and its result counts
    // because buffered bytes may reach the disk just then. An incomplete page is not opened.
    if (std::fclose(file) != 0 || !written)
        return;
    std::string target = "file://" + path;
    for (char& c : target)
        if (c == '\\')
            c = '/';
    ShellExecuteA(nullptr, nullptr, target.c_str(), nullptr, nullptr, SW_SHOW);
}

}  // namespace

const TemplateField* ReportFields(size_t& count)
{
    // These fields are handlers that find the library through the cursor, so one constant array
    // serves any library, unlike the two arrays below.
    static const TemplateField fields[] = {
        Handler("XML_MACHINE_ID", MachineIdHandler),
        Handler("XML_GAME_VER", GameVersion),
        Handler("XML_SCORE_LABEL", ScoreLabel),
        Handler("XML_SCORE_CYCLE", ScoreCycle),
        Handler("XML_SCORE_LVL", TableIndex),
        Handler("XML_SCORE_NAME", ScoreName),
        Handler("XML_SCORE_SCORE", ScoreScore),
        Handler("XML_ST_PTIME", PlayTime),
        Handler("XML_ST_MKNUM", MouseClicks),
        Handler("XML_ST_KKNUM", KeyRepeats),
        Handler("XML_ST_MLEN", MousePath),
        Handler("XML_ST_PSP", CpuSpeed),
        Handler("XML_TSTAMP", TimeStamp),
        Handler("XML_RAN", GameIdHash),
        Handler("XML_RDL", LibraryHash),
        Handler("XML_REX", ProgramHash),
        Handler("XML_RIN", ConfigHash),
        Handler("XML_GAMEID", GameIdText),
        Handler("XML_ST_PSTAT", ScoreSteps),
        Handler("XML_ST_TSTAT", ScoreIntervals),
        Handler("XML_ST_LSTAT", LivesLines),
        Handler("XML_ST_SSTAT", ScoreRates),
        Handler("XML_ST_LLSTAT", LevelLines),
    };
    count = sizeof(fields) / sizeof(fields[0]);
    return fields;
}

const TemplateField* SendFields(const RankletLibrary& library, size_t& count)
{
    // One array is filled again at each call and points into the given library's configuration.
    // The library must outlive its use, and a later call for another library changes what an
    // earlier caller still holds.
    static TemplateField fields[13];
    fields[0] = Handler("HTML_LVL_COM_ON", CommentOn);
    fields[1] = Handler("HTML_LVL_COM_OFF", CommentOff);
    fields[2] = Handler("HTML_SCORE_BACK", RowBackground);
    fields[3] = Handler("HTML_SCORE_LABEL", ScoreLabel);
    fields[4] = Handler("HTML_SCORE_CYCLE", ScoreCycle);
    fields[5] = Handler("HTML_SCORE_NAME", ScoreName);
    fields[6] = Handler("HTML_SCORE_LVL", TableName);
    fields[7] = Handler("HTML_SCORE_SCORE", ScoreScore);
    // The same field name leads to a different setting here than in InfoFields: this page gets
    // HScorePostUrl, the others HScoreUrl.
    fields[8] = Text("HTML_URL", &library.config.HScorePostUrl);
    fields[9] = Text("DMARK", &library.config.DMark);
    fields[10] = Text("GNAME", &library.config.GName);
    fields[11] = Handler("HTML_DATA", ReportData);
    // The array size, the last index and the count below have to change together when a field is
    // added.
    fields[12] = AppPathField();
    count = 13;
    return fields;
}

const TemplateField* InfoFields(const RankletLibrary& library, size_t& count)
{
    static TemplateField fields[4];
    fields[0] = Text("HTML_URL", &library.config.HScoreUrl);
    fields[1] = AppPathField();
    fields[2] = Text("DMARK", &library.config.DMark);
    fields[3] = Text("GNAME", &library.config.GName);
    count = 4;
    return fields;
}

std::string BuildReport(const RankletLibrary& library)
{
    ResourceBlock block;
    // A refused template gives an empty report and no message; Send has checked the same template
    // beforehand and tells the player itself.
    if (!LoadCheckedResource(block, kReportId, kXmlType))
        return std::string();
    TemplateCursor cursor;
    cursor.library = &library;
    size_t count = 0;
    const TemplateField* fields = ReportFields(count);
    OutBuffer report;
    ExpandTemplate(block.data, AppendToBuffer, report, fields, count, cursor);
    return report;
}

std::string SignReport(const std::string& report, const std::string& key)
{
    // compressBound gives the largest size the result can have, so compress does not run out of
    // room. The length is then overwritten with the real one, while the vector keeps its full
    // size, which is why the length is passed on separately.
    uLongf compressedLength = compressBound(static_cast<uLong>(report.size()));
    std::vector<uint8_t> compressed(compressedLength);
    if (compress(compressed.data(), &compressedLength, reinterpret_cast<const Bytef*>(report.data()),
                 static_cast<uLong>(report.size())) != Z_OK)
        return std::string();
    const std::string base64 = Base64Encode(compressed.data(), compressedLength);
    Md5 md5;
    // The key goes in before the text, and the digest covers the Base64 text, not the report
    // itself. The result is 32 hex digits followed by the Base64, so it can be split at a fixed
    // place; changing either order changes what the receiver has to check.
    md5.Update(key);
    md5.Update(base64);
    const Md5::Digest digest = md5.Final();
    return HexEncode(digest.data(), digest.size()) + base64;
}

std::string AppPathOf(const std::string& libraryFile)
{
    const size_t cut = libraryFile.find_last_of("\\/");
    // Keeps the closing separator, unlike the library folder: "C:\My Games\a.dll" becomes
    // "C:/My%20Games/". Backslashes and spaces are the characters replaced.
    const std::string folder = cut == std::string::npos ? std::string() : libraryFile.substr(0, cut + 1);
    std::string path;
    for (char c : folder) {
        if (c == '\\')
            path += '/';
        else if (c == ' ')
            path += "%20";
        else
            path += c;
    }
    // Cut after the replacement, so the limit counts a space as three characters.
    return path.substr(0, 259);
}

std::string MachineId()
{
    static constexpr const char* kKey = "software\\corvalis\\rzdeck";
    uint32_t kind = 0;
    std::vector<uint8_t> id;
    // A stored id is used just when it is binary and exactly 16 bytes long; anything else is
    // replaced by a new one under the same name.
    if (ReadSetting(SettingsRoot::User, kKey, "DataID", kind, id, 16) && kind == kBinaryKind && id.size() == 16)
        return HexEncode(id.data(), id.size());
    UUID uuid{};
    UuidCreate(&uuid);
    id.assign(16, 0);
    // The numeric parts are stored lowest byte first by shifting, whatever the byte order of the
    // machine: a Data1 of 0x11223344 starts the id with 44332211. Data4 is already a row of bytes
    // and is copied as it stands.
    for (int i = 0; i < 4; ++i)
        id[i] = static_cast<uint8_t>(uuid.Data1 >> (8 * i));
    id[4] = static_cast<uint8_t>(uuid.Data2);
    id[5] = static_cast<uint8_t>(uuid.Data2 >> 8);
    id[6] = static_cast<uint8_t>(uuid.Data3);
    id[7] = static_cast<uint8_t>(uuid.Data3 >> 8);
    std::memcpy(id.data() + 8, uuid.Data4, 8);
    // Nothing is stored when the key cannot be opened: a new id is made every time.
    WriteBinarySetting(SettingsRoot::User, kKey, "DataID", id);
    return HexEncode(id.data(), id.size());
}

std::string PageFilePath()
{
    char folder[4096] = {};
    const DWORD length = GetTempPathA(sizeof(folder), folder);
    // A result as large as the buffer or larger is the size that would have been needed, not a
    // path.
    if (length == 0 || length >= sizeof(folder))
        return std::string();
    // The temporary path ends in a backslash, so the name is simply added.
    return std::string(folder, length) + "rz_hscore.html";
}

void RankletLibrary::Send()
{
    if (!config.enabled)
        return;
    TemplateCursor cursor;
    cursor.library = this;
    ResourceBlock page;
    size_t count = 0;
    // With no score in any table there is nothing to report, so a page with the general fields is
    // shown and no report is built.
    if (!scoreTable.AnyScore()) {
        if (!LoadCheckedResource(page, kEmptyPageId, kHtmlType)) {
            ShowBrokenLibrary();
            return;
        }
        const TemplateField* fields = InfoFields(*this, count);
        WriteAndOpenPage(*this, page.data, fields, count, cursor);
        return;
    }
    ResourceBlock reportTemplate;
    // Both templates are checked before any work is done, so a damaged one leads to a single
    // message and no page.
    if (!LoadCheckedResource(page, kSendPageId, kHtmlType) ||
        !LoadCheckedResource(reportTemplate, kReportId, kXmlType)) {
        ShowBrokenLibrary();
        return;
    }
    const std::string report = BuildReport(*this);
    // BuildReport walks the tables with a cursor of its own, so this one is still at its start.
    // The signed data must be in it before the page is expanded, as ReportData reads it from
    // there.
    cursor.reportData = SignReport(report, config.ReportKey);
    // Empty means that compression failed; no page is opened then, since it would carry no scores.
    if (cursor.reportData.empty())
        return;
    const TemplateField* fields = SendFields(*this, count);
    WriteAndOpenPage(*this, page.data, fields, count, cursor);
}

void RankletLibrary::Look()
{
    if (!config.enabled)
        return;
    TemplateCursor cursor;
    cursor.library = this;
    ResourceBlock page;
    if (!LoadCheckedResource(page, kLookPageId, kHtmlType)) {
        ShowBrokenLibrary();
        return;
    }
    // The tables are not consulted, so this page opens whether or not there are scores.
    size_t count = 0;
    const TemplateField* fields = InfoFields(*this, count);
    WriteAndOpenPage(*this, page.data, fields, count, cursor);
}

}  // namespace Lumo
