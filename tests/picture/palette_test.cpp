// The palette path: only an 8-bit screen and a picture of 8 bits or less get a palette, selected
// into the pane's surface, given to the bitmap, and realised on the enclosing form.
#include "pane_fixture.h"

#include "tests/support/param_names.h"

#include "vcl/forms.h"
#include "vcl/graphics/bitmap.h"

using platform::PaletteEvent;
using spiscript::PictureReply;

namespace {

// One row of the palette decision table: the screen depth set before the load, the bit count and
// used-colour count the plug-in reports, and the palette size the pane must end up with.
struct PaletteCase {
    int screenBits;
    uint16_t bitCount;
    uint32_t clrUsed;
    size_t entries; // 0: no palette
};

// Names each instantiated case in test output, e.g. "screen 8 bits, picture 4 bits, 0 used".
void PrintTo(const PaletteCase& c, std::ostream* os) {
    *os << "screen " << c.screenBits << " bits, picture " << c.bitCount << " bits, " << c.clrUsed
        << " used";
}

class PaletteDecisionTest : public PaneTest, public ::testing::WithParamInterface<PaletteCase> {};

// A palette is expected only when the screen is 8 bits and the picture 8 bits or less; then its
// size follows the delivered table, e.g. 4 bits with no used count gives 1 << 4 = 16 entries.
TEST_P(PaletteDecisionTest, PaletteOnlyOnAnEightBitScreen) {
    const PaletteCase c = GetParam();
    platform::SetScreenBitsPerPixel(c.screenBits);
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 4, 4, c.bitCount, c.clrUsed});
    pane->SetPictureName("/p/a.gif");
    ASSERT_EQ(pane->Error(), 0);
    if (c.bitCount == 8 && c.clrUsed == 0) { // every pixel is index 0x99 of the whole table
        // Tracing index 0x99 through the scripted colour rule gives red 0x99, green 0x99 ^ 0x80 =
        // 0x19, blue 255 - 0x99 = 0x66.
        EXPECT_EQ(pane->Picture()->Bitmap()->Image().pixel(0, 0), qRgb(0x99, 0x99 ^ 0x80, 0x66));
    }
    const platform::HPALETTE palette = pane->Picture()->Bitmap()->Palette();
    if (c.entries == 0) {
        EXPECT_EQ(palette, nullptr);
        EXPECT_TRUE(paletteLog.empty());
        return;
    }
    ASSERT_NE(palette, nullptr);
    ASSERT_EQ(palette->Entries().size(), c.entries);
    const auto last = palette->Entries().back();
    // The last entry is checked by its index, e.g. for 16 entries index 15 gives red 15, green
    // 0x8F, blue 240.
    const auto index = static_cast<uint8_t>(c.entries - 1);
    EXPECT_EQ(last.peRed, index);
    EXPECT_EQ(last.peGreen, index ^ 0x80);
    EXPECT_EQ(last.peBlue, 255 - index);
    EXPECT_EQ(last.peFlags, 0);
    const auto& log = paletteLog;
    // The first two events must be the selection into the bitmap's surface, in the foreground,
    // followed by a realisation on that same device context.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0].kind, PaletteEvent::Select);
    EXPECT_EQ(log[0].context, "bitmap");
    EXPECT_EQ(log[0].palette, palette.get());
    EXPECT_FALSE(log[0].background);
    EXPECT_EQ(log[1].kind, PaletteEvent::Realize);
    EXPECT_EQ(log[1].dc, log[0].dc);
}

// A used count of 20 limits the table to 20 entries, while 24 bits, or any screen depth other than
// 8 (4, 16, 24, 32), gives no palette.
INSTANTIATE_TEST_SUITE_P(Screens, PaletteDecisionTest,
                         ::testing::Values(PaletteCase{8, 8, 0, 256}, PaletteCase{8, 4, 0, 16},
                                           PaletteCase{8, 1, 0, 2}, PaletteCase{8, 8, 20, 20},
                                           PaletteCase{8, 24, 0, 0}, PaletteCase{16, 8, 0, 0},
                                           PaletteCase{24, 8, 0, 0}, PaletteCase{4, 8, 0, 0},
                                           PaletteCase{32, 1, 0, 0}),
                         testsupport::PrintedName{});

