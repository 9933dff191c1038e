// The pane's properties: a new pane, writing the name and PreView, the built-in loader's
// outcomes and the failure it lets through.
#include "pane_fixture.h"

#include "vcl/sysutils.h"

#include <QTemporaryDir>

#include <cstring>
#include <fstream>

using spiscript::PictureReply;

namespace {

// A 3 x 2 24-bit BMP file.
std::vector<uint8_t> SmallBmp() {
    // Each row is 3 pixels x 3 bytes = 9, padded to 12 for 4-byte alignment; the pixels start
    // after the 14-byte file header and 40-byte info header, so the file is 54 + 24 = 78 bytes.
    const uint32_t stride = 12, pixelsAt = 54, fileSize = pixelsAt + stride * 2;
    // Bytes not overwritten below stay 0x80, so every pixel is mid grey.
    std::vector<uint8_t> file(fileSize, 0x80);
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&file[at], &v, 4); };
    auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&file[at], &v, 2); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, fileSize);
    put32(6, 0);
    put32(10, pixelsAt);
    put32(14, 40);
    put32(18, 3);
    // A positive height stores the rows bottom-up.
    put32(22, 2);
    put16(26, 1);
    put16(28, 24);
    // Compression 0 marks uncompressed rows.
    put32(30, 0);
    put32(34, stride * 2);
    // Resolutions and colour counts at offsets 38 to 53 are zeroed so that no colour table is
    // implied.
    for (size_t at = 38; at < 54; ++at)
        file[at] = 0;
    return file;
}

class PanePropertiesTest : public PaneTest {
protected:
    // Files are written into the test's temporary directory, which is removed with the fixture.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) {
        const std::string path = (dir_.path() + "/").toStdString() + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    // Queues both replies under the entry the current PreView setting will call; the ASSERT only
    // ends this helper, not the calling test.
    void LoadJpeg(int32_t width, int32_t height) {
        spiscript::QueueInfo("ifjpeg", {SPI_OK, width, height});
        spiscript::QueuePicture("ifjpeg", pane->PreView() ? "GetPreview" : "GetPicture",
                                {SPI_OK, width, height, 24});
        pane->SetPictureName("/p/a.jpg");
        ASSERT_EQ(pane->Error(), 0);
    }

private:
    QTemporaryDir dir_;
};

TEST_F(PanePropertiesTest, NewPaneIsEmptyAndAutoSized) {
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_FALSE(pane->PreView());
    EXPECT_TRUE(pane->AutoSize());
    EXPECT_EQ(pane->size(), QSize(105, 105));
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
}

TEST_F(PanePropertiesTest, EmptyNameEmptiesThePictureButKeepsJpegSizes) {
    LoadJpeg(30, 20);
    pane->SetPictureName("");
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(pane->OrgWidth(), 30);
    EXPECT_EQ(pane->OrgHeight(), 20);
    EXPECT_EQ(pane->size(), QSize(30, 20)) << "an emptied picture leaves the size";
}

// Each JPEG load calls GetPictureInfo then GetPicture, so two loads of one path make 4 calls, and
// two failing loads of one path show two boxes: nothing is skipped because the name is unchanged.
TEST_F(PanePropertiesTest, SamePathLoadsAgainAndFailsAgain) {
    LoadJpeg(4, 4);
    LoadJpeg(4, 4);
    EXPECT_EQ(EntryCalls().size(), 4u);
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_BROKEN_DATA});
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_BROKEN_DATA});
    pane->SetPictureName("/p/x.gif");
    pane->SetPictureName("/p/x.gif");
    EXPECT_EQ(shown.size(), 2u);
}

