// The load operation against scripted plug-ins: every outcome, every handled failure with its
// message and the pane's state while the message is open, and the retries.
#include "pane_fixture.h"

#include "tests/support/param_names.h"

#include "vcl/graphics/bitmap.h"
#include "vcl/sysutils.h"

using spiscript::InfoReply;
using spiscript::PictureReply;

namespace {

// Upper-case extensions here and ".jpe" below also exercise the case-insensitive extension match.
const std::string kJpeg = "/pics/A.JPG";
const std::string kGif = "/pics/A.GIF";

using LoadPictureTest = PaneTest;

// On the JPEG path the information record is read before the decode, and both calls get the full
// path, offset 0 and flag 0. The decode gets a null progress callback with data 0. 0xFF336699 is
// the colour these tests expect from every scripted delivery. A 24-bit delivery leaves the bitmap
// without a palette.
TEST_F(LoadPictureTest, JpegDecodesAtFullSizeThroughTheInformationRecord) {
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 40, 30, 1, 1, /*withTextInfo=*/true});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_OK, 40, 30, 24});
    pane->SetPictureName(kJpeg);

    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(pane->PictureName(), kJpeg);
    EXPECT_EQ(pane->PluginKind(), 1);
    EXPECT_EQ(pane->OrgWidth(), 40);
    EXPECT_EQ(pane->OrgHeight(), 30);
    ASSERT_EQ(PictureSize(), QSize(40, 30));
    EXPECT_EQ(pane->Picture()->Bitmap()->Image().pixel(5, 5), 0xFF336699u);
    EXPECT_EQ(pane->Picture()->Bitmap()->Palette(), nullptr);
    EXPECT_EQ(pane->size(), QSize(40, 30)) << "AutoSize takes the picture's size";

    const auto calls = EntryCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].entry, "GetPictureInfo");
    EXPECT_EQ(calls[1].entry, "GetPicture");
    for (const auto& call : calls) {
        EXPECT_EQ(call.source, kJpeg);
        EXPECT_EQ(call.offset, 0);
        EXPECT_EQ(call.flag, 0u);
    }
    EXPECT_TRUE(calls[1].progressIsNull);
    EXPECT_EQ(calls[1].progressData, 0);
    // Calls() also records the library's load and unload, which EntryCalls() leaves out. Load
    // comes first and unload last, so the library is not held between loads.
    EXPECT_EQ(spiscript::Calls().front().entry, "load");
    EXPECT_EQ(spiscript::Calls().back().entry, "unload");
}

// A 1500 × 1000, 24-bit delivery is about 4.5 MB. Checking both corner pixels shows that every row
// arrived, not just the first part. An empty name then drops the graphic.
TEST_F(LoadPictureTest, PhotographSizedPictureIsTransferredWhole) {
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 1500, 1000});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_OK, 1500, 1000, 24});
    pane->SetPictureName(kJpeg);
    ASSERT_EQ(PictureSize(), QSize(1500, 1000));
    const QImage& pixels = pane->Picture()->Bitmap()->Image();
    EXPECT_EQ(pixels.pixel(0, 0), 0xFF336699u);
    EXPECT_EQ(pixels.pixel(1499, 999), 0xFF336699u);
    pane->SetPictureName("");
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
}

struct PreviewCase {
    int32_t width, height, previewWidth, previewHeight;
};

void PrintTo(const PreviewCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height << " previewed " << c.previewWidth << "x" << c.previewHeight;
}

class JpegPreviewTest : public PaneTest, public ::testing::WithParamInterface<PreviewCase> {};

