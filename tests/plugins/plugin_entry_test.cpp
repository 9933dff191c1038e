// The entry points as the host and other hosts call them: information strings, the format sniff,
// files at an offset, the progress callback.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "tests/plugins/ifpic/pic_fixtures.h"
#include "tests/plugins/ifpic2/pic2_fixtures.h"
#include "tests/support/spi_host.h"

namespace {

using namespace pictest;
using testsupport::Picture;
using testsupport::SpiPlugin;

// One row per plug-in: the library to load, the exact strings getPluginInfo must give at index 1
// (name) and index 2 (file pattern), and a sample file that plug-in decodes.
struct PluginCase {
    const char* file;
    const char* name;
    const char* pattern;
    std::vector<uint8_t> sample;
};

// Each call builds a new vector. SniffsItsOwnFormatOnly tells a plug-in's own sample apart by
// address, so it keeps a single copy and loops over that.
std::vector<PluginCase> Plugins() {
    return {{"ifpic.spi", "Zorvane PIC plug-in 1.01", "*.pic", Pic16Colours()},
            {"ifpic2.spi", "Zorvane PIC2 plug-in 1.01", "*.p2",
             Pic2FileOf(3, 0, 0, 3, 2, {FastThreeBit()})}};
}

// The name is appended directly to the test temp directory, and an earlier file of the same name
// is overwritten. The stream is a temporary, so it is flushed and closed at the end of the
// statement, before the path is returned and read.
std::string TempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(PicPluginEntry, InformationStrings) {
    for (const PluginCase& p : Plugins()) {
        SCOPED_TRACE(p.file);
        SpiPlugin plugin(p.file);
        ASSERT_TRUE(plugin.loaded());
        char buffer[64];
        // The returned count leaves out the terminator: "00IN" gives 4. A 64-byte buffer is large
        // enough for every string checked here.
        EXPECT_EQ(plugin.getPluginInfo(0, buffer, sizeof buffer), 4);
        EXPECT_STREQ(buffer, "00IN");
        EXPECT_EQ(plugin.getPluginInfo(1, buffer, sizeof buffer), int32_t(strlen(p.name)));
        EXPECT_STREQ(buffer, p.name);
        // Index 3 only has to yield some text; its content is not checked.
        EXPECT_GT(plugin.getPluginInfo(2, buffer, sizeof buffer), 0);
        EXPECT_STREQ(buffer, p.pattern);
        EXPECT_GT(plugin.getPluginInfo(3, buffer, sizeof buffer), 0);
        // Indexes past the last string, and negative ones, return 0 rather than an error.
        EXPECT_EQ(plugin.getPluginInfo(4, buffer, sizeof buffer), 0);
        EXPECT_EQ(plugin.getPluginInfo(-1, buffer, sizeof buffer), 0);
    }
}

TEST(PicPluginEntry, SniffsItsOwnFormatOnly) {
    const auto plugins = Plugins();
    for (const PluginCase& p : plugins) {
        SCOPED_TRACE(p.file);
        SpiPlugin plugin(p.file);
        ASSERT_TRUE(plugin.loaded());
        for (const PluginCase& other : plugins) {
            // Samples are matched by address in the shared vector, so a plug-in must accept
            // exactly one of them, its own.
            const bool own = &other == &p;
            std::vector<uint8_t> head = other.sample;
            // Padded with zeros to 2048 bytes, the size of the head buffer the host passes. The
            // second argument of isSupported carries either that buffer's address or a file
            // descriptor, both as uintptr_t.
            head.resize(2048, 0);
            EXPECT_EQ(plugin.isSupported("x", uintptr_t(head.data())) != 0, own) << other.file;
            // Through a descriptor, which must keep its position.
            const std::string path = TempFile("sniff", other.sample);
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            EXPECT_EQ(plugin.isSupported(path.c_str(), uintptr_t(fd)) != 0, own) << other.file;
            // The sniff may read from the descriptor but must leave its position at 0, where the
            // host expects to start reading.
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
            ::close(fd);
        }
    }
}

// The host retries a picture at offset 128 (a file with a 128-byte prefix from another system).
TEST(PicPluginEntry, FilesFromAnOffset) {
    for (const PluginCase& p : Plugins()) {
        SCOPED_TRACE(p.file);
        SpiPlugin plugin(p.file);
        ASSERT_TRUE(plugin.loaded());
        // Snapshot of live memory handles, so that every decode below, including the failing ones,
        // is shown to free what it allocated.
        const size_t handles = GlobalLiveHandles();
        // A 128-byte prefix of spaces: read from offset 0, the plug-in sees only spaces and
        // refuses the file.
        std::vector<uint8_t> prefixed(128, 0x20);
        prefixed.insert(prefixed.end(), p.sample.begin(), p.sample.end());
        const std::string path = TempFile("offset", prefixed);
        Picture picture, direct;
        EXPECT_EQ(plugin.DecodeFile(path, 0, picture), SPI_NOT_SUPPORTED);
        ASSERT_EQ(plugin.DecodeFile(path, 128, picture), SPI_OK);
        ASSERT_EQ(plugin.Decode(p.sample, direct), SPI_OK);
        EXPECT_EQ(picture.rgb, direct.rgb);
        SpiPictureInfo info{};
        EXPECT_EQ(plugin.getPictureInfo(path.c_str(), 0, SPI_INPUT_FILE, &info), SPI_NOT_SUPPORTED);
        EXPECT_EQ(plugin.getPictureInfo(path.c_str(), 128, SPI_INPUT_FILE, &info), SPI_OK);
        EXPECT_EQ(info.width, direct.width);
        // An offset past the end of the file is a read error, not a refusal.
        EXPECT_EQ(plugin.DecodeFile(path, 100000, picture), SPI_FILE_READ_ERROR);
        EXPECT_EQ(plugin.DecodeFile(testing::TempDir() + "missing.pic", 0, picture),
                  SPI_FILE_READ_ERROR);
        // A missing file is a read error, but an existing empty file is simply not this format.
        EXPECT_EQ(plugin.DecodeFile(TempFile("empty", {}), 0, picture), SPI_NOT_SUPPORTED);
        EXPECT_EQ(GlobalLiveHandles(), handles);
    }
}

TEST(PicPluginEntry, ProgressCallbackCanStop) {
    for (const PluginCase& p : Plugins()) {
        SCOPED_TRACE(p.file);
        SpiPlugin plugin(p.file);
        ASSERT_TRUE(plugin.loaded());
        const size_t handles = GlobalLiveHandles();
        for (int stopAt : {0, 1}) {
            // Static, so that the capture-less lambda below can convert to the plain function
            // pointer getPicture takes. With stop at 0 the first progress call asks to abort; with
            // stop at 1 the second one does.
            static int calls, stop;
            calls = 0;
            stop = stopAt;
            auto progress = [](int32_t, int32_t, int32_t data) -> int32_t {
                EXPECT_EQ(data, 77);
                // Returns nonzero, which is the abort request, exactly on call number stop. Every
                // earlier call returns 0 and lets decoding go on.
                return calls++ == stop;
            };
            HGLOBAL32 info = 0, bits = 0;
            EXPECT_EQ(plugin.getPicture(reinterpret_cast<const char*>(p.sample.data()),
                                        int32_t(p.sample.size()), SPI_INPUT_MEMORY, &info, &bits,
                                        progress, 77),
                      SPI_ABORTED);
            // An aborted decode hands back no information handle.
            EXPECT_EQ(info, 0u);
        }
        EXPECT_EQ(GlobalLiveHandles(), handles);
    }
}

} // namespace
