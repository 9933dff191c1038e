/*
 * Gives the view tests a fresh setup for each test: a root folder under the temp directory, named
 * by process id and test name, with a config folder set as XDG_CONFIG_HOME and an empty start
 * folder as the working directory, all put back in TearDown. Message boxes are caught: each
 * request is appended to boxes, the optional whileBoxOpen hook runs while the box counts as open,
 * and answer is returned as its result. The bitmap writers build 24-bit BMP files byte by byte in
 * little-endian order. RunFromEventLoop queues an action so that it runs inside the event loop,
 * giving up after a deadline.
 */
#include "tests/view/program_fixture.h"

#include "browser/imagewin.h"
#include "shell/program_windows.h"
#include "vcl/forms.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaObject>

#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace viewtest {

namespace {

// Low byte first, the little-endian order that BMP header fields use.
void Put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xFF));
}

constexpr int kEventLoopDeadlineMs = 5000;

} // namespace

void WriteBmp(const fs::path& path, int width, int height, uint32_t rgb) {
    // Each pixel row is padded to a multiple of four bytes: width 30 gives 90 bytes, rounded up to
    // 92; width 5 gives 15, rounded up to 16.
    const uint32_t stride = (uint32_t(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = stride * uint32_t(height);
    std::string file;
    file += "BM";
    Put32(file, 54 + pixelBytes);
    Put32(file, 0);
    // The pixel data starts after the 14-byte file header and the 40-byte info header that follows
    // it.
    Put32(file, 54);
    Put32(file, 40);
    Put32(file, uint32_t(width));
    // A positive height means the rows are stored bottom-up; since every row here is the same, the
    // order doesn't change the picture.
    Put32(file, uint32_t(height));
    Put16(file, 1);
    Put16(file, 24);
    Put32(file, 0);
    Put32(file, pixelBytes);
    Put32(file, 2835);
    Put32(file, 2835);
    Put32(file, 0);
    Put32(file, 0);
    std::string row;
    for (int x = 0; x < width; ++x) {
        // Each pixel is stored blue, green, red, taken from rgb's low byte upward, so rgb reads as
        // 0xRRGGBB.
        row.push_back(char(rgb & 0xFF));
        row.push_back(char((rgb >> 8) & 0xFF));
        row.push_back(char((rgb >> 16) & 0xFF));
    }
    row.resize(stride, '\0');
    for (int y = 0; y < height; ++y)
        file += row;
    WriteBytes(path, file);
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

void ProgramTest::SetUp() {
    root = fs::temp_directory_path() /
           ("zorvane-view-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Removed first so that nothing left under the same process id and test name leaks into this
    // test.
    fs::remove_all(root);
    configFolder = MakeFolder("config");
    if (const char* home = std::getenv("XDG_CONFIG_HOME")) {
        hadConfigHome_ = true;
        savedConfigHome_ = home;
    }
    ::setenv("XDG_CONFIG_HOME", configFolder.c_str(), 1);
    // The file list reads the working directory while the browser is built: an empty one.
    savedWorkingDirectory_ = fs::current_path();
    fs::current_path(MakeFolder("start"));
    // Every box shown during the test goes to boxes, not to the screen; the previous answerer is
    // kept and restored in TearDown.
    savedAnswerer_ = vcl::SetMessageBoxAnswerer([this](const vcl::MessageBoxRequest& request) {
        boxes.push_back(request);
        if (whileBoxOpen) whileBoxOpen(request);
        return answer;
    });
}

void ProgramTest::TearDown() {
    // The windows are destroyed while the answerer and working directory are still the test's own,
    // and only then is each restored.
    DestroyForms();
    vcl::SetMessageBoxAnswerer(std::move(savedAnswerer_));
    fs::current_path(savedWorkingDirectory_);
    if (hadConfigHome_)
        ::setenv("XDG_CONFIG_HOME", savedConfigHome_.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    fs::remove_all(root);
}

void ProgramTest::CreateForms() {
    CreateProgramWindows();
}

void ProgramTest::DestroyForms() {
    DestroyProgramWindows();
}

void ProgramTest::Restart() {
    DestroyForms();
    // Tests move the working directory (opening a folder does), and the windows read it while they
    // are built, so Restart goes back to the empty start folder first.
    fs::current_path(root / "start");
    CreateForms();
}

fs::path ProgramTest::MakeFolder(const std::string& name) {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    return folder;
}

fs::path ProgramTest::MakePictureFolder(const std::string& name,
                                        const std::vector<std::string>& files) {
    const fs::path folder = MakeFolder(name);
    int i = 0;
    for (const std::string& file : files) {
        // Each file gets its own size and colour: i = 0 gives 20x10 in 0x102030, and i = 1 gives
        // 21x11 in 0x204060.
        WriteBmp(folder / file, 20 + i, 10 + i, 0x102030u * uint32_t(i + 1));
        ++i;
    }
    return folder;
}

void ProgramTest::OpenFolder(const fs::path& folder) {
    ImageForm->DirectoryListBox1->SetDirectory(folder.string());
}

void ProgramTest::RunFromEventLoop(const std::function<void()>& action) {
    bool ran = false;
    QMetaObject::invokeMethod(
        qApp,
        [&] {
            ran = true;
            action();
        },
        Qt::QueuedConnection);
    // Events are pumped in 50 ms slices until the queued call has run or 5 seconds pass;
    // ASSERT_TRUE then fails the test if it never ran.
    const QDeadlineTimer deadline(kEventLoopDeadlineMs);
    while (!ran && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(ran) << "the event loop did not run the handler";
}

std::vector<std::string> ProgramTest::ErrorTexts() const {
    std::vector<std::string> texts;
    for (const vcl::MessageBoxRequest& box : boxes)
        if (box.icon == vcl::MsgIcon::Error) texts.push_back(box.text);
    return texts;
}

} // namespace viewtest
