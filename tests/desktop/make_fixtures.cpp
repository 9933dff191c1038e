// Writes the PIC2 and Q4 pictures the desktop tests read (no public samples of either exist),
// with the tests' own encoders: fixture.p2 (colour shapes, pixels twice as tall as wide) and
// fixture.q4 (coloured bands) into the folder given.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugins_mag/q4_encoder.h"
#include "tests/plugins_pic/pic2_encoder.h"
#include "tests/plugins_pic/pic2_images.h"

namespace {

bool Write(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

std::vector<uint8_t> Pic2Fixture() {
    constexpr uint32_t kWidth = 96, kHeight = 64;
    constexpr int kComponentBits = 8;
    pictest::Pic2File file;
    file.componentBits = kComponentBits;
    file.xAspect = 1; // pixels twice as tall as wide
    file.yAspect = 2;
    file.width = kWidth;
    file.height = kHeight;
    pictest::Pic2Block block;
    block.coding = pictest::Pic2Coding::Fast;
    block.width = kWidth;
    block.height = kHeight;
    block.values =
        pictest::MakeValues(pictest::Pattern::Shapes, kWidth, kHeight, kComponentBits, 7);
    file.blocks.push_back(block);
    return pictest::EncodePic2(file);
}

std::vector<uint8_t> Q4Fixture() {
    magtest::Q4Image image;
    image.indices.resize(magtest::kQ4Width * magtest::kQ4Height);
    for (size_t y = 0; y < magtest::kQ4Height; ++y)
        for (size_t x = 0; x < magtest::kQ4Width; ++x)
            image.indices[y * magtest::kQ4Width + x] = uint8_t((x / 80 + y / 100 * 8) % 16);
    for (unsigned i = 0; i < 16; ++i)
        image.levels[i] = {uint8_t(i * 5 % 16), uint8_t(15 - i), uint8_t(i * 11 % 16)};
    return magtest::EncodeQ4(image);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fixtures FOLDER\n");
        return 64;
    }
    const std::string folder = argv[1];
    if (!Write(folder + "/fixture.p2", Pic2Fixture()) ||
        !Write(folder + "/fixture.q4", Q4Fixture())) {
        std::fprintf(stderr, "cannot write the fixtures into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
