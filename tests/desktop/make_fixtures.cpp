// Writes tall-pixels.p2, a PIC2 picture of colour shapes whose pixels are twice as tall as wide
// (no public samples of the format exist), with the tests' own encoder, into the folder given.
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/plugins/ifpic2/pic2_encoder.h"
#include "tests/plugins/ifpic2/pic2_images.h"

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: desktop_make_fixtures FOLDER\n");
        return 64;
    }
    const std::string folder = argv[1];
    if (!Write(folder + "/tall-pixels.p2", Pic2Fixture())) {
        std::fprintf(stderr, "cannot write into %s\n", folder.c_str());
        return 1;
    }
    return 0;
}