// With preview on, the bitmap is the record's size divided by four and rounded up, whatever size
// the delivered header claims. For example, 641 × 481 gives 161 × 121, 5 × 4 gives 2 × 1, and 1 ×
// 1 stays 1 × 1. OrgWidth and OrgHeight keep the record's full size.
TEST_P(JpegPreviewTest, BitmapIsAQuarterOfTheRecordRoundedUp) {
    const PreviewCase c = GetParam();
    // No library is loaded just because preview is switched on.
    pane->SetPreView(true); // an empty pane only stores it
    EXPECT_TRUE(spiscript::Calls().empty());
    spiscript::QueueInfo("ifjpeg", {SPI_OK, c.width, c.height});
    // The delivered header is smaller still: the record decides the bitmap's size.
    spiscript::QueuePicture("ifjpeg", "GetPreview", {SPI_OK, 3, 3, 24});
    pane->SetPictureName(kJpeg);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(PictureSize(), QSize(c.previewWidth, c.previewHeight));
    const QImage& pixels = pane->Picture()->Bitmap()->Image();
    EXPECT_EQ(pixels.pixel(0, 0), 0xFF336699u);
    // Only previews larger than the 3 × 3 delivery have a corner beyond the delivered rows. In the
    // 1 × 1 and 2 × 1 cases the corner lies inside the delivery.
    if (c.previewWidth > 3) {
        EXPECT_EQ(pixels.pixel(c.previewWidth - 1, c.previewHeight - 1), 0xFFFFFFFFu)
            << "what the delivered rows do not reach is white";
    }
    EXPECT_EQ(pane->OrgWidth(), c.width);
    EXPECT_EQ(pane->OrgHeight(), c.height);
    EXPECT_TRUE(pane->PreView());
    EXPECT_EQ(EntryCalls().back().entry, "GetPreview");
}

INSTANTIATE_TEST_SUITE_P(Sizes, JpegPreviewTest,
                         ::testing::Values(PreviewCase{641, 481, 161, 121},
                                           PreviewCase{640, 480, 160, 120}, PreviewCase{1, 1, 1, 1},
                                           PreviewCase{5, 4, 2, 1}),
                         testsupport::PrintedName{});

// When the first record read fails, the record is read again at offset 128. After that success the
// decode also uses offset 128, which suggests the data may sit after a 128-byte prefix.
TEST_F(LoadPictureTest, JpegInformationRetriedAtOffset128AndDecodedThere) {
    spiscript::QueueInfo("ifjpeg", {SPI_BROKEN_DATA});
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 8, 8});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_OK, 8, 8, 24});
    pane->SetPictureName(kJpeg);
    EXPECT_EQ(pane->Error(), 0);
    const auto calls = EntryCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].offset, 0);
    EXPECT_EQ(calls[1].offset, 128);
    EXPECT_EQ(calls[2].entry, "GetPicture");
    EXPECT_EQ(calls[2].offset, 128);
}

// The codes of the two record reads, and the reason expected for the second.
struct TwoFailures {
    int32_t first, second;
    const char* reason;
};

// Result codes as words, so that -1 and 1 stay apart in test names.
std::string CodeName(int32_t code) {
    // -1 becomes "minus 1", so it cannot collide with 1 in a generated test name.
    return code < 0 ? "minus " + std::to_string(-code) : std::to_string(code);
}

void PrintTo(const TwoFailures& c, std::ostream* os) {
    *os << "first " << CodeName(c.first) << " then " << CodeName(c.second);
}

class JpegInfoFailureTest : public PaneTest, public ::testing::WithParamInterface<TwoFailures> {};

