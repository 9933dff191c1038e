/*
 * Builds each browser test's world: SetUp gives the test a fresh folder tree under the temporary
 * directory, points XDG_CONFIG_HOME at a config folder there so stored settings stay per test, and
 * installs an answerer that records every message box in boxes_. Tests make picture folders with
 * Folder, build the window with Open or OpenHere, and read the page back through PaneNames and
 * LabelTexts. TearDown destroys the window before it restores the working directory and deletes
 * the tree.
 */
#include "fixture.h"

#include "vcl/forms.h"
#include "vcl/registry.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;

namespace browsertest {

void WriteBmp(const fs::path& path, int width, int height, uint32_t rgb) {
    // BMP rows are padded to a multiple of four bytes: width 4 gives 12 bytes as is, and width 5
    // gives 15, rounded up to 16.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t imageSize = static_cast<uint32_t>(stride * height);
    std::string bytes;
    auto put16 = [&](uint16_t v) { bytes.append({char(v & 0xFF), char(v >> 8)}); };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(char((v >> (8 * i)) & 0xFF));
    };
    // A 14-byte file header plus a 40-byte info header is why the pixels start at offset 54. A 4
    // by 3 picture has 36 bytes of pixels and makes a file of 90.
    bytes += "BM";
    put32(54 + imageSize);
    put32(0);
    put32(54);
    put32(40);
    put32(static_cast<uint32_t>(width));
    put32(static_cast<uint32_t>(height));
    put16(1);
    put16(24);
    put32(0);
    put32(imageSize);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    std::string row;
    // Pixels are stored blue first, so rgb is read as 0xRRGGBB: 0x102030 writes the bytes 0x30,
    // 0x20, 0x10.
    for (int x = 0; x < width; ++x)
        row += {char(rgb & 0xFF), char((rgb >> 8) & 0xFF), char((rgb >> 16) & 0xFF)};
    row.resize(static_cast<size_t>(stride), '\0');
    for (int y = 0; y < height; ++y)
        bytes += row;
    std::ofstream(path, std::ios::binary) << bytes;
}

void BrowserFixture::SetUp() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id, suite and test name keep concurrent runs and separate tests apart.
    // remove_all clears anything a previous run of the same name left.
    root_ = fs::temp_directory_path() / ("zorvane-browser-" + std::to_string(::getpid()) + "-" +
                                         info->test_suite_name() + "-" + info->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    config_ = root_ / "config";
    fs::create_directories(config_);
    // Settings are written under this folder, so each test starts with no stored values, and
    // StoreInteger and StoreString reach only this test.
    setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    previous_ = fs::current_path();
    answerer_ = std::make_unique<vcl::ScopedMessageBoxAnswerer>(
        [this](const vcl::MessageBoxRequest& request) {
            // answer_ is read again at each box, so a test may change it between boxes.
            boxes_.push_back(request);
            return answer_;
        });
}

void BrowserFixture::TearDown() {
    // The window goes first, while the answerer still records boxes. The working directory is
    // restored before root_ is removed, since tests leave it inside root_.
    form_.reset();
    vcl::Application->OnHint = nullptr;
    answerer_.reset();
    fs::current_path(previous_);
    fs::remove_all(root_);
}

fs::path BrowserFixture::Folder(const std::string& name, int count) {
    const fs::path folder = root_ / name;
    fs::create_directories(folder);
    for (int i = 0; i < count; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "f%02d.bmp", i);
        // The colour changes with the index, so f01.bmp is 0x204060. Only the low 24 bits are
        // written.
        WriteBmp(folder / file, 4, 3, 0x102030u * static_cast<uint32_t>(i + 1));
    }
    return folder;
}

TImageForm* BrowserFixture::Open(const fs::path& folder) {
    fs::current_path(folder);
    return OpenHere();
}

TImageForm* BrowserFixture::OpenHere() {
    form_ = std::make_unique<TImageForm>(nullptr);
    form_->DoCreate();
    return form_.get();
}

void BrowserFixture::AsFromEventLoop(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        vcl::Application->HandleException();
    }
}

std::vector<std::string> BrowserFixture::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const vcl::MessageBoxRequest& box : boxes_)
        if (box.icon == vcl::MsgIcon::Error) texts.push_back(box.text);
    return texts;
}

namespace {
constexpr uid_t kNobody = 65534;
} // namespace

ScopedUnprivileged::ScopedUnprivileged() {
    // Only root is changed; for any other user holds_ stays true and the destructor does nothing.
    // A failed seteuid leaves dropped_ false, so Holds reports false and nothing is restored.
    if (::geteuid() != 0) return;
    dropped_ = ::seteuid(kNobody) == 0;
    holds_ = dropped_;
}

ScopedUnprivileged::~ScopedUnprivileged() {
    if (dropped_ && ::seteuid(0) != 0) std::abort(); // the rest of the run needs its rights back
}

void BrowserFixture::StoreInteger(const std::string& name, int value) {
    vcl::TRegistry registry;
    registry.OpenKey("\\Software\\Quillat", true);
    registry.WriteInteger(name, value);
}

void BrowserFixture::StoreString(const std::string& name, const std::string& value) {
    vcl::TRegistry registry;
    registry.OpenKey("\\Software\\Quillat", true);
    registry.WriteString(name, value);
}

std::vector<std::string> BrowserFixture::PaneNames() const {
    std::vector<std::string> names;
    for (int k = 1; k <= kSlotCount; ++k) {
        const std::string& path = form_->Pane(k)->PictureName();
        names.push_back(path.empty() ? "" : fs::path(path).filename().string());
    }
    return names;
}

std::vector<std::string> BrowserFixture::LabelTexts() const {
    std::vector<std::string> texts;
    for (int k = 1; k <= kSlotCount; ++k)
        texts.push_back(form_->SlotLabel(k)->Caption());
    return texts;
}

std::vector<std::string> BrowserFixture::Expected(int first, int last, const char* empty) {
    std::vector<std::string> names;
    // Names stop at kSlotCount, and first > last gives none. So Expected(24, 29, kNoFileText) is
    // six names followed by six kNoFileText, and Expected(0, -1) is all empty strings.
    for (int i = first; i <= last && names.size() < kSlotCount; ++i) {
        char file[16];
        std::snprintf(file, sizeof file, "f%02d.bmp", i);
        names.emplace_back(file);
    }
    names.resize(kSlotCount, empty);
    return names;
}

} // namespace browsertest