// Setting PreView reloads the JPEG through GetPreview; the hook records the size while that entry
// runs, showing the 40 x 40 picture is still held until the 10 x 10 one replaces it.
TEST_F(PanePropertiesTest, PreviewReloadsJpegAtAQuarterWithoutEmptyingFirst) {
    LoadJpeg(40, 40);
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 40, 40});
    spiscript::QueuePicture("ifjpeg", "GetPreview", {SPI_OK, 10, 10, 24});
    QSize sizeDuringDecode;
    spiscript::SetDuringCall([&](const spiscript::Call& call) {
        if (call.entry == "GetPreview") sizeDuringDecode = PictureSize();
    });
    pane->SetPreView(true);
    EXPECT_EQ(sizeDuringDecode, QSize(40, 40)) << "the old picture stays while reloading";
    EXPECT_EQ(PictureSize(), QSize(10, 10));
    EXPECT_TRUE(pane->PreView());
    EXPECT_EQ(pane->OrgWidth(), 40);
}

// Two GetPicture replies are queued because turning PreView on reloads the GIF through the same
// entry, and the property then reads false.
TEST_F(PanePropertiesTest, PreviewOnAGifReloadsItAndReadsFalse) {
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 5, 5, 8});
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 5, 5, 8});
    pane->SetPictureName("/p/x.gif");
    pane->SetPreView(true);
    EXPECT_FALSE(pane->PreView());
    EXPECT_EQ(EntryCalls().size(), 2u);
}

// The name is emptied after the failed reload, but the 12 x 12 picture already shown is left in
// place.
TEST_F(PanePropertiesTest, FailedReloadFromPreviewKeepsThePreviousPicture) {
    LoadJpeg(12, 12);
    spiscript::QueueInfo("ifjpeg", {SPI_BROKEN_DATA});
    spiscript::QueueInfo("ifjpeg", {SPI_BROKEN_DATA});
    pane->SetPreView(true);
    EXPECT_EQ(pane->Error(), 3);
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(PictureSize(), QSize(12, 12));
}

// A BMP goes through the built-in loader, which reports plug-in kind 0, turns PreView off and
// resets the original width to 0.
TEST_F(PanePropertiesTest, BuiltInLoaderResetsPreviewAndSizes) {
    pane->SetPreView(true);
    LoadJpeg(8, 8);
    const std::string bmp = WriteFile("ok.bmp", SmallBmp());
    pane->SetPictureName(bmp);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(pane->PluginKind(), 0);
    EXPECT_EQ(PictureSize(), QSize(3, 2));
    EXPECT_FALSE(pane->PreView());
    EXPECT_EQ(pane->OrgWidth(), 0);
    EXPECT_EQ(pane->PictureName(), bmp);
}

TEST_F(PanePropertiesTest, InvalidBuiltInContentIsUnknownFormatAndKeepsPreview) {
    pane->SetPreView(true);
    LoadJpeg(8, 8);
    std::vector<uint8_t> garbage(200);
    // Bytes i * 37 + 11 give deterministic content with no BMP header; the upper-case extension
    // still routes the file to the built-in loader.
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<uint8_t>(i * 37 + 11);
    const std::string bmp = WriteFile("garbage.BMP", garbage);
    pane->SetPictureName(bmp);
    EXPECT_EQ(pane->Error(), 2);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "未知のフォーマット [" + bmp + "]");
    // While the box is open the pane still holds the failing name; it is emptied only afterwards.
    EXPECT_EQ(shown[0].pictureName, bmp);
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_TRUE(pane->PreView());
    EXPECT_EQ(pane->OrgWidth(), 8);
}

// The open error leaves as an exception after the name is stored, so the error stays 0, no box is
// shown and the earlier JPEG size remains.
TEST_F(PanePropertiesTest, MissingBuiltInFileLeavesAsExceptionWithTheNameSet) {
    LoadJpeg(8, 8);
    const std::string missing = "/nonexistent-folder/none.bmp";
    EXPECT_THROW(pane->SetPictureName(missing), vcl::EFOpenError);
    EXPECT_EQ(pane->PictureName(), missing);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
    EXPECT_EQ(pane->OrgWidth(), 8);
    EXPECT_TRUE(shown.empty());
}

TEST_F(PanePropertiesTest, MetafileNameOverOtherBytesIsAnUnknownFormat) {
    const std::string wmf = WriteFile("a.wmf", std::vector<uint8_t>(64, 1));
    pane->SetPictureName(wmf);
    EXPECT_EQ(pane->Error(), 2) << "bytes that are no metafile are a format we do not know";
}

} // namespace