// Every first code in the table, not just "unknown format", leads to the retry. That is why
// exactly two record calls are made and no decode follows. While the box is open, the name, the
// code and the loaded library are all still in place. The 64 × 48 sizes from the earlier
// successful load are kept.
TEST_P(JpegInfoFailureTest, SecondCallsCodeIsReportedAndEarlierSizesKept) {
    const TwoFailures c = GetParam();
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 64, 48});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_OK, 64, 48, 24});
    pane->SetPictureName(kJpeg);
    ASSERT_EQ(pane->OrgWidth(), 64);

    // Clears both the queued replies and the recorded calls, so EntryCalls() below counts only the
    // second load.
    spiscript::Reset();
    spiscript::QueueInfo("ifjpeg", {c.first});
    spiscript::QueueInfo("ifjpeg", {c.second});
    pane->SetPictureName("/pics/B.jpe");
    EXPECT_EQ(pane->Error(), c.second);
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
    EXPECT_EQ(pane->OrgWidth(), 64);
    EXPECT_EQ(pane->OrgHeight(), 48);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, std::string(c.reason) + " [/pics/B.jpe]");
    EXPECT_EQ(shown[0].request.kind, vcl::MsgBoxKind::Message);
    EXPECT_EQ(shown[0].request.buttons, std::vector<vcl::MsgButton>{vcl::MsgButton::Ok});
    EXPECT_EQ(shown[0].pictureName, "/pics/B.jpe") << "the name is emptied after the box";
    EXPECT_EQ(shown[0].error, c.second);
    EXPECT_TRUE(shown[0].pluginLoaded) << "the library is released after the box";
    EXPECT_EQ(EntryCalls().size(), 2u) << "no decoding after a failed information call";
}

// The reason text belongs to the second code: 3 gives broken data, 2 unknown format, 1 the
// catch-all text, and 4 the allocation failure.
INSTANTIATE_TEST_SUITE_P(Codes, JpegInfoFailureTest,
                         ::testing::Values(TwoFailures{2, 3, "データが壊れている"},
                                           TwoFailures{6, 2, "未知のフォーマット"},
                                           TwoFailures{-1, 1, "その他のエラー"},
                                           TwoFailures{3, 4, "メモリーが確保出来ない"}),
                         testsupport::PrintedName{});

// A decode failure after a good record keeps the record's 100 × 50 sizes. The memory-error reply
// ends up as Error 5, with its own reason text.
TEST_F(LoadPictureTest, JpegDecodingFailureKeepsTheRecordsSizes) {
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 100, 50, 1, 1, true});
    spiscript::QueuePicture("ifjpeg", "GetPicture", {SPI_MEMORY_ERROR});
    pane->SetPictureName(kJpeg);
    EXPECT_EQ(pane->Error(), 5);
    EXPECT_EQ(pane->OrgWidth(), 100);
    EXPECT_EQ(pane->OrgHeight(), 50);
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(pane->Picture()->Graphic(), nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "メモリーエラー [/pics/A.JPG]");
}

// Unlike the record retry, the bitmap path retries at offset 128 only on "not supported". A read
// error is reported straight away, after a single call, as Error 6.
TEST_F(LoadPictureTest, BitmapPathRetriesOnlyUnknownFormatAtOffset128) {
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_NOT_SUPPORTED});
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 7, 5, 8});
    pane->SetPictureName(kGif);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(PictureSize(), QSize(7, 5));
    auto calls = EntryCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].offset, 128);

    spiscript::Reset();
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_FILE_READ_ERROR});
    pane->SetPictureName(kGif);
    EXPECT_EQ(EntryCalls().size(), 1u);
    EXPECT_EQ(pane->Error(), 6);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, "ファイルリードエラー [/pics/A.GIF]");
}

struct CodeText {
    int32_t code;
    const char* reason;
};

void PrintTo(const CodeText& c, std::ostream* os) {
    *os << "code " << CodeName(c.code);
}

class PluginResultTest : public PaneTest, public ::testing::WithParamInterface<CodeText> {};

