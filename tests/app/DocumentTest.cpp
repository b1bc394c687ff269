/*
 * Builds document files byte by byte from small string helpers, compares them with what the model
 * writes, and feeds valid, unusual and damaged bytes back through the reader to check the values
 * or the error message. The fixture gives each test its own folder, line list and model, joined by
 * a pointer from the model to the lines. Expected bytes flow from record helpers into a body and
 * then a header that carries the body's size, while actual bytes pass through files in the folder.
 * The later tests save over links, read-only files, a limited file size and a killed process, and
 * then look at what is left on disk.
 */
#include "ScratchFolder.h"
#include "app/document/MathModel.h"
#include "kvMath/evaluator/Evaluator.h"
#include "kvMath/component/ComponentStream.h"
#include "kvMath/stream/Extended.h"
#include "kvMath/stream/Reader.h"
#include "kvMath/stream/StreamErrors.h"
#include "kvMath/stream/Writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <chrono>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kv {

namespace fs = std::filesystem;

namespace {

class DocumentFile : public ::testing::Test {
protected:
    // The model holds a plain pointer to the line list. Lines is declared before Model, so it is
    // destroyed after it and the pointer stays valid for the model's whole life.
    void SetUp() override { Model.Model = &Lines; }

    std::string Path(const char* name = "model.mat") const { return Dir / name; }

