// Plug-in libraries that are missing or lack an entry point their path calls.
#include "pane_fixture.h"

#include "platform/dynlib.h"
#include "tests/support/param_names.h"

using spiscript::PictureReply;

namespace {

using IncompletePluginTest = PaneTest;

// One missing-library case: the file path to load and the reason the box must show, which the box
// follows with the path in square brackets.
struct MissingCase {
    const char* path;
    const char* reason;
};

// Prints only the path, so a failing case is named by the file it loaded.
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.path;
}

class MissingLibraryTest : public PaneTest, public ::testing::WithParamInterface<MissingCase> {};

// The box must open exactly once, and the state captured while it is open must still show Error 0
// and the path as the picture name. Only after it closes does Error become 20 and the name become
// empty. The upper-case ".JPE" case shows that the extension picks the same library whatever its
// case.
TEST_P(MissingLibraryTest, ReportedWithTheLabelAndCode20AfterTheBox) {
    const MissingCase c = GetParam();
    pane->SetPictureName(c.path);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, std::string(c.reason) + " [" + c.path + "]");
    EXPECT_EQ(shown[0].error, 0) << "Error becomes 20 only after the box closes";
    EXPECT_EQ(shown[0].pictureName, c.path);
    EXPECT_EQ(pane->Error(), 20);
    EXPECT_EQ(pane->PictureName(), "");
}

INSTANTIATE_TEST_SUITE_P(Libraries, MissingLibraryTest,
                         ::testing::Values(MissingCase{"/p/a.gif", "IFGIF.SPI not found"},
                                           MissingCase{"/p/a.jpg", "IFJPG.SPI not found"},
                                           MissingCase{"/p/a.JPE", "IFJPG.SPI not found"}),
                         testsupport::PrintedName{});

// Holds the JPEG plug-in kept outside the search folders open, so that loading "ifjpeg.spi" by
// bare name finds it until this is released.
class JpegLibraryPresent {
public:
    // Opens the library kept aside at ZORVANE_JPEG_ASIDE; loaded() tells whether that worked, and
    // the test prints LastLibraryError() when it did not.
    JpegLibraryPresent() : library_(ZORVANE_JPEG_ASIDE) {}
    bool loaded() const { return bool(library_); }

private:
    // The lifetime of this handle is the window in which the JPEG library can be found. Leaving
    // the inner block destroys it, which is what makes the library missing for the second JPEG
    // load.
    platform::ScopedLibrary library_;
};

// Shows which pane state a failed JPEG load keeps and which state a non-JPEG load clears. The 40 ×
// 24 record of the first load must survive a JPEG load that finds no library. The GIF load clears
// it even though that load fails too.
TEST_F(IncompletePluginTest, MissingJpegLibraryKeepsTheEarlierJpegsPreviewAndSizes) {
    {
        JpegLibraryPresent present;
        ASSERT_TRUE(present.loaded()) << platform::LastLibraryError();
        pane->SetPreView(true);
        spiscript::QueueInfo("ifjpeg", {SPI_OK, 40, 24});
        spiscript::QueuePicture("ifjpeg", "GetPreview", {SPI_OK, 10, 6, 24});
        pane->SetPictureName("/p/a.jpg");
        ASSERT_EQ(pane->Error(), 0);
        ASSERT_EQ(pane->OrgWidth(), 40);
        ASSERT_EQ(pane->OrgHeight(), 24);
    }
    // If the pane still held its own handle from the first load, the library would stay resident
    // and b.jpg would load instead of failing.
    ASSERT_EQ(LoadedPlugins(), 0) << "the JPEG library must be gone for the next load";

    pane->SetPictureName("/p/b.jpg");
    EXPECT_EQ(pane->Error(), 20);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "IFJPG.SPI not found [/p/b.jpg]");
    EXPECT_TRUE(pane->PreView());
    EXPECT_EQ(pane->OrgWidth(), 40) << "the earlier JPEG's size stays";
    EXPECT_EQ(pane->OrgHeight(), 24);

    // No GIF library is found either, yet PreView and the sizes are already reset, so the reset
    // comes from the extension's choice before the library lookup.
    pane->SetPictureName("/p/a.gif");
    EXPECT_FALSE(pane->PreView()) << "reset before the library is found missing";
    EXPECT_EQ(pane->OrgWidth(), 0);
    EXPECT_EQ(pane->OrgHeight(), 0);
}

struct LackingCase {
    const char* path;
};

void PrintTo(const LackingCase& c, std::ostream* os) {
    *os << c.path;
}

class LackingEntryTest : public PaneTest, public ::testing::WithParamInterface<LackingCase> {};

// The scripted GetPicture reply is queued but never used. An empty call list, with Error -1 and
// the catch-all reason, shows that a lacking entry is detected before any entry is called. For
// ".pic", whose load decodes first and reads the record afterwards, this means every entry the
// path needs is resolved up front.
TEST_P(LackingEntryTest, ReportedAsOtherErrorWithNothingCalled) {
    spiscript::QueuePicture("ifpic", "GetPicture", {SPI_OK, 2, 2, 24});
    pane->SetPictureName(GetParam().path);
    EXPECT_EQ(pane->Error(), -1);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, std::string("その他のエラー [") + GetParam().path + "]");
    EXPECT_TRUE(EntryCalls().empty());
    EXPECT_EQ(pane->PictureName(), "");
}

INSTANTIATE_TEST_SUITE_P(Entries, LackingEntryTest,
                         ::testing::Values(LackingCase{"/p/no-info.pic"},
                                           LackingCase{"/p/no-picture.tif"}),
                         testsupport::PrintedName{});

// The replies are queued in the order the PIC2 path calls them: decode, then the record.
TEST_F(IncompletePluginTest, CompleteLibraryBesideThemStillLoads) {
    spiscript::QueuePicture("ifpic2", "GetPicture", {SPI_OK, 2, 2, 24});
    spiscript::QueueInfo("ifpic2", {SPI_OK, 2, 2, 1, 1});
    pane->SetPictureName("/p/a.p2");
    EXPECT_EQ(pane->Error(), 0);
}

} // namespace