// "Not supported" needs a second reply because the bitmap path retries it once at offset 128. The
// second failure is the one reported. Codes 1, -1, 7 and 8 all fall back to the catch-all reason.
TEST_P(PluginResultTest, ReasonTextAndErrorFollowTheCode) {
    const CodeText c = GetParam();
    spiscript::QueuePicture("iftiff", "GetPicture", {c.code});
    if (c.code == SPI_NOT_SUPPORTED) spiscript::QueuePicture("iftiff", "GetPicture", {c.code});
    pane->SetPictureName("/pics/A.TIF");
    EXPECT_EQ(pane->Error(), c.code);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].request.text, std::string(c.reason) + " [/pics/A.TIF]");
    EXPECT_EQ(pane->PictureName(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PluginResultTest,
    ::testing::Values(CodeText{1, "その他のエラー"}, CodeText{-1, "その他のエラー"},
                      CodeText{2, "未知のフォーマット"}, CodeText{3, "データが壊れている"},
                      CodeText{4, "メモリーが確保出来ない"}, CodeText{5, "メモリーエラー"},
                      CodeText{6, "ファイルリードエラー"}, CodeText{7, "その他のエラー"},
                      CodeText{8, "その他のエラー"}),
    testsupport::PrintedName{});

// A non-JPEG load drops the preview flag and zeroes OrgWidth and OrgHeight that the JPEG record
// had set. MAG reports plug-in kind 6.
TEST_F(LoadPictureTest, NonJpegResetsPreviewAndSizes) {
    pane->SetPreView(true);
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 16, 16});
    spiscript::QueuePicture("ifjpeg", "GetPreview", {SPI_OK, 4, 4, 24});
    pane->SetPictureName(kJpeg);
    ASSERT_EQ(pane->OrgWidth(), 16);
    spiscript::QueuePicture("ifmag", "GetPicture", {SPI_OK, 3, 2, 4});
    pane->SetPictureName("/pics/A.mag");
    EXPECT_FALSE(pane->PreView());
    EXPECT_EQ(pane->OrgWidth(), 0);
    EXPECT_EQ(pane->OrgHeight(), 0);
    EXPECT_EQ(pane->PluginKind(), 6);
}

struct ExtensionCase {
    const char* path;
    int32_t kind; // 0: unsupported
};

// Bytes outside printable ASCII are written as \xNN.
void PrintTo(const ExtensionCase& c, std::ostream* os) {
    for (const char* p = c.path; *p; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte < 0x7F) {
            *os << char(byte);
        } else {
            static const char kHex[] = "0123456789ABCDEF";
            *os << "\\x" << kHex[byte >> 4] << kHex[byte & 15];
        }
    }
    *os << " kind " << c.kind;
}

class ExtensionTest : public PaneTest, public ::testing::WithParamInterface<ExtensionCase> {};

// Replies are queued for every plug-in, so whichever one the extension picks can succeed. For an
// unsupported extension the result is Error 10 and a box. While the box is open PreView is still
// true; it is cleared only afterwards. No library is loaded at all.
TEST_P(ExtensionTest, ExtensionChoosesThePlugin) {
    const ExtensionCase c = GetParam();
    pane->SetPreView(true);
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 2, 2});
    spiscript::QueueInfo("ifpic", {SPI_OK, 2, 2});
    spiscript::QueueInfo("ifpic2", {SPI_OK, 2, 2});
    for (const char* stem : {"ifgif", "iftiff", "ifpic", "ifpic2", "ifmag", "ifxld4", "ifpi"})
        spiscript::QueuePicture(stem, "GetPicture", {SPI_OK, 2, 2, 24});
    spiscript::QueuePicture("ifjpeg", "GetPreview", {SPI_OK, 2, 2, 24});
    pane->SetPictureName(c.path);
    if (c.kind == 0) {
        EXPECT_EQ(pane->Error(), 10);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].request.text, std::string("サポートされない拡張子 [") + c.path + "]");
        EXPECT_EQ(shown[0].error, 10);
        EXPECT_TRUE(shown[0].preView) << "reset after the box";
        EXPECT_EQ(pane->PictureName(), "");
        EXPECT_FALSE(pane->PreView());
        EXPECT_TRUE(spiscript::Calls().empty()) << "no library is involved";
    } else {
        EXPECT_EQ(pane->Error(), 0);
        EXPECT_EQ(pane->PluginKind(), c.kind);
        EXPECT_TRUE(shown.empty());
    }
}