    static std::string Slurp(const std::string& path)
    {
        // A file that cannot be opened yields an empty string instead of an error, so a comparison
        // with expected content fails rather than throws.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void Spit(const std::string& path, const std::string& bytes)
    {
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before the caller goes on. An existing file is truncated in place and keeps its
        // permissions.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The bytes a document is written as.
    std::string Written(const TMathModel& model)
    {
        // The file stays behind after the call. Tests that read written.mat back depend on the
        // latest call here, so another Written before their read would change what they load.
        model.WriteToFile(Path("written.mat"));
        return Slurp(Path("written.mat"));
    }

    // The message of the error that reading these bytes raises, or "" when none.
    std::string ReadError(const std::string& bytes)
    {
        // Reading goes into the fixture's own Model, not a fresh one. Values set by the test or by
        // an earlier call remain unless these bytes replace them.
        Spit(Path("input.mat"), bytes);
        try {
            Model.ReadFromFile(Path("input.mat"));
        } catch (const Exception& e) {
            return e.Message();
        }
        return "";
    }

    // These settings and lines must match ExampleRecords below, since several tests compare the
    // saved file with those records.
    void SetExample()
    {
        Model.SetDesignDefaults();
        Lines.Clear();
        Lines.Add("X: Cos(C)");
        Lines.Add("Y: Sin(C)");
    }

    TScratchFolder Dir;
    TStringList Lines;
    TMathModel Model;
};

// Narrows each int to one byte, so values belong in 0 to 255. Appending one at a time keeps zero
// bytes, which a C string literal would end at.
std::string Hex(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// A string with a one-byte length in front, as names and short lines are stored. The text may have
// at most 255 characters, because a greater size would wrap in the length byte.
std::string Short(const std::string& s) { return static_cast<char>(s.size()) + s; }

// Tag 5 marks an extended value: eight mantissa bytes, then two bytes of exponent and sign, lowest
// byte first.
std::string Float(std::initializer_list<int> tenBytes) { return Hex({5}) + Hex(tenBytes); }

// The body of a document stream around the given property records.
std::string Body(const std::string& records)
{
    // The zero after the class name is an empty component name. Of the two closing zeros, the
    // first ends the property list and the second ends the list of child components.
    return "TPF0" + Short("TMathModel") + Hex({0}) + records + Hex({0, 0});
}

// Gives 3 + 10 + 3 + 4 = 20 bytes, with the body size in the last four, lowest byte first. The
// size is a parameter so that tests can state one that disagrees with the body.
std::string Header(uint32_t bodySize)
{
    return Hex({0xFF, 0x0A, 0x00}) + "TMATHMODEL" + Hex({0, 0x30, 0x10}) +
           Hex({int(bodySize & 0xFF), int((bodySize >> 8) & 0xFF), int((bodySize >> 16) & 0xFF), int(bodySize >> 24)});
}

std::string File(const std::string& records)
{
    const std::string body = Body(records);
    return Header(static_cast<uint32_t>(body.size())) + body;
}

// CounterStart is absent because a zero float is not stored. For CounterEnd, exponent 0x4005 less
// the bias 0x3FFF is 6, and mantissa byte 0xC6 is 198/128, so the value is 198/128 * 64 = 99. The
// axis starts differ from the ends just in the sign bit: 0xBF against 0x3F gives -1 and 1. The
// last zero ends the list of lines.
const std::string ExampleRecords =
    Short("CounterEnd") + Float({0, 0, 0, 0, 0, 0, 0, 0xC6, 0x05, 0x40}) + Short("CounterResolution") +
    Hex({2, 100}) + Short("XAxisStart") + Float({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF}) + Short("XAxisEnd") +
    Float({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}) + Short("YAxisStart") +
    Float({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xBF}) + Short("YAxisEnd") +
    Float({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}) + Short("Model.Strings") + Hex({1, 6}) + Short("X: Cos(C)") +
    Hex({6}) + Short("Y: Sin(C)") + Hex({0});

TEST_F(DocumentFile, ExampleDocumentIsWrittenByteForByte)
{
    SetExample();
    const std::string bytes = Written(Model);
    // Stops here on a wrong length. The same count explains the size field checked below: 202 - 20
    // = 182, which is 0xB6, at offset 3 + 10 + 3 = 16.
    ASSERT_EQ(bytes.size(), 202u);
    EXPECT_EQ(bytes, File(ExampleRecords));
    EXPECT_EQ(bytes.substr(16, 4), Hex({0xB6, 0, 0, 0}));
}

// The body is 4 + 11 + 1 bytes up to the records, 18 + 2 for the resolution and 2 closing zeros,
// 38 in all. A resolution of zero is written although zero floats are not, and an empty line list
// leaves no record.
TEST_F(DocumentFile, NewDocumentWritesOnlyTheResolution)
{
    const std::string bytes = Written(Model);
    EXPECT_EQ(bytes.size(), 20u + 38u);
    EXPECT_EQ(bytes, File(Short("CounterResolution") + Hex({2, 0})));
}

// Negative zero compares equal to zero, so it is left out as well and its sign is not kept. For
// the resolution the omitted value is the smallest int32_t instead of zero.
TEST_F(DocumentFile, ZeroFloatsAndTheNoDefaultResolutionAreNotWritten)
{
    Model.CounterStart = -0.0L;
    Model.SetCounterResolution(std::numeric_limits<int32_t>::min());
    EXPECT_EQ(Written(Model), File(""));
}

// The cases sit on both sides of each width limit. Tag 2 takes one signed byte, tag 3 two and tag
// 4 four, lowest byte first: 128 no longer fits a signed byte and becomes 3, 0x80, 0, while -129
// is 0xFF7F and becomes 3, 0x7F, 0xFF.
TEST_F(DocumentFile, ResolutionTakesTheSmallestIntegerTag)
{
    const struct {
        int32_t value;
        std::string encoded;
    } cases[] = {
        {127, Hex({2, 0x7F})},         {128, Hex({3, 0x80, 0})},          {-128, Hex({2, 0x80})},
        {-129, Hex({3, 0x7F, 0xFF})},  {32767, Hex({3, 0xFF, 0x7F})},     {32768, Hex({4, 0, 0x80, 0, 0})},
        {-32768, Hex({3, 0, 0x80})},   {-32769, Hex({4, 0xFF, 0x7F, 0xFF, 0xFF})},
        {2147483647, Hex({4, 0xFF, 0xFF, 0xFF, 0x7F})},
    };
    for (const auto& c : cases) {
        Model.SetCounterResolution(c.value);
        EXPECT_EQ(Written(Model), File(Short("CounterResolution") + c.encoded)) << c.value;
        // Puts a different value in place, so that the check below passes only if the read
        // restores the one written.
        Model.SetCounterResolution(1);
        Model.ReadFromFile(Path("written.mat"));
        EXPECT_EQ(Model.CounterResolution(), c.value);
    }
}

TEST_F(DocumentFile, LinesUpTo255CharactersTakeTheShortTag)
{
    const std::string line255(255, 'a'), line256(256, 'b');
    Lines.Add(line255);
    Lines.Add(line256);
    Lines.Add("");
    // Tag 6 has a one-byte length and tag 12 a four-byte one, so 256 is stored as 0, 1, 0, 0. The
    // empty line is 6, 0, and the zero after it closes the list opened by 1, so an empty line
    // cannot be mistaken for the end.
    const std::string expected = Short("CounterResolution") + Hex({2, 0}) + Short("Model.Strings") + Hex({1, 6, 255}) +
                                 line255 + Hex({12, 0, 1, 0, 0}) + line256 + Hex({6, 0, 0});
    EXPECT_EQ(Written(Model), File(expected));
}

TEST_F(DocumentFile, RoundTripsAreByteIdentical)
{
    // The largest finite and smallest denormal values lie outside the range of double, so a
    // conversion through double on the way would show up as infinity or zero.
    const long double max = std::numeric_limits<long double>::max();
    const long double denormal = std::numeric_limits<long double>::denorm_min();
    // Values in file order: CounterStart, CounterEnd, CounterResolution, then the axes.
    const struct {
        long double values[7];
        std::vector<std::string> lines;
    } documents[] = {
        {{0, 0, 0, 0, 0, 0, 0}, {}},
        {{-1.5L, -99, -2147483647, -1e-300L, -7, -1e4000L, -3}, {"a: 1", "", "b: 2"}},
        {{max, -max, 2147483647, denormal, -denormal, 1.0L / 3, std::numeric_limits<long double>::min()},
         {std::string(255, 'x'), std::string(256, 'y'), std::string(70000, 'z')}},
        {{3.14159265358979323851L, 1e-4950L, 32768, 1e4931L, 0.1L, 100, 1}, {"\x01\xff{}", " "}},
    };
    for (const auto& d : documents) {
        TStringList lines(d.lines);
        TMathModel model;
        model.Model = &lines;
        // The index ties each value to a setting, so the order of the columns must follow
        // TMathModel::Settings. Index 2 is the resolution and has to hold a whole number within
        // int32_t.
        for (std::size_t i = 0; i < TMathModel::Settings.size(); ++i)
            model.SetValue(TMathModel::Settings[i], d.values[i]);
        const std::string first = Written(model);

        TStringList readLines;
        TMathModel read;
        read.Model = &readLines;
        // Must come before Written(read), which overwrites the same file.
        read.ReadFromFile(Path("written.mat"));
        EXPECT_EQ(readLines.Lines(), d.lines);
        EXPECT_EQ(read.CounterResolution(), static_cast<int32_t>(d.values[2]));
        for (std::size_t i = 0; i < TMathModel::Settings.size(); ++i)
            EXPECT_EQ(read.Value(TMathModel::Settings[i]), d.values[i]) << TMathModel::Settings[i].Name;
        EXPECT_EQ(Written(read), first);
    }
}

// Settings fields and options convert their texts by the setting's type, and
// report what does not convert in the application's words.
TEST(ModelSettings, TextsConvertByTheSettingsType)
{
    // The positions are fixed: 0 is a floating point setting and 2 the integer one. The assertion
    // on Integer stops the test if the order of Settings changes.
    const TModelSetting& start = TMathModel::Settings[0];
    const TModelSetting& resolution = TMathModel::Settings[2];
    ASSERT_TRUE(resolution.Integer);
    const struct {
        const TModelSetting& setting;
        const char* text;
        char separator;
        bool ok;
        long double value;
    } cases[] = {
        {start, "1,5e-3", ',', true, 1.5e-3L}, {start, "-2", '.', true, -2},       {start, "abc", '.', false, 0},
        {start, "1.5", ',', false, 0},         {resolution, "100", '.', true, 100}, {resolution, "-7", ',', true, -7},
        {resolution, "1e3", '.', false, 0},    {resolution, "1.0", '.', false, 0},  {resolution, "2147483648", '.', false, 0},
    };
    for (const auto& c : cases) {
        // Starts at zero because the refused cases expect zero: a text that does not convert
        // leaves no partial value, as with "1.5" when the separator is a comma. 2147483648 is
        // refused because it is one above the largest int32_t.
        long double v = 0;
        EXPECT_EQ(ParseSetting(c.setting, c.text, v, c.separator), c.ok) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    EXPECT_EQ(FormatSetting(start, 0.5L, 15, ','), "0,5");
    EXPECT_EQ(FormatSetting(resolution, 100), "100");
    EXPECT_EQ(ConversionError(start, "abc"), "'abc' is not a valid floating point value");
    EXPECT_EQ(ConversionError(resolution, "1.5"), "'1.5' is not a valid integer value");
}

// Compares bytes rather than values, so that 0.0 and -0.0 are told apart. Just ten bytes count,
// because the rest of a long double in memory is padding with no defined content.
TEST(Extended, EncodingStatesTheX87Format)
{
    const long double values[] = {0.0L, -0.0L, 1.0L, -1.0L, 99.0L, 0.1L, 1e-4940L, -1e-4945L,
                                  std::numeric_limits<long double>::denorm_min(),
                                  std::numeric_limits<long double>::min(),
                                  std::numeric_limits<long double>::max(),
                                  -std::numeric_limits<long double>::infinity()};
    for (long double v : values) {
        uint8_t encoded[ExtendedSize];
        EncodeExtended(v, encoded);
        uint8_t memory[sizeof(long double)];
        std::memcpy(memory, &v, sizeof v); // on x86 the first 10 bytes are the format itself
        EXPECT_EQ(std::memcmp(encoded, memory, ExtendedSize), 0) << static_cast<double>(v);
        const long double decoded = DecodeExtended(encoded);
        EXPECT_EQ(std::memcmp(&decoded, memory, ExtendedSize), 0) << static_cast<double>(v);
    }
    uint8_t nan[ExtendedSize];
    EncodeExtended(std::numeric_limits<long double>::quiet_NaN(), nan);
    // NaN is unequal to itself and may carry different payload bits, so the test asks only that it
    // is still NaN after decoding.
    EXPECT_TRUE(std::isnan(DecodeExtended(nan)));
}

// An absent property leaves the old value, whereas a list that is present but empty, 1 followed by
// 0, clears the lines. The integer record 2, 7 also shows that a float setting accepts an integer
// tag.
TEST_F(DocumentFile, ReadingKeepsWhatTheFileDoesNotList)
{
    Model.CounterStart = 5;
    Lines.Add("kept");
    ASSERT_EQ(ReadError(File(Short("CounterEnd") + Hex({2, 7}))), "");
    EXPECT_EQ(Model.CounterStart, 5.0L);
    EXPECT_EQ(Model.CounterEnd, 7.0L);
    EXPECT_EQ(Lines.Lines(), std::vector<std::string>{"kept"});
    EXPECT_EQ(Model.Model, &Lines);
    ASSERT_EQ(ReadError(File(Short("Model.Strings") + Hex({1, 0}))), "");
    EXPECT_EQ(Lines.Count(), 0);
}

TEST_F(DocumentFile, ReaderAcceptsWhatOtherWritersProduce)
{
    // Prefix byte with an integer, another class name, a component name, names in
    // other letter cases, integer tags for floats, Tag, Left, Top and Name records,
    // a body size that disagrees, and bytes after the end.
    const std::string body = "TPF0" + Hex({0xF2, 2, 5}) + Short("TOtherClass") + Short("Doc") + Short("counterend") +
                             Hex({3, 0x10, 0x27}) + Short("TAG") + Hex({2, 3}) + Short("Left") +
                             Hex({4, 1, 0, 0, 0}) + Short("Top") + Hex({2, 9}) + Short("xaxisSTART") +
                             Hex({4, 0xFE, 0xFF, 0xFF, 0xFF}) + Short("MODEL.strings") + Hex({1, 12, 2, 0, 0, 0}) +
                             "ok" + Hex({0, 0, 0}) + "trailing";
    int changes = 0;
    Lines.OnChange = [&] { ++changes; };
    // The header claims 3 bytes for a much longer body and the read still succeeds. The integers
    // decode lowest byte first: 0x10, 0x27 is 0x2710 = 10000, and 0xFE followed by three 0xFF is
    // -2.
    ASSERT_EQ(ReadError(Header(3) + body), "");
    EXPECT_EQ(Model.CounterEnd, 10000.0L);
    EXPECT_EQ(Model.XAxisStart, -2.0L);
    EXPECT_EQ(Model.Tag(), 3);
    EXPECT_EQ(Model.Name(), "Doc");
    EXPECT_EQ(Lines.Lines(), std::vector<std::string>{"ok"});
    EXPECT_EQ(changes, 2); // emptied, then one line added
    // The name read is written back as the component name.
    EXPECT_EQ(Written(Model).substr(20 + 4 + 11, 4), Short("Doc"));
}

struct TBadFile {
    const char* what;
    std::string bytes;
    const char* message;
};

// Messages name the class and the full property path once a property has been identified, while
// damage to the stream itself gives a plain message. The cut at 60 falls two bytes into the second
// record: the first one starts at 20 + 16 = 36 and takes 11 + 11 bytes, up to 58.
TEST_F(DocumentFile, EveryMalformedFileGivesItsMessage)
{
    const TBadFile cases[] = {
        {"empty file", "", "Invalid stream format"},
        {"not a resource", "TPF0", "Invalid stream format"},
        {"type not RCDATA", Hex({0xFF, 0x0B, 0x00}) + File("").substr(3), "Invalid stream format"},
        {"bad signature", Header(0) + "TPF1" + Body("").substr(4), "Invalid stream format"},
        {"cut in a record", File(ExampleRecords).substr(0, 60), "Stream read error"},
        {"huge string length", Header(0) + Body(Short("Model.Strings") + Hex({1, 12, 0xFF, 0xFF, 0xFF, 0x7F})),
         "Stream read error"},
        {"unknown property", File(Short("Colour") + Hex({2, 1})),
         "Error reading TMathModel.Colour: Property does not exist"},
        {"path through a number", File(Short("CounterEnd.Value") + Hex({2, 1})),
         "Error reading TMathModel.CounterEnd.Value: Invalid property path"},
        {"path past the lines", File(Short("Model.Strings.Count") + Hex({2, 1})),
         "Error reading TMathModel.Model.Strings.Count: Invalid property path"},
        {"unknown item of the lines", File(Short("Model.Text") + Hex({6, 0})),
         "Error reading TMathModel.Model.Text: Property does not exist"},
        {"float as a string", File(Short("CounterEnd") + Hex({6, 1, 'x'})),
         "Error reading TMathModel.CounterEnd: Invalid property value"},
        {"resolution as a float", File(Short("CounterResolution") + Float({0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F})),
         "Error reading TMathModel.CounterResolution: Invalid property value"},
        {"lines without a list", File(Short("Model.Strings") + Hex({6, 1, 'a'})),
         "Error reading TMathModel.Model.Strings: Invalid property value"},
        {"a line that is no string", File(Short("Model.Strings") + Hex({1, 2, 5, 0})),
         "Error reading TMathModel.Model.Strings: Invalid property value"},
        {"the line list itself", File(Short("Model") + Hex({6, 0})),
         "Error reading TMathModel.Model: Invalid property value"},
    };
    for (const TBadFile& c : cases) {
        EXPECT_EQ(ReadError(c.bytes), c.message) << c.what;
        // A failed read must not replace or clear the pointer to the lines, even when the record
        // names Model itself.
        EXPECT_EQ(Model.Model, &Lines) << c.what;
    }
}

TEST_F(DocumentFile, NamedDocumentNamesItselfInErrors)
{
    // Written out by hand because Body gives an empty component name. With a name present, the
    // message uses it in place of the class name.
    EXPECT_EQ(ReadError(Header(0) + "TPF0" + Short("TMathModel") + Short("Doc") + Short("X") + Hex({2, 1})),
              "Error reading Doc.X: Property does not exist");
}

// Reading is not a transaction: properties take effect one by one and lines are added as they
// come. The third list item is an integer, so the error arises after "a" and "b" are already in.
TEST_F(DocumentFile, RecordsBeforeAFailureStayApplied)
{
    const std::string records = Short("CounterEnd") + Hex({2, 42}) + Short("Model.Strings") + Hex({1, 6, 1, 'a'}) +
                                Hex({6, 1, 'b', 2, 0});
    EXPECT_EQ(ReadError(File(records)), "Error reading TMathModel.Model.Strings: Invalid property value");
    EXPECT_EQ(Model.CounterEnd, 42.0L);
    EXPECT_EQ(Lines.Lines(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(DocumentFile, FileCutAtEveryOffsetFailsCleanly)
{
    const std::string whole = File(ExampleRecords);
    // Stops one short of the full size, so even a file that lacks just its last closing zero has
    // to be refused.
    for (std::size_t size = 0; size < whole.size(); ++size) {
        const std::string message = ReadError(whole.substr(0, size));
        EXPECT_TRUE(message == "Stream read error" || message == "Invalid stream format") << size << ": " << message;
    }
}

TEST_F(DocumentFile, FileErrorsNameThePath)
{
    EXPECT_EQ(ReadError(""), "Invalid stream format");
    try {
        Model.ReadFromFile(Path("missing.mat"));
        // Reached only when no exception came. An exception of another type passes the handler and
        // fails the test as well.
        ADD_FAILURE();
    } catch (const EFOpenError& e) {
        EXPECT_EQ(e.Message(), "Cannot open file " + Path("missing.mat"));
    }
    const std::string nowhere = (Dir.Path() / "no-such-folder" / "m.mat").string();
    try {
        Model.WriteToFile(nowhere);
        ADD_FAILURE();
    } catch (const EFCreateError& e) {
        EXPECT_EQ(e.Message(), "Cannot create file " + nowhere);
    }
}

TEST_F(DocumentFile, FailedSaveLeavesWhatWasThereAndNoTemporaryFile)
{
    fs::create_directory(Path("taken.mat")); // a folder where the file should go
    EXPECT_THROW(Model.WriteToFile(Path("taken.mat")), EFCreateError);
    EXPECT_TRUE(fs::is_directory(Path("taken.mat")));
    // The one entry is the folder taken.mat, so a leftover temporary file would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

TEST_F(DocumentFile, SaveOverAnExistingFileKeepsItsPermissions)
{
    Spit(Path(), "old");
    // Read and write for the owner, read for the group: a mode chosen explicitly, so that a save
    // which swaps in a new file has to carry it over.
    fs::permissions(Path(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    SetExample();
    Model.WriteToFile(Path());
    EXPECT_EQ(Slurp(Path()), File(ExampleRecords));
    EXPECT_EQ(fs::status(Path()).permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

// Saving through a link replaces what the link points at; the link stays a link.
TEST_F(DocumentFile, SaveThroughALinkWritesItsTarget)
{
    SetExample();
    fs::create_directory(Path("real"));
    Spit(Path("real/model.mat"), "old");
    // A relative target is resolved from the folder that holds the link, not from the working
    // directory. chain.mat leads through link.mat to the real file, and dangling.mat names a file
    // that the save has to create.
    fs::create_symlink("real/model.mat", Path("link.mat"));
    fs::create_symlink("link.mat", Path("chain.mat"));
    fs::create_symlink("real/new.mat", Path("dangling.mat"));
    for (const char* name : {"link.mat", "chain.mat", "dangling.mat"}) {
        Model.WriteToFile(Path(name));
        EXPECT_TRUE(fs::is_symlink(Path(name))) << name;
        EXPECT_EQ(Slurp(Path(name)), File(ExampleRecords)) << name;
    }
    EXPECT_EQ(Slurp(Path("real/model.mat")), File(ExampleRecords));
    // The link points at itself, so following it cannot reach a file and the save has to give up
    // with an error.
    fs::create_symlink("loop.mat", Path("loop.mat"));
    EXPECT_THROW(Model.WriteToFile(Path("loop.mat")), EFCreateError);
}

// Runs a step without the super-user's right to write anywhere, so that folder
// permissions apply to the test as they do to a user.
template <class TStep>
void AsOrdinaryUser(TStep step)
{
    struct TDropped {
        // Remembered before the rights are dropped, since geteuid no longer returns 0 afterwards.
        // Without super-user rights at the start, both the constructor and the destructor change
        // nothing.
        const bool Root = ::geteuid() == 0;
        TDropped()
        {
            // Changes just the effective user, so the real user stays root and the destructor can
            // switch back.
            if (Root && ::seteuid(65534) != 0)
                throw std::runtime_error("cannot drop the super-user's rights");
        }
        ~TDropped()
        {
            // The destructor runs even when the step throws. If the rights cannot be restored, the
            // process ends, because later tests would run as the wrong user.
            if (Root && ::seteuid(0) != 0)
                std::abort();
        }
    } dropped;
    step();
}

// A folder that takes no new file: a writable file is overwritten in place once
// the content is ready; a read-only one is refused and left as it was.
TEST_F(DocumentFile, FolderThatTakesNoNewFileStillSavesAWritableFile)
{
    SetExample();
    // Modes are set before the switch of user, because the other user does not own these files and
    // could not change them. The folder is narrowed last, after both files exist.
    fs::permissions(Dir.Path(), fs::perms::all);
    Spit(Path("writable.mat"), "old");
    Spit(Path("readonly.mat"), "old");
    fs::permissions(Path("writable.mat"), fs::perms::all);
    fs::permissions(Path("readonly.mat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(Dir.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    AsOrdinaryUser([&] {
        Model.WriteToFile(Path("writable.mat"));
        EXPECT_THROW(Model.WriteToFile(Path("readonly.mat")), EFCreateError);
    });
    EXPECT_EQ(Slurp(Path("writable.mat")), File(ExampleRecords));
    EXPECT_EQ(Slurp(Path("readonly.mat")), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 2);
}

// A read-only file in a folder that takes new files is refused too, not
// replaced behind its mode's back; the folder keeps no temporary file.
TEST_F(DocumentFile, ReadOnlyFileIsRefusedAndKeptWhereTheFolderIsWritable)
{
    SetExample();
    fs::permissions(Dir.Path(), fs::perms::all);
    Spit(Path("readonly.mat"), "old");
    // No one has write permission, but the folder does allow new files and renames. The refusal
    // must therefore come from the mode of the file itself.
    fs::permissions(Path("readonly.mat"), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    AsOrdinaryUser([&] {
        try {
            Model.WriteToFile(Path("readonly.mat"));
            ADD_FAILURE() << "a read-only file was replaced";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(e.Message(), "Cannot create file " + Path("readonly.mat"));
        }
    });
    EXPECT_EQ(Slurp(Path("readonly.mat")), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

// Runs a save in a child process (whose limits and death are its own) and
// returns the child's wait status.
template <class TSave>
int InChild(TSave save)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The child leaves through _exit, so it runs neither the destructors of the fixture nor
        // the rest of the tests, which belong to the parent.
        save();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// A save killed at any moment leaves the old file or the new one, whole.
TEST_F(DocumentFile, SaveKilledAtAnyMomentLeavesTheOldFileOrTheNew)
{
    // Thousands of lines make the save last long enough for a kill to land inside it. The old and
    // new contents differ by one added line, so a mixture or a truncated file equals neither.
    for (int i = 0; i < 4000; ++i)
        Lines.Add("y" + std::to_string(i) + ": Sin(C*" + std::to_string(i) + ")+Cos(C/7)");
    Model.SetDesignDefaults();
    const std::string old = Written(Model);
    Lines.Add("last: 1");
    const std::string fresh = Written(Model);
    Spit(Path(), old);
    const auto start = std::chrono::steady_clock::now();
    Model.WriteToFile(Path());
    const auto took = std::chrono::steady_clock::now() - start;
    int killed = 0;
    for (int i = 0; i < 100; ++i) {
        Spit(Path(), old);
        const pid_t child = ::fork();
        if (child == 0) {
            Model.WriteToFile(Path());
            ::_exit(0);
        }
        // The delay runs from 0 at i = 0 through one measured save at i = 50 to 1.98 saves at i =
        // 99. A child that has already finished keeps its process id until waitpid, so the kill
        // cannot reach another process.
        std::this_thread::sleep_for(took * i / 50); // spread over the save (slower in a child) and after it
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // Counts the children that died from the signal; one that finished its save first exits
        // normally. The final check on killed keeps the test from passing when every save had
        // ended in time.
        killed += WIFSIGNALED(status);
        const std::string now = Slurp(Path());
        ASSERT_TRUE(now == old || now == fresh) << "killed after " << i << "/50 of a save: " << now.size() << " bytes";
    }
    EXPECT_GT(killed, 0) << "no save was stopped on its way";
}

// A disk that fills up during the save (here: the file size limit) is an
// error; the old file stays, and no temporary file is left.
TEST_F(DocumentFile, SaveOntoAFullDiskFailsAndKeepsTheOldFile)
{
    for (int i = 0; i < 1000; ++i)
        Lines.Add("y" + std::to_string(i) + ": Sin(C)");
    Spit(Path(), "old");
    // With SIGXFSZ ignored, a write past the limit returns an error instead of ending the process.
    // The thousand lines need over 12000 bytes, well above the limit of 4096. The hard limit is
    // lowered too, and an ordinary process cannot raise it again, so this runs in a child.
    const int status = InChild([&] {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        try {
            Model.WriteToFile(Path());
        } catch (const EFCreateError& e) {
            ::_exit(e.Message() == "Cannot create file " + Path() ? 3 : 4);
        }
    });
    // The exit status has meaning only if the child ended by itself, so a death by signal stops
    // the test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "3: the error names the file; 0: the save claimed success";
    EXPECT_EQ(Slurp(Path()), "old");
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);
}

TEST(ComponentStream, EvaluatorStoresOnlySyntaxCharactersThatDifferFromTheirDefaults)
{
    TkvMathEvaluator evaluator;
    std::string fresh;
    TWriter freshWriter(fresh);
    WriteComponent(freshWriter, evaluator);
    // With nothing to store, three zeros follow the class name: an empty component name, the end
    // of the properties and the end of the children.
    EXPECT_EQ(fresh, "TPF0" + Short("TkvMathEvaluator") + Hex({0, 0, 0}));

    evaluator.SetCloseComment(']');
    std::string changed;
    TWriter writer(changed);
    WriteComponent(writer, evaluator);
    EXPECT_EQ(changed, "TPF0" + Short("TkvMathEvaluator") + Hex({0}) + Short("CloseComment") + Hex({6, 1, ']', 0, 0}));

    // A fresh evaluator has its default characters, so the changed one must come from the stream,
    // while OpenComment, which the stream does not list, keeps its default.
    TkvMathEvaluator read;
    std::istringstream in(changed);
    TReader reader(in);
    ReadComponent(reader, read);
    EXPECT_EQ(read.CloseComment(), ']');
    EXPECT_EQ(read.OpenComment(), '{');
}

} // namespace

} // namespace kv
