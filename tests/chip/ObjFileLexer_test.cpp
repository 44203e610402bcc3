// The object-file line reader: LF, CR LF and a lone CR each end a line, also where a CR LF pair
// is split between two reads; and whole HEX and S-record files with each kind of line end.

#include "chip/ObjFileLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "chip/IntelHexParser.h"
#include "chip/SRecordParser.h"
#include "link/DefinVQX4.h"
#include "tests/chip/ObjFileFixture.h"

namespace quenby::test {
namespace {

using TLines = std::vector<std::string>;

class ObjFileLines : public ObjFileFixture {
protected:
    TLines ReadLines(const std::string &text) {
        const QString path = WriteBinaryFile("lines.txt", TBytes(text.begin(), text.end()));
        TTextLineReader reader;
        EXPECT_TRUE(reader.Open(path));
        TLines lines;
        std::string_view line;
        while (reader.Next(line)) lines.emplace_back(line);
        EXPECT_FALSE(reader.Failed());
        return lines;
    }
};

TEST_F(ObjFileLines, LfCrLfAndALoneCrEachEndOneLine) {
    struct TCase {
        const char *Name;
        std::string Text;
        TLines Lines;
    };
    const std::vector<TCase> cases = {
        {"Lf", "a\nbb\n", {"a", "bb"}},
        {"CrLf", "a\r\nbb\r\n", {"a", "bb"}},
        {"LoneCr", "a\rbb\r", {"a", "bb"}},
        {"Mixed", "a\rb\r\nc\nd", {"a", "b", "c", "d"}},
        {"EmptyLinesCount", "\r\r\n\n\ra", {"", "", "", "", "a"}},
        {"LfCrIsTwoEnds", "a\n\rb", {"a", "", "b"}},
        {"CrCrLfIsTwoEnds", "a\r\r\nb", {"a", "", "b"}},
        {"LastLineWithoutEnd", "a\rb", {"a", "b"}},
        {"OnlyACr", "\r", {""}},
        {"Empty", "", {}},
    };
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(ReadLines(c.Text), c.Lines);
    }
}

// The reader takes the file in chunks of 64 KB: a CR as the chunk's last byte and its LF as the
// next chunk's first are still one line end, and a lone CR there is still one.
TEST_F(ObjFileLines, CrLfSplitBetweenTwoReadsIsOneLineEnd) {
    constexpr std::size_t kChunk = 64 * 1024;
    const std::string first(kChunk - 1, 'x');
    EXPECT_EQ(ReadLines(first + "\r\nnext\r\n"), (TLines{first, "next"}));
    EXPECT_EQ(ReadLines(first + "\rnext\r"), (TLines{first, "next"}));
    EXPECT_EQ(ReadLines(first + "\r\n"), (TLines{first}));
    EXPECT_EQ(ReadLines(first + "\r"), (TLines{first}));
}

// A file written with each kind of line end loads every record, and a bad record is reported
// with the number of its line.
TEST_F(ObjFileLines, HexAndSRecordFilesLoadWholeWithEveryLineEnd) {
    struct TFormat {
        const char *Name;
        TLines Lines;
        int BadLine;
        decltype(&LoadHexFile) Load;
    };
    const std::vector<TFormat> formats = {
        {"Hex",
         {HexLine(0x10, 0, {1}), HexLine(0x11, 0, {2}), HexLine(0x12, 0, {3}, 1), HexLine(0x13, 0, {4}),
          ":00000001FF"},
         3,
         &LoadHexFile},
        {"SRecord",
         {"S00600004844521B", SRecLine(1, 0x10, {1}), SRecLine(1, 0x11, {2}), SRecLine(1, 0x12, {3}, 1),
          SRecLine(1, 0x13, {4}), "S9030000FC"},
         4,
         &LoadS19File},
    };
    for (const TFormat &f : formats) {
        for (const auto &[eol, eolName] : {std::pair{"\n", "LF"}, {"\r\n", "CR LF"}, {"\r", "CR"}}) {
            SCOPED_TRACE(std::string(f.Name) + " " + eolName);
            gImageBuf.fill(0xFF);
            const QString path = WriteTextFile("app.txt", f.Lines, eol);
            prompts.QueueAnswer(TPromptAnswer::Ok);
            std::uint32_t lowest = 0, highest = 0, sum = 0;
            const std::size_t before = prompts.Recorded().size();
            EXPECT_TRUE(f.Load(path, 0, gImageBuf, lowest, highest, sum).Done());
            EXPECT_EQ(TBytes(gImageBuf.begin() + 0x10, gImageBuf.begin() + 0x14), (TBytes{1, 2, 3, 4}));
            EXPECT_EQ(highest, 0x13u);
            EXPECT_EQ(sum, 10u);
            ASSERT_EQ(prompts.Recorded().size(), before + 1);
            EXPECT_EQ(prompts.Recorded().back().Text,
                      QStringLiteral("Line %1 Data Error : 4.").arg(f.BadLine));
        }
    }
}

}  // namespace
}  // namespace quenby::test