// Only the text after the last dot counts, so "a.b.gif" is GIF. A dot in a folder name does not
// count, so "A.B/FILE" is unsupported, and neither do a trailing dot or the four-letter "jpeg" and
// "tiff". The 0x5C trail byte in "\x95\x5c" does not stop ".gif" from being found.
INSTANTIATE_TEST_SUITE_P(
    Table, ExtensionTest,
    ::testing::Values(ExtensionCase{"/p/a.jpg", 1}, ExtensionCase{"/p/a.Jpg", 1},
                      ExtensionCase{"/p/a.JPE", 1}, ExtensionCase{"/p/a.gif", 2},
                      ExtensionCase{"/p/a.tif", 3}, ExtensionCase{"/p/a.pic", 4},
                      ExtensionCase{"/p/a.P2", 5}, ExtensionCase{"/p/a.mag", 6},
                      ExtensionCase{"/p/a.q4", 7}, ExtensionCase{"/p/a.pi", 8},
                      ExtensionCase{"/p/a.b.gif", 2}, ExtensionCase{"/p/\x95\x5c.gif", 2},
                      ExtensionCase{"/p/a.jpeg", 0}, ExtensionCase{"/p/a.tiff", 0},
                      ExtensionCase{"/p/a.pc", 0}, ExtensionCase{"/p/A.B/FILE", 0},
                      ExtensionCase{"/p/a.", 0}, ExtensionCase{"/p/a.png", 0}),
    testsupport::PrintedName{});

// What the format table says of each format, as the load shows it: whether the record is read
// before the decode (and sizes the pane's full size), whether a preview load stays a preview, and
// whether the record is read after the decode to correct the aspect.
struct FormatEntriesCase {
    const char* extension;
    const char* stem;
    std::vector<std::string> entries; // the plug-in calls of a load with preview asked for
    bool keepsPreview;
    int32_t orgWidth; // the record's width when it was read first, else 0
};

void PrintTo(const FormatEntriesCase& c, std::ostream* out) {
    *out << c.extension;
}

class FormatEntriesTest : public PaneTest,
                          public ::testing::WithParamInterface<FormatEntriesCase> {};

// Preview is asked for, and replies are queued for all three entries, so the recorded calls show
// which entries each format uses. Only JPEG reads the record before decoding and keeps the
// preview, taking OrgWidth 8 from the record. For PIC and PIC2 the record read after the decode
// does not set OrgWidth.
TEST_P(FormatEntriesTest, EachFormatCallsTheEntriesItsTableRowNames) {
    const FormatEntriesCase c = GetParam();
    pane->SetPreView(true);
    spiscript::QueueInfo(c.stem, {SPI_OK, 8, 6});
    spiscript::QueuePicture(c.stem, "GetPicture", {SPI_OK, 8, 6, 24});
    spiscript::QueuePicture(c.stem, "GetPreview", {SPI_OK, 2, 2, 24});
    pane->SetPictureName(std::string("/p/a.") + c.extension);
    EXPECT_EQ(pane->Error(), 0);
    std::vector<std::string> entries;
    for (const auto& call : EntryCalls())
        entries.push_back(call.entry);
    EXPECT_EQ(entries, c.entries);
    EXPECT_EQ(pane->PreView(), c.keepsPreview);
    EXPECT_EQ(pane->OrgWidth(), c.orgWidth);
}

const std::vector<std::string> kRecordThenPreview{"GetPictureInfo", "GetPreview"};
const std::vector<std::string> kDecodeOnly{"GetPicture"};
const std::vector<std::string> kDecodeThenRecord{"GetPicture", "GetPictureInfo"};

