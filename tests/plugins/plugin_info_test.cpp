// What the three plug-ins say about themselves, which files they claim, and the progress
// callback's stop request.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "tests/plugins/ifpi/pi_encoder.h"
#include "tests/plugins/ifxld4/q4_encoder.h"
#include "tests/support/spi_host.h"

namespace {

using testsupport::SpiPlugin;

// The string is built with an explicit length of 13 so that the trailing 0x1A is part of it. The
// 32 header bytes and the byte runs after them are appended in file order.
std::vector<uint8_t> SomeMag() {
    // Signature, text, header of a 16 x 1 picture whose only row is data: enough to decode.
    std::string f("MAKI02  ZORV\x1A", 13);
    const uint8_t header[32] = {0,  0, 0, 0, 0, 0, 0, 0, 15, 0, 0, 0, 80, 0, 0, 0,
                                81, 0, 0, 0, 0, 0, 0, 0, 81, 0, 0, 0, 8,  0, 0, 0};
    f.append(reinterpret_cast<const char*>(header), sizeof header);
    f.append(48, '\x80'); // palette
    f.append(1, '\0');    // flags: two data words each
    f.append(8, '\x12');  // data
    return {f.begin(), f.end()};
}

// A 4 x 4 picture with every pixel at palette index 2, built by the test Pi encoder.
std::vector<uint8_t> SomePi() {
    magtest::PiImage image;
    image.width = 4;
    image.height = 4;
    image.indices.assign(16, 2);
    return magtest::EncodePi(image);
}

// A picture of the encoder's fixed size, with every pixel at index 1.
std::vector<uint8_t> SomeQ4() {
    magtest::Q4Image image;
    image.indices.assign(magtest::kQ4Width * magtest::kQ4Height, 1);
    return magtest::EncodeQ4(image);
}

// sample is a function, so each call yields a new vector and no test changes another test's bytes.
struct Expected {
    const char* file;
    const char* name;
    const char* patterns;
    std::vector<uint8_t> (*sample)();
};

const Expected kPlugins[] = {
    {"ifmag.spi", "Zorvane MAG plug-in 1.01", "*.mag", SomeMag},
    {"ifpi.spi", "Zorvane Pi plug-in 1.01", "*.pi", SomePi},
    {"ifxld4.spi", "Zorvane XLD4 plug-in 1.01", "*.q4", SomeQ4},
};

// The buffer is pre-filled with '#' and cut to the returned count, so only what the plug-in claims
// to have written is compared. A zero or negative count gives "". For example, a return of 4 on
// index 0 gives "00IN".
std::string Info(const SpiPlugin& plugin, int32_t n, int32_t length = 256) {
    std::string buffer(size_t(length), '#');
    const int32_t written = plugin.getPluginInfo(n, buffer.data(), length);
    return buffer.substr(0, size_t(std::max(written, 0)));
}

TEST(PluginInfo, NamesPatternsAndEnd) {
    for (const Expected& e : kPlugins) {
        SCOPED_TRACE(e.file);
        SpiPlugin plugin(e.file);
        ASSERT_TRUE(plugin.complete());
        EXPECT_EQ(Info(plugin, 0), "00IN");
        EXPECT_EQ(Info(plugin, 1), e.name);
        EXPECT_EQ(Info(plugin, 2), e.patterns);
        EXPECT_FALSE(Info(plugin, 3).empty());
        EXPECT_EQ(Info(plugin, 4), "");
        EXPECT_EQ(Info(plugin, -1), "");
        // A 4-byte buffer receives the first four characters of the name and no terminator, and
        // the call reports 4.
        char small[4];
        EXPECT_EQ(plugin.getPluginInfo(1, small, 4), 4); // cut to the buffer, no terminator room
        EXPECT_EQ(std::string(small, 4), std::string(e.name, 4));
    }
}

TEST(PluginInfo, EachClaimsItsOwnFilesOnly) {
    for (const Expected& e : kPlugins) {
        SpiPlugin plugin(e.file);
        ASSERT_TRUE(plugin.complete());
        for (const Expected& other : kPlugins) {
            SCOPED_TRACE(std::string(e.file) + " on a file for " + other.file);
            // Samples are matched by address in kPlugins, so each plug-in must claim and decode
            // exactly its own sample and refuse the other two.
            const bool own = &e == &other;
            // The host's 2 KiB head buffer.
            std::vector<uint8_t> head = other.sample();
            head.resize(2048, 0);
            EXPECT_EQ(plugin.isSupported("x", uintptr_t(head.data())) != 0, own);
            // A file descriptor, which must be read without moving its position.
            const auto path = testsupport::WriteTempFile("sniff.bin", other.sample());
            const int fd = ::open(path.c_str(), O_RDONLY);
            ASSERT_GE(fd, 0);
            // The descriptor path must give the same answer as the buffer path and leave the read
            // position at 0.
            EXPECT_EQ(plugin.isSupported(path.c_str(), uintptr_t(fd)) != 0, own);
            EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
            ::close(fd);
            // And each decodes its own.
            testsupport::Picture picture;
            EXPECT_EQ(plugin.Decode(other.sample(), picture) == SPI_OK, own);
        }
    }
}

// Asks to abort on the very first progress report.
int32_t StopAtOnce(int32_t, int32_t, int32_t) {
    return 1;
}

TEST(PluginInfo, ProgressCallbackCanStopTheDecoding) {
    // Taken before any plug-in is loaded and compared after all three have run, so handles left by
    // any plug-in are counted.
    const size_t before = GlobalLiveHandles();
    for (const Expected& e : kPlugins) {
        SCOPED_TRACE(e.file);
        SpiPlugin plugin(e.file);
        const auto bytes = e.sample();
        HGLOBAL32 info = 0, bits = 0;
        EXPECT_EQ(plugin.getPicture(reinterpret_cast<const char*>(bytes.data()),
                                    int32_t(bytes.size()), SPI_INPUT_MEMORY, &info, &bits,
                                    StopAtOnce, 0),
                  SPI_ABORTED);
        EXPECT_EQ(info, 0u);
        // Neither the information handle nor the bits handle may be delivered after an abort.
        EXPECT_EQ(bits, 0u);
    }
    EXPECT_EQ(GlobalLiveHandles(), before);
}

} // namespace
