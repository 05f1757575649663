// The catalogue, its text table and the bank sections, read through the writers the
// data set uses; and the image banks over them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/LumoAppBase.h"
#include "game/core/ContainerFormats.h"
#include "game/core/EngineResource.h"
#include "game/core/ImageBank.h"
#include "graphics/MemoryImage.h"
#include "GameTestFolder.h"

using namespace Lumo;

namespace {

// Writes small data files into a data folder, reads them back through CEngineResource, and loads
// CEngineImageBase from the sections it returns. The fixture supplies a catalogue with its text
// table and ready-made section records; BankApp stands in for the application, so image loads and
// error boxes can be checked without real pictures or windows. A catalogue has to be written
// before a CEngineResource is built on it, while a section file may follow as long as it exists
// when it is read. The tests then damage, lengthen or overfill those files to fix what the readers
// accept.
class CatalogueTest : public GameTestFolder {
protected:
    // The catalogue stores only the table's bare name, so the table has to be written next to it
    // as data/<name>.ddt. A failed assertion here leaves this helper only; the calling test goes
    // on.
    static void WriteCatalogueWith(const std::string& textTable, std::vector<TextEntry> texts)
    {
        std::filesystem::create_directories("data");
        ASSERT_TRUE(WriteCatalogue("data/birds.ddm", {800, 600, "Title", "1.0", "Software\\Maker\\", textTable}));
        ASSERT_TRUE(WriteTextTable("data/" + textTable + ".ddt", texts));
    }
    // The four box numbers all differ, so a mix-up of position and size shows in GetRect. EXPECT
    // is used because the fatal ASSERT forms need a function returning void.
    static ImageDescriptor Entry(const std::string& name, const std::string& file, int rows = 1, int kind = 0)
    {
        ImageDescriptor d{};
        EXPECT_TRUE(SetDescriptorName(d, name));
        EXPECT_TRUE(SetDescriptorFile(d, file));
        d.x = 10;
        d.width = 20;
        d.y = 30;
        d.height = 40;
        d.rows = rows;
        d.kind = kind;
        d.value = 7;
        return d;
    }
};

TEST_F(CatalogueTest, ReadsHeaderTextsAndFirstOfDuplicateIds)
{
    WriteCatalogueWith("words", {{"hello", "Hello!"}, {"bye", "Bye"}, {"hello", "second"}});
    CEngineResource catalogue("data/birds.ddm");
    ASSERT_TRUE(catalogue.IsLoaded());
    EXPECT_EQ(catalogue.Width(), 800);
    EXPECT_EQ(catalogue.Height(), 600);
    EXPECT_STREQ(catalogue.Title1(), "Title");
    EXPECT_STREQ(catalogue.RegistryPrefix(), "Software\\Maker\\");
    EXPECT_EQ(catalogue.Folder(), "data/");
    EXPECT_STREQ(catalogue.GetText("hello"), "Hello!");
    EXPECT_STREQ(catalogue.GetText("bye"), "Bye");
    EXPECT_EQ(catalogue.GetText("Hello"), nullptr);
    EXPECT_EQ(catalogue.GetText("absent"), nullptr);
    // Four bytes of magic and 624 of header; the wrong-magic case below builds the same length, so
    // only its magic is at fault.
    EXPECT_EQ(std::filesystem::file_size("data/birds.ddm"), 628u);
}

TEST_F(CatalogueTest, DamagedFilesGiveNothingRatherThanGarbage)
{
    struct Case {
        const char* what;
        std::string catalogue;  // empty: written by the writer
        std::string table;      // bytes of data/t.ddt
        bool loaded;
        size_t texts;
    };
    // The encoder leaves out the magic, so it is put in front by hand. In the whole file bytes 0-3
    // are the magic, 4-7 the little-endian count and the records start at 8, which is where the
    // cases below cut: a count of 3 claims one record more than the two present.
    std::vector<uint8_t> good;
    ASSERT_TRUE(EncodeTextTable({{"a", "A"}, {"b", "B"}}, good));
    const std::string goodTable = "BIRD" + std::string(good.begin(), good.end());
    std::string unterminated = goodTable;
    // Only the first record is overwritten; the count and the second record stay valid, so two
    // texts are still expected.
    std::memset(unterminated.data() + 8, 'x', 150);  // id and text run to the end of the record
    const Case cases[] = {
        {"text table with the wrong magic", "", "JUNK" + goodTable.substr(4), true, 0},
        {"count beyond the file", "", goodTable.substr(0, 4) + std::string("\x03\0\0\0", 4) + goodTable.substr(8), true,
         0},
        {"negative count", "", goodTable.substr(0, 4) + std::string("\xff\xff\xff\xff", 4) + goodTable.substr(8), true,
         0},
        {"fields without their NUL", "", unterminated, true, 2},
        {"catalogue too short", "BIRD1234", goodTable, false, 0},
        {"catalogue with the wrong magic", "XXXX" + std::string(624, '\0'), goodTable, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all("data");
        // Comes before the case's own bytes, because it writes a valid t.ddt as well and would
        // otherwise replace the damaged one.
        WriteCatalogueWith("t", {});
        if (!c.catalogue.empty())
            WriteFile("data/birds.ddm", c.catalogue);
        WriteFile("data/t.ddt", c.table);
        CEngineResource catalogue("data/birds.ddm");
        EXPECT_EQ(catalogue.IsLoaded(), c.loaded);
        EXPECT_EQ(catalogue.TextCount(), c.texts);
        for (size_t i = 0; i < catalogue.TextCount(); ++i) {
            EXPECT_LT(strlen(catalogue.TextAt(i).id), size_t(kTextIdSize));
            EXPECT_LT(strlen(catalogue.TextAt(i).text), size_t(kTextSize));
        }
        if (!c.loaded) {
            EXPECT_EQ(catalogue.Width(), 0);
        }
    }
}

TEST_F(CatalogueTest, SectionsCountWholeRecordsAndLongPathsAreRefused)
{
    WriteCatalogueWith("t", {});
    ASSERT_TRUE(WriteSection("data/sec.ddi", {Entry("a", ""), Entry("b", "")}));
    // Ten stray bytes are less than a record and must not raise the count.
    WriteFile("data/sec.ddi", ReadFile("data/sec.ddi") + std::string(10, 'z'));
    CEngineResource catalogue("data/birds.ddm");
    int count = -1;
    const ImageDescriptor* records = catalogue.ReadSection("sec", count);
    ASSERT_NE(records, nullptr);
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(records[1].name, "b");

    // The -1 shows that a missing section leaves the caller's count untouched, so callers must
    // test the pointer first.
    count = -1;
    EXPECT_EQ(catalogue.ReadSection("missing", count), nullptr);
    EXPECT_EQ(count, -1);
    EXPECT_EQ(catalogue.ReadSection(std::string(70, 's'), count), nullptr);
    CEngineResource longPath("data/" + std::string(70, 'p') + ".ddm");
    EXPECT_FALSE(longPath.IsLoaded());
}

// An application whose image loads are counted and whose boxes are recorded.
class BankApp : public LumoAppBase {
public:
    // The path is recorded before the failure check, so failed attempts count as loads too. Two
    // rows differ from every row count the sections ask for, which shows whether the bank replaced
    // them.
    MemoryImage* LoadImageFile(const std::string& path, bool, uint32_t) override
    {
        loads.push_back(path);
        if (path.find("missing") != std::string::npos)
            return nullptr;
        auto* image = new MemoryImage();
        image->Create(8, 8);
        image->rows = 2;
        return image;
    }
    int32_t ShowMessageBox(const std::string& text, const std::string& caption, UINT) override
    {
        boxes.push_back(caption + ": " + text);
        return 1;
    }
    std::vector<std::string> loads;
    std::vector<std::string> boxes;
};

TEST_F(CatalogueTest, BankSharesFilesAndFreesEachImageOnceByItsLastHolder)
{
    WriteCatalogueWith("t", {});
    ASSERT_TRUE(WriteSection(
        "data/s.ddi", {Entry("first", "data/img/a.png", 4), Entry("rect", ""), Entry("second", "data/img/a.png", 4),
                       Entry("own", "data/img/b.png", 3, 1), Entry("zero", "data/img/c.png", 0)}));
    // The bank is given pointers to the catalogue and the application, so both are declared first
    // and outlive it.
    CEngineResource catalogue("data/birds.ddm");
    BankApp app;
    CEngineImageBase bank(&catalogue, &app);
    EXPECT_TRUE(bank.LoadSection("s"));
    // Five entries make three loads: "rect" names no file and "second" shares the image of
    // "first". The bank passes each path without its extension.
    EXPECT_EQ(app.loads, (std::vector<std::string>{"data/img/a", "data/img/b", "data/img/c"}));
    // A shared file is reported but is not a failure: LoadSection still returned true.
    ASSERT_EQ(app.boxes.size(), 1u);
    EXPECT_EQ(app.boxes[0], "Error: second - dublicateted File \nwith first");
    ASSERT_NE(bank.FindImage("first"), nullptr);
    EXPECT_EQ(bank.FindImage("first"), bank.FindImage("second"));
    EXPECT_EQ(bank.FindImage("first")->rows, 4);
    EXPECT_EQ(bank.FindImage("own")->rows, 2);   // kind 1 keeps the image's own rows
    EXPECT_EQ(bank.FindImage("zero")->rows, 1);  // rows below 1 count as 1
    EXPECT_EQ(bank.FindImage("rect"), nullptr);
    // "own" already holds its image, so loading it again returns false.
    EXPECT_FALSE(bank.LoadEntryImage(bank.FindIndex("own")));

    Rect r(1, 2, 3, 4);
    bank.GetRect(r, "rect");
    EXPECT_EQ(r, Rect(10, 30, 20, 40));
    Rect unchanged(1, 2, 3, 4);
    bank.GetRect(unchanged, "absent");
    EXPECT_EQ(unchanged, Rect(1, 2, 3, 4));
    EXPECT_EQ(bank.GetValue("rect"), 7);
    EXPECT_EQ(bank.GetValue("absent"), 0);

    // Releasing the owner alone leaves the later holder a live image (ASan would
    // catch a use of a freed one).
    bank.UnloadImageByName("first");
    ASSERT_NE(bank.FindImage("second"), nullptr);
    EXPECT_EQ(bank.FindImage("second")->width, 8);
    // Images and names go, but the count stays at 5, so Count() does not tell whether a bank is in
    // use.
    bank.UnloadAll();
    EXPECT_EQ(bank.FindImage("second"), nullptr);
    EXPECT_EQ(bank.Count(), 5);
    EXPECT_EQ(bank.FindIndex("first"), -1);  // descriptors cleared
}

TEST_F(CatalogueTest, BankReportsMissingImagesAndCapsOversizedSections)
{
    WriteCatalogueWith("t", {});
    std::vector<ImageDescriptor> many;
    // The records name no file, so filling the bank loads no images.
    for (int i = 0; i < CEngineImageBase::kMaxEntries + 5; ++i)
        many.push_back(Entry("r" + std::to_string(i), ""));
    ASSERT_TRUE(WriteSection("data/many.ddi", many));
    ASSERT_TRUE(WriteSection("data/bad.ddi", {Entry("gone", "data/img/missing.png")}));
    CEngineResource catalogue("data/birds.ddm");
    BankApp app;
    CEngineImageBase bank(&catalogue, &app);

    // An absent section counts as success with no entries; false is kept for an image that could
    // not be loaded.
    EXPECT_TRUE(bank.LoadSection("absent"));
    EXPECT_EQ(bank.Count(), 0);
    EXPECT_TRUE(bank.LoadSection("many"));
    EXPECT_EQ(bank.Count(), CEngineImageBase::kMaxEntries);
    // The last record kept is r400, so the bank holds 401 entries and the five beyond are dropped
    // without failing the load.
    EXPECT_EQ(bank.FindIndex("r400"), 400);
    EXPECT_EQ(bank.FindIndex("r401"), -1);

    EXPECT_FALSE(bank.LoadSection("bad"));
    ASSERT_EQ(app.boxes.size(), 1u);
    // The index is 0 although "many" was loaded before: a new section replaces the old entries.
    // The message gives the file as the record has it, extension included.
    EXPECT_EQ(app.boxes[0], "Error: gone - resource\n0 ID - data/img/missing.png - not found");
    bank.UnloadAll();
}

}  // namespace