INSTANTIATE_TEST_SUITE_P(
    Table, FormatEntriesTest,
    ::testing::Values(FormatEntriesCase{"jpg", "ifjpeg", kRecordThenPreview, true, 8},
                      FormatEntriesCase{"jpe", "ifjpeg", kRecordThenPreview, true, 8},
                      FormatEntriesCase{"gif", "ifgif", kDecodeOnly, false, 0},
                      FormatEntriesCase{"tif", "iftiff", kDecodeOnly, false, 0},
                      FormatEntriesCase{"pic", "ifpic", kDecodeThenRecord, false, 0},
                      FormatEntriesCase{"p2", "ifpic2", kDecodeThenRecord, false, 0},
                      FormatEntriesCase{"mag", "ifmag", kDecodeOnly, false, 0},
                      FormatEntriesCase{"q4", "ifxld4", kDecodeOnly, false, 0},
                      FormatEntriesCase{"pi", "ifpi", kDecodeOnly, false, 0}),
    [](const ::testing::TestParamInfo<FormatEntriesCase>& info) {
        // Names each instance by its extension, so jpg and jpe stay distinct even though they
        // share a plug-in.
        return std::string(info.param.extension);
    });

struct AspectCase {
    uint16_t x, y;
    int32_t width, height;
};

void PrintTo(const AspectCase& c, std::ostream* os) {
    *os << "density " << c.x << ":" << c.y << " shown " << c.width << "x" << c.height;
}

class AspectTest : public PaneTest, public ::testing::WithParamInterface<AspectCase> {};

// PIC reads the record after the decode and stretches the 320 × 200 picture by the densities. The
// larger of the two scales the side opposite to it. With 1:2 the width becomes 320 × 2 = 640, with
// 2:1 the height becomes 400, and with 2:3 the width becomes 320 × 3 / 2 = 480. Equal densities,
// or a zero in either one, leave 320 × 200.
TEST_P(AspectTest, PicIsCorrectedByItsDensities) {
    const AspectCase c = GetParam();
    spiscript::QueuePicture("ifpic", "GetPicture", {SPI_OK, 320, 200, 24});
    spiscript::QueueInfo("ifpic", {SPI_OK, 320, 200, c.x, c.y, true});
    pane->SetPictureName("/p/a.pic");
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(PictureSize(), QSize(c.width, c.height));
    EXPECT_EQ(pane->Picture()->Bitmap()->Image().pixel(c.width - 1, c.height - 1), 0xFF336699u)
        << "the decoded picture is stretched over the whole corrected bitmap";
    const auto calls = EntryCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].entry, "GetPictureInfo");
}

INSTANTIATE_TEST_SUITE_P(Densities, AspectTest,
                         ::testing::Values(AspectCase{1, 1, 320, 200}, AspectCase{1, 2, 640, 200},
                                           AspectCase{2, 1, 320, 400}, AspectCase{3, 3, 320, 200},
                                           AspectCase{2, 3, 480, 200}, AspectCase{0, 2, 320, 200},
                                           AspectCase{2, 0, 320, 200}),
                         testsupport::PrintedName{});

// The decode is retried at offset 128, yet the aspect record is still read at offset 0. When that
// read fails there is no box and no correction: Error stays 0 and the picture stays 10 × 10.
TEST_F(LoadPictureTest, AspectInformationAlwaysAtOffset0AndItsFailureSkipsTheCorrection) {
    spiscript::QueuePicture("ifpic2", "GetPicture", {SPI_NOT_SUPPORTED});
    spiscript::QueuePicture("ifpic2", "GetPicture", {SPI_OK, 10, 10, 24});
    spiscript::QueueInfo("ifpic2", {SPI_NOT_SUPPORTED});
    pane->SetPictureName("/p/a.p2");
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(PictureSize(), QSize(10, 10));
    const auto calls = EntryCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].offset, 128);
    EXPECT_EQ(calls[2].entry, "GetPictureInfo");
    EXPECT_EQ(calls[2].offset, 0);
}

// A single call shows that GIF reads no record after decoding.
TEST_F(LoadPictureTest, OtherPluginsGetNoAspectCorrection) {
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 10, 10, 24});
    pane->SetPictureName(kGif);
    EXPECT_EQ(EntryCalls().size(), 1u);
}

