// zorvane-decode's command line, its exit statuses and the size it draws metafiles at.
#include "tools/zorvane-decode/defaults.h"
#include "tools/zorvane-decode/exit_status.h"
#include "tools/zorvane-decode/metafile_size.h"
#include "tools/zorvane-decode/options.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using decodetool::Options;
using decodetool::ParseArguments;

// Checks that ParseArguments keeps its contract: it sets an error text exactly when it returns no
// options.
std::optional<Options> Parse(const std::vector<std::string>& arguments) {
    std::string error;
    std::optional<Options> options = ParseArguments(arguments, error);
    EXPECT_EQ(options.has_value(), error.empty()) << error;
    return options;
}

TEST(DecodeArgumentsTest, TodaysFormsKeepTheirMeaning) {
    auto o = Parse({"a.mag"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->files, std::vector<std::string>{"a.mag"});
    EXPECT_TRUE(o->outputFile.empty());

    // The second file name becomes the output file rather than a second input.
    o = Parse({"--preview", "a.jpg", "out.png"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->preview);
    EXPECT_EQ(o->files, std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(o->outputFile, "out.png");

    // An option placed after the file is still recognised.
    o = Parse({"a.pic", "--info"});
    ASSERT_TRUE(o);
    EXPECT_TRUE(o->info);
}

TEST(DecodeArgumentsTest, OutputFolderTakesEveryFileAndOptionsMayFollowThem) {
    // "--" ends the options, so "-c.bmp" counts as a file. With -o, every remaining name is an
    // input and outputFile stays empty.
    auto o = Parse({"-o", "out", "a.mag", "b.pic", "--size=640x480", "--", "-c.bmp"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->outputFolder, "out");
    EXPECT_EQ(o->files, (std::vector<std::string>{"a.mag", "b.pic", "-c.bmp"}));
    ASSERT_TRUE(o->size);
    EXPECT_EQ(o->size->width, 640);
    EXPECT_EQ(o->size->height, 480);
    EXPECT_TRUE(o->outputFile.empty());

    // --size also takes its value as the next argument. A single number sets only the width,
    // leaving height 0.
    o = Parse({"a.mag", "--output=dir", "--size", "300"});
    ASSERT_TRUE(o);
    EXPECT_EQ(o->outputFolder, "dir");
    EXPECT_EQ(o->size->height, 0) << "the width alone keeps the aspect";
}

TEST(DecodeArgumentsTest, HelpAndVersionNeedNoFile) {
    EXPECT_EQ(Parse({"--help"})->action, Options::Action::Help);
    // Help wins even when a file is also given.
    EXPECT_EQ(Parse({"-h", "x.mag"})->action, Options::Action::Help);
    EXPECT_EQ(Parse({"--version"})->action, Options::Action::Version);
    EXPECT_NE(decodetool::HelpText().find("-o, --output FOLDER"), std::string::npos);
    // rfind with position 0 tests only for a prefix.
    EXPECT_EQ(decodetool::VersionText().rfind("zorvane-decode ", 0), 0u);
}

TEST(DecodeArgumentsTest, MistakesAreRefusedWithAReason) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--info"},
        {"a.mag", "b.png", "c.png"}, // several files without a folder
        {"--info", "a.mag", "out.png"},
        {"--info", "-o", "dir", "a.mag"},
        {"-o"},
        {"-o", "", "a.mag"},
        {"--size", "a.wmf"},
        {"--size=0", "a.wmf"},
        {"--size=-5", "a.wmf"},
        {"--size=100x", "a.wmf"},
        {"--size=100y100", "a.wmf"},
        {"--size=8193", "a.wmf"},
        {"--size=8192x8192", "a.wmf"}, // each side allowed, the area is not
        {"--size=99999999999999999999", "a.wmf"},
        {"--frobnicate", "a.mag"},
        {"--preview=yes", "a.jpg"},
    };
    for (const auto& arguments : cases) {
        std::string error;
        std::string shown;
        for (const auto& a : arguments)
            shown += "[" + a + "]";
        // Each argument is shown in brackets so that an empty one is visible in the failure
        // message.
        EXPECT_FALSE(ParseArguments(arguments, error)) << shown;
        EXPECT_FALSE(error.empty()) << shown;
    }
}

TEST(DecodeExitStatusTest, NoFailureEverReadsAsSuccess) {
    struct Case {
        int32_t loadResult;
        int status;
    };
    // The table shows that 0 to 63 pass through unchanged, -1 becomes 65, and 64, -2 and anything
    // larger or more negative become 66.
    const Case cases[] = {
        {0, 0},    {1, 1},    {2, 2},          {3, 3},          {8, 8},   {10, 10},
        {20, 20},  {63, 63},  {64, 66},        {-1, 65},        {-2, 66}, {255, 66},
        {256, 66}, {512, 66}, {INT32_MIN, 66}, {INT32_MAX, 66},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodetool::ExitStatusForLoadResult(c.loadResult), c.status) << c.loadResult;
    // The sweep checks three rules: the status always fits 0..125, it is 0 only for a load result
    // of 0, and a failure never reuses the usage status.
    for (int32_t code = -1000; code <= 1000; ++code) {
        const int status = decodetool::ExitStatusForLoadResult(code);
        EXPECT_TRUE(status >= 0 && status <= 125) << code;
        EXPECT_EQ(status == 0, code == 0) << code;
        if (code != 0) {
            EXPECT_NE(status, decodetool::kExitUsage) << code;
        }
    }
}

TEST(MetafileOutputSizeTest, FitsTheBoxOrTheRequest) {
    using decodetool::MetafileOutputSize;
    using decodetool::PixelSize;
    using decodetool::RequestedSize;
    constexpr int box = decodetool::kMetafileDefaultBox;
    struct Case {
        PixelSize frame;
        std::optional<RequestedSize> requested;
        PixelSize expected;
    };
    // Frames larger than the box shrink keeping their ratio: 16384x8192 gives box by box/2, and
    // 100x40000 gives width 5. A requested width alone keeps the ratio, so 320 on 640x480 gives
    // 240. A request of 8000 on 10x1000 caps the height at 8192, giving 10*8192/1000 = 81 wide.
    const Case cases[] = {
        {{640, 480}, std::nullopt, {640, 480}},
        {{box, 10}, std::nullopt, {box, 10}},
        {{32767, 32767}, std::nullopt, {box, box}},
        {{16384, 8192}, std::nullopt, {box, box / 2}},
        {{100, 40000}, std::nullopt, {5, box}},
        {{40000, 1}, std::nullopt, {box, 1}},
        {{0, 100}, std::nullopt, {0, 0}},
        {{640, 480}, RequestedSize{320, 0}, {320, 240}},
        {{640, 480}, RequestedSize{100, 300}, {100, 300}},
        {{32767, 32767},
         RequestedSize{8192, 0},
         {int(std::sqrt(double(decodetool::kMetafileMaxPixels))),
          int(std::sqrt(double(decodetool::kMetafileMaxPixels)))}},
        {{10, 1000}, RequestedSize{8000, 0}, {81, 8192}},
    };
    for (const Case& c : cases) {
        const PixelSize size = MetafileOutputSize(c.frame, c.requested);
        EXPECT_EQ(size.width, c.expected.width) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(size.height, c.expected.height) << c.frame.width << "x" << c.frame.height;
        // The drawn area never exceeds the larger of the pixel limit and the requested area.
        EXPECT_LE(
            int64_t{size.width} * size.height,
            std::max<int64_t>(decodetool::kMetafileMaxPixels,
                              c.requested ? int64_t{c.requested->width} * c.requested->height : 0));
    }
}

} // namespace