// The header claims a million used colours but only 3 table entries follow it, so the palette size
// must come from what was delivered, not from biClrUsed.
TEST_F(PaneTest, PaletteNeverReadsPastTheDeliveredColourTable) {
    platform::SetScreenBitsPerPixel(8);
    PictureReply reply{SPI_OK, 4, 4, 8, 1000000};
    reply.tableEntries = 3;
    spiscript::QueuePicture("ifgif", "GetPicture", reply);
    pane->SetPictureName("/p/a.gif");
    ASSERT_NE(pane->Picture()->Bitmap()->Palette(), nullptr);
    EXPECT_EQ(pane->Picture()->Bitmap()->Palette()->Entries().size(), 3u);
}

// With the pane on a form, the expected log is five events: select and realise on the bitmap,
// select and realise on the form's canvas, then a select putting back what the first selection
// displaced.
TEST_F(PaneTest, PaletteIsRealisedOnTheFormAndTheDisplacedOneSelectedBack) {
    platform::SetScreenBitsPerPixel(8);
    vcl::TForm form(nullptr);
    pane->SetParent(&form);
    spiscript::QueuePicture("ifgif", "GetPicture", {SPI_OK, 4, 4, 8});
    pane->SetPictureName("/p/a.gif");
    const platform::HPALETTE palette = pane->Picture()->Bitmap()->Palette();
    ASSERT_NE(palette, nullptr);
    const auto& log = paletteLog;
    pane->SetParent(nullptr); // the form goes first at the end of the test
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[2].kind, PaletteEvent::Select);
    EXPECT_EQ(log[2].dc, form.Canvas()->Handle());
    EXPECT_EQ(log[2].palette, palette.get());
    EXPECT_EQ(log[3].kind, PaletteEvent::Realize);
    EXPECT_EQ(log[3].dc, form.Canvas()->Handle());
    EXPECT_EQ(log[4].kind, PaletteEvent::Select);
    EXPECT_EQ(log[4].palette, log[0].displaced) << "the palette displaced from the pane's surface";
    EXPECT_EQ(form.Canvas()->Handle()->SelectedPalette(), nullptr);
}

// The info reply's densities 1 and 2 make the 8 x 4 picture 16 x 4 wide; the 4-bit table gives 16
// entries, and exactly one palette is created, so the corrected bitmap uses the decoded palette
// rather than a copy.
TEST_F(PaneTest, CorrectedPicSharesTheDecodedPaletteAndNoPaletteOutlivesItsUsers) {
    platform::SetScreenBitsPerPixel(8);
    const size_t palettesBefore = platform::LivePalettes();
    spiscript::QueuePicture("ifpic", "GetPicture", {SPI_OK, 8, 4, 4});
    // Info and picture replies sit in separate queues, so queueing the picture first does not
    // change the order of the calls.
    spiscript::QueueInfo("ifpic", {SPI_OK, 8, 4, 1, 2});
    pane->SetPictureName("/p/a.pic");
    ASSERT_EQ(PictureSize(), QSize(16, 4));
    const platform::HPALETTE palette = pane->Picture()->Bitmap()->Palette();
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->Entries().size(), 16u);
    EXPECT_EQ(platform::LivePalettes(), palettesBefore + 1);
    pane->SetPictureName("");
    EXPECT_EQ(palette.use_count(), 1) << "only this test still holds it";
}

// The layer reports to the observer of the moment and keeps nothing itself.
TEST(PaletteObserver, OnlyTheInstalledObserverHearsAndNothingIsKept) {
    platform::DeviceContext dc("bitmap");
    const platform::HPALETTE palette =
        platform::CreatePalette({platform::kLogPaletteVersion, {{1, 2, 3, 0}}});
    std::vector<PaletteEvent::Kind> heard;
    platform::SetPaletteObserver([&](const PaletteEvent& event) { heard.push_back(event.kind); });
    platform::SelectPalette(&dc, palette, false);
    platform::RealizePalette(&dc);
    // After the observer is cleared, the second select and realise go unheard, so exactly two
    // kinds are recorded.
    platform::SetPaletteObserver({});
    platform::SelectPalette(&dc, nullptr, false);
    platform::RealizePalette(&dc);
    EXPECT_EQ(heard,
              (std::vector<PaletteEvent::Kind>{PaletteEvent::Select, PaletteEvent::Realize}));
}

} // namespace