// A negative delivered height means top-down rows. The bitmap takes the absolute height 4, and its
// bottom row is filled.
TEST_F(LoadPictureTest, TopDownPictureKeepsItsHeight) {
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 6, -4, 24});
    pane->SetPictureName(kGif);
    EXPECT_EQ(PictureSize(), QSize(6, 4));
    EXPECT_EQ(pane->Picture()->Bitmap()->Image().pixel(0, 3), 0xFF336699u);
}

struct BadDelivery {
    const char* what;
    PictureReply reply;
    int32_t error;
};

void PrintTo(const BadDelivery& c, std::ostream* os) {
    *os << c.what;
}

class BadDeliveryTest : public PaneTest, public ::testing::WithParamInterface<BadDelivery> {};

// A reply that reports success but delivers handles the pane cannot use still fails. An unusable
// handle gives the memory error and a header that is too short gives broken data, each with one
// box and an emptied name.
TEST_P(BadDeliveryTest, SuccessWithUnusableHandlesIsAFailure) {
    spiscript::QueuePicture("ifgif", "GetPicture", GetParam().reply);
    pane->SetPictureName(kGif);
    EXPECT_EQ(pane->Error(), GetParam().error) << GetParam().what;
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(shown.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Handles, BadDeliveryTest,
    ::testing::Values(
        BadDelivery{"bad bits handle", {SPI_OK, 2, 2, 24, 0, -1, 0, 0, 0xDEAD}, SPI_MEMORY_ERROR},
        BadDelivery{
            "bad information handle", {SPI_OK, 2, 2, 24, 0, -1, 0, 0xBEEF}, SPI_MEMORY_ERROR},
        BadDelivery{"short header", {SPI_OK, 2, 2, 24, 0, -1, 0, 0, 0, 12}, SPI_BROKEN_DATA}),
    testsupport::PrintedName{});

// The recorded source equals the whole path of more than 300 bytes, so the path is not cut to 255
// bytes.
TEST_F(LoadPictureTest, PathLongerThan255BytesIsPassedWhole) {
    const std::string longName = "/" + std::string(300, 'd') + "/picture.gif";
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 1, 1, 24});
    pane->SetPictureName(longName);
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(EntryCalls().at(0).source, longName);
}

// A 100000 × 100000 record makes bitmap allocation throw EOutOfResources out of SetPictureName.
// Error stays 0 and the name stays set, because no failure step runs.
TEST_F(LoadPictureTest, BitmapTooLargeToHoldLeavesAsExceptionAndReleasesEverything) {
    spiscript::QueueInfo("ifjpeg", {SPI_OK, 100000, 100000, 1, 1, true});
    EXPECT_THROW(pane->SetPictureName(kJpeg), vcl::EOutOfResources);
    EXPECT_EQ(pane->PictureName(), kJpeg);
    EXPECT_EQ(pane->Error(), 0);
    // TearDown checks that the library and the text handle were released.
}

TEST_F(LoadPictureTest, ReloadInsideTheOpenBoxStillFinishesTheFailedLoad) {
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_BROKEN_DATA});
    spiscript::QueuePicture("iftiff", "GetPicture", {SPI_OK, 9, 9, 24});
    bool reloaded = false;
    // Runs while the box is open. The flag stops a second reload if the hook is reached again.
    whileOpen = [&] {
        if (reloaded) return;
        reloaded = true;
        pane->SetPictureName("/pics/B.TIF"); // as a slide show tick behind the box would
    };
    // Afterwards Error is still 0 and the picture is the reload's 9 × 9 TIFF, so of the failed
    // load's steps only the emptied name takes effect.
    pane->SetPictureName(kGif);
    // The failed load's remaining step runs after the box: it empties the name the reload set.
    EXPECT_EQ(pane->PictureName(), "");
    EXPECT_EQ(pane->Error(), 0);
    EXPECT_EQ(PictureSize(), QSize(9, 9));
}

} // namespace
