// The picture object: reader by extension, the exceptions for each kind of bad file, copies that
// stay independent, and the sample bitmaps and icons through our readers.
#include "tests/examples/examples.h"
#include "tests/support/param_names.h"
#include "tests/support/samples.h"
#include "vcl/graphics.h"
#include "vcl/sysutils.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

// The bytes are written unchanged in binary mode to a file of that name inside dir. The full path
// is returned.
std::string Write(const QTemporaryDir& dir, const std::string& name,
                  const std::vector<uint8_t>& bytes) {
    const std::string path = (dir.path() + "/").toStdString() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

enum class Raised { InvalidGraphic, ReadError, OpenError };

struct BadFile {
    const char* name;
    std::vector<uint8_t> bytes;
    Raised raised;
};

void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

class BadPictureFileTest : public ::testing::TestWithParam<BadFile> {};

TEST_P(BadPictureFileTest, RaisesItsExceptionAndKeepsThePicture) {
    QTemporaryDir dir;
    const BadFile& c = GetParam();
    const std::string path = Write(dir, c.name, c.bytes);
    vcl::TPicture picture;
    // A 2x2 bitmap is set first so the pointer and change count can be checked after the failed
    // load.
    picture.SetGraphic(std::make_unique<vcl::TBitmap>(QImage(2, 2, QImage::Format_RGB32)));
    const vcl::TGraphic* before = picture.Graphic();
    int changes = 0;
    picture.OnChange = [&](vcl::TPicture*) { ++changes; };
    try {
        picture.LoadFromFile(path);
        ADD_FAILURE() << "no exception for " << c.name;
    } catch (const vcl::EInvalidGraphic&) {
        EXPECT_EQ(c.raised, Raised::InvalidGraphic) << c.name;
    } catch (const vcl::EReadError&) {
        EXPECT_EQ(c.raised, Raised::ReadError) << c.name;
    }
    EXPECT_EQ(picture.Graphic(), before);
    EXPECT_EQ(changes, 0);
}

// Filler content raises EInvalidGraphic for each extension. A cut or empty bitmap raises
// EReadError instead.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPictureFileTest,
    ::testing::Values(
        BadFile{"garbage.bmp", std::vector<uint8_t>(100, 0x5A), Raised::InvalidGraphic},
        BadFile{"cut.bmp", {'B', 'M', 0x40}, Raised::ReadError},
        BadFile{"empty.bmp", {}, Raised::ReadError},
        BadFile{"garbage.ico", std::vector<uint8_t>(100, 0x5A), Raised::InvalidGraphic},
        BadFile{"any.wmf", std::vector<uint8_t>(100, 0x01), Raised::InvalidGraphic},
        BadFile{"any.emf", std::vector<uint8_t>(100, 0x01), Raised::InvalidGraphic},
        BadFile{"picture.png", std::vector<uint8_t>(100, 0x01), Raised::InvalidGraphic}),
    testsupport::PrintedName{});

// Both a missing folder and a folder named like a bitmap raise EFOpenError.
TEST(PictureTest, UnopenableFileIsAnOpenError) {
    vcl::TPicture picture;
    EXPECT_THROW(picture.LoadFromFile("/nonexistent-folder/a.bmp"), vcl::EFOpenError);
    QTemporaryDir dir;
    const std::string folder = (dir.path() + "/folder.bmp").toStdString();
    QDir().mkpath(QString::fromStdString(folder));
    EXPECT_THROW(picture.LoadFromFile(folder), vcl::EFOpenError);
}

TEST(PictureTest, AssignedGraphicIsAnIndependentCopy) {
    vcl::TBitmap bitmap;
    bitmap.SetSize(4, 3);
    bitmap.SetPalette(platform::CreatePalette({0x300, {{1, 2, 3, 0}}}));
    vcl::TPicture picture;
    // Assigning copies the bitmap, so the picture holds a different graphic object.
    picture.SetGraphic(&bitmap);
    ASSERT_NE(picture.Bitmap(), nullptr);
    EXPECT_NE(picture.Graphic(), &bitmap);
    EXPECT_EQ(picture.Bitmap()->Palette(), bitmap.Palette()) << "the copy shares the palette";
    bitmap.Handle().pixels[0] = 0xFF000000;
    // Writing the original's pixel leaves the copy white, and a later resize of the original
    // leaves its width at 4.
    EXPECT_EQ(picture.Bitmap()->Image().pixel(0, 0), 0xFFFFFFFFu) << "writing one detaches it";
    bitmap.SetSize(10, 10);
    EXPECT_EQ(picture.Width(), 4);
}

TEST(BitmapTest, ResizingKeepsPixelsAndRefusesWhatCannotBeHeld) {
    vcl::TBitmap bitmap;
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Handle().pixels, nullptr);
    // The bitmap stays empty until both sides are nonzero.
    bitmap.SetWidth(3);
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetHeight(2);
    ASSERT_EQ(bitmap.Width(), 3);
    bitmap.Handle().pixels[0] = 0xFF112233;
    bitmap.SetSize(5, 5);
    EXPECT_EQ(bitmap.Image().pixel(0, 0), 0xFF112233u);
    // Resizing keeps the old pixels at the top left and fills the new area white.
    EXPECT_EQ(bitmap.Image().pixel(4, 4), 0xFFFFFFFFu);
    // 100000 by 100000 is ten thousand million pixels. It is refused and the size stays 5 by 5.
    EXPECT_THROW(bitmap.SetSize(100000, 100000), vcl::EOutOfResources);
    EXPECT_EQ(bitmap.Width(), 5);
}

// Each sample must either load a non-empty graphic of the right type or raise one of the two read
// exceptions. Any other exception escapes the test and fails it.
TEST(PictureSamplesTest, BitmapsAndIconsLoadOrFailCleanly) {
    for (const char* format : {"bmp", "ico"}) {
        for (const auto& sample : examples::ExampleAndSamples(format)) {
            vcl::TPicture picture;
            try {
                picture.LoadFromFile(sample.string());
                EXPECT_FALSE(picture.Graphic()->Empty()) << sample;
                if (std::string(format) == "bmp")
                    EXPECT_NE(picture.Bitmap(), nullptr) << sample;
                else
                    EXPECT_NE(dynamic_cast<vcl::TIcon*>(picture.Graphic()), nullptr) << sample;
            } catch (const vcl::EInvalidGraphic&) {
            } catch (const vcl::EReadError&) {
            }
        }
    }
}

} // namespace
