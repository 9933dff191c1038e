// EMF playback: handle-indexed objects, world transform, map modes, paths, regions, text.
#include "tests/imageio/metafile/record_writer.h"

#include "imageio/metafile/text_codec.h"

#include <gtest/gtest.h>

using namespace metafile_test;

namespace {

// In a select record the high bit picks a stock object: kStock | 4 gives the black brush and
// kStock | 8 the null pen, as the cases below use them.
constexpr uint32_t kStock = 0x80000000u;

// Creates a red brush at handle 1, selects it and selects the null pen, so every filled shape in
// the cases is solid red with no outline.
Emf RedFill() {
    Emf e;
    e.Ints(39, {1, 0, int32_t(kRefRed), 0}) // brush at handle 1
        .Ints(37, {1})
        .Ints(37, {int32_t(kStock | 8)}); // null pen
    return e;
}

// The six floats come in the order m11, m12, m21, m22, dx, dy. A point maps to x' = x*m11 + y*m21
// + dx and y' = x*m12 + y*m22 + dy, as the rotation case confirms.
Bytes Xform(float m11, float m12, float m21, float m22, float dx, float dy) {
    Bytes b;
    b.F32(m11).F32(m12).F32(m21).F32(m22).F32(dx).F32(dy);
    return b;
}

// Within a few levels per channel: edge smoothing of very long lines is not exact.
void Check(const DrawCase& c) {
    CheckDrawCase(c, 8);
}

TEST(EmfDraw, TransformsAndMapModes) {
    // Fills 0,0 to 50,50 after whatever setup `e` holds. Under the identity that is the top-left
    // quarter, checked at (25,25) red and (75,75) white.
    auto quarter = [](Emf e) { return e.Ints(43, {0, 0, 50, 50}).Build(); };
    Emf scaled = RedFill();
    // A scale of 0.5 halves the square to 0..25, so (12,12) is red and (37,37) white.
    scaled.Record(35, Xform(0.5f, 0, 0, 0.5f, 0, 0));
    Emf moved = RedFill();
    // The world transform is first set to identity, then changed by a translation of 50,50
    // followed by a mode word. The case expects the square moved to 50..100 on both axes.
    moved.Record(35, Xform(1, 0, 0, 1, 0, 0));
    Bytes translate = Xform(1, 0, 0, 1, 50, 50);
    translate.U32(4);
    moved.Record(36, translate);
    Emf rotated = RedFill();
    // Worked through: (0,0) maps to (100,0) and (50,50) to (50,50), so the square lands at x
    // 50..100, y 0..50, and (75,25) is red.
    rotated.Record(35, Xform(0, 1, -1, 0, 100, 0)); // 90 degrees about the origin, then right
    Emf iso = RedFill();
    // Isotropic mapping keeps one ratio for both axes. With extents 200 x 100 and 100 x 100 the
    // smaller ratio, 0.5, applies to both, so the square ends near 25 px and (12,37) stays white.
    iso.Ints(17, {7}).Ints(9, {200, 100}).Ints(11, {100, 100});
    // The rectangle 132 x -132 is 13.2 mm, about 50 px at 96 dpi. Its negative height reaches
    // downwards once y grows upwards.
    Emf metric = RedFill();
    // 96 dpi device: 0.1 mm per unit, so 264.58 units are 100 px; y grows upwards.
    metric.Ints(17, {2});
    // In the last case a viewport origin of (50, 0) shifts the page 50 px right, so the square
    // covers x 50..100 and (75,25) is red.
    const std::vector<DrawCase> cases = {
        {"identity", quarter(RedFill()), {{25, 25, kRed}, {75, 75, kWhite}}},
        {"world scale", quarter(scaled), {{12, 12, kRed}, {37, 37, kWhite}}},
        {"modified world translation", quarter(moved), {{75, 75, kRed}, {25, 25, kWhite}}},
        {"rotation", quarter(rotated), {{75, 25, kRed}, {25, 25, kWhite}, {75, 75, kWhite}}},
        {"isotropic", quarter(iso), {{12, 12, kRed}, {12, 37, kWhite}}},
        {"low metric turns y upwards",
         metric.Ints(43, {0, 0, 132, -132}).Build(),
         {{25, 25, kRed}, {75, 75, kWhite}}},
        {"viewport origin moves the page",
         RedFill().Ints(12, {50, 0}).Ints(43, {0, 0, 50, 50}).Build(),
         {{75, 25, kRed}, {25, 25, kWhite}}},
    };
    for (const DrawCase& c : cases)
        Check(c);
}

// Handle 1 is created again as blue and selected, so the table entry is replaced. Selecting the
// unknown handle 9, or creating at the reserved handle 0, leaves the red brush in use.
TEST(EmfDraw, ObjectsByHandle) {
    // Records of unknown type 200 and a comment carrying EMF+ data are skipped without touching
    // the brush. A save, then selecting black, then a restore of -1 returns to the saved state,
    // bringing red back.
    const std::vector<DrawCase> cases = {
        {"stock black brush",
         Emf().Ints(37, {int32_t(kStock | 4)}).Ints(43, {0, 0, 100, 100}).Build(),
         {{50, 50, kBlack}}},
        {"handle replaced in place",
         RedFill()
             .Ints(40, {1})
             .Ints(39, {1, 0, int32_t(kRefBlue), 0})
             .Ints(37, {1})
             .Ints(43, {0, 0, 100, 100})
             .Build(),
         {{50, 50, kBlue}}},
        {"unknown handle keeps the brush",
         RedFill().Ints(37, {9}).Ints(43, {0, 0, 100, 100}).Build(),
         {{50, 50, kRed}}},
        {"handle 0 is reserved",
         RedFill()
             .Ints(39, {0, 0, int32_t(kRefBlue), 0})
             .Ints(37, {0})
             .Ints(43, {0, 0, 100, 100})
             .Build(),
         {{50, 50, kRed}}},
        {"unknown records and EMF+ comments are skipped",
         RedFill()
             .Ints(200, {1, 2, 3})
             .Ints(70, {8, 0x2B464D45, 0x40010001, 0x0C, 0x0C})
             .Ints(43, {0, 0, 100, 100})
             .Build(),
         {{50, 50, kRed}}},
        {"restore by relative index",
         RedFill()
             .Ints(33, {})
             .Ints(37, {int32_t(kStock | 4)})
             .Ints(34, {-1})
             .Ints(43, {0, 0, 100, 100})
             .Build(),
         {{50, 50, kRed}}},
    };
    for (const DrawCase& c : cases)
        Check(c);
}

TEST(EmfDraw, PathsAndPolys) {
    // Builds a 16-bit poly record: a zero bounds rectangle, the point count (half the value count,
    // 3 for a triangle), then x,y pairs as int16. It returns the record type together with the
    // payload.
    auto poly16 = [](uint32_t type, std::initializer_list<int16_t> xy) {
        Bytes b;
        b.I32(0).I32(0).I32(0).I32(0).U32(uint32_t(xy.size() / 2));
        for (int16_t v : xy)
            b.I16(v);
        return std::make_pair(type, b);
    };
    Emf triangle = RedFill();
    // The triangle (0,0), (100,0), (0,100) contains (20,20) but not (80,80), since 80 + 80 > 100.
    auto [t16, p16] = poly16(86, {0, 0, 100, 0, 0, 100});
    triangle.Record(t16, p16);
    Emf path = RedFill();
    // A path from (0,0) to (100,0) to (100,100), closed and filled, is the triangle above the
    // diagonal, so (80,20) is red and (20,80) white.
    path.Ints(59, {})
        .Ints(27, {0, 0})
        .Ints(54, {100, 0})
        .Ints(54, {100, 100})
        .Ints(61, {})
        .Ints(60, {})
        .Ints(62, {0, 0, 0, 0});
    Emf clipPath = RedFill();
    // An ellipse recorded inside a path becomes the clip, so the full rectangle shows only inside
    // the ellipse and the corner (3,3) stays white.
    clipPath.Ints(59, {})
        .Ints(42, {0, 0, 100, 100})
        .Ints(60, {})
        .Ints(67, {1})
        .Ints(43, {0, 0, 100, 100});
    Emf region = RedFill();
    Bytes rgn;
    // The region data is 48 bytes: a 32-byte header plus one 16-byte rectangle, with bounds and
    // rectangle both 0,0 to 50,100. The fill is therefore clipped to the left half.
    rgn.U32(48).U32(5);                                               // data size, copy
    rgn.U32(32).U32(1).U32(1).U32(16).I32(0).I32(0).I32(50).I32(100); // header
    rgn.I32(0).I32(0).I32(50).I32(100);                               // one rectangle
    region.Record(75, rgn).Ints(43, {0, 0, 100, 100});
    Emf bezier = RedFill();
    // The curve starts at (0,100), has controls (0,0) and (100,0), and ends at (100,100). The fill
    // below it stays inside the control hull without reaching its (100,0) corner, so (97,3) stays
    // white while (40,40) is red.
    bezier.Ints(59, {}).Ints(27, {0, 100});
    Bytes curve;
    curve.I32(0).I32(0).I32(0).I32(0).U32(3).I32(0).I32(0).I32(100).I32(0).I32(100).I32(100);
    bezier.Record(5, curve).Ints(61, {}).Ints(60, {}).Ints(62, {0, 0, 0, 0});
    // A shape drawn between path begin and end only adds to the path; with no fill afterwards,
    // nothing appears.
    const std::vector<DrawCase> cases = {
        {"16-bit polygon", triangle.Build(), {{20, 20, kRed}, {80, 80, kWhite}}},
        {"filled path", path.Build(), {{80, 20, kRed}, {20, 80, kWhite}}},
        {"clip to an elliptic path", clipPath.Build(), {{50, 50, kRed}, {3, 3, kWhite}}},
        {"clip region in device units", region.Build(), {{25, 50, kRed}, {75, 50, kWhite}}},
        {"bezier path stays inside its hull", bezier.Build(), {{40, 40, kRed}, {97, 3, kWhite}}},
        {"path drawn nothing until filled",
         RedFill().Ints(59, {}).Ints(43, {0, 0, 100, 100}).Ints(60, {}).Build(),
         {{50, 50, kWhite}}},
    };
    for (const DrawCase& c : cases)
        Check(c);
}

TEST(EmfDraw, HostileObjectsStayDrawable) {
    // A geometric pen two billion units wide, and a dashed one whose dashes are a fraction of a
    // pixel along a long line: the first is drawn at the widest width we draw, the second solid.
    Bytes widePen;
    // A pen at handle 1 with width 2000000000 and colour word 0xFF0000, which renders as kBlue.
    // Blue at (50,5) shows the capped width still covers most of the 100 px height.
    widePen.U32(1)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0x00010000)
        .U32(2000000000)
        .U32(0)
        .U32(0xFF0000)
        .U32(0)
        .U32(0);
    Bytes finePen;
    // A pen at handle 2 with width 1 and two user dash entries. Drawn from x -300000 to 300000,
    // each dash is under a pixel, and the case expects solid blue at (50,50).
    finePen.U32(2)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0)
        .U32(0x00010007)
        .U32(1)
        .U32(0)
        .U32(0xFF0000)
        .U32(0)
        .U32(2)
        .U32(0)
        .U32(0);
    const std::vector<DrawCase> cases = {
        {"huge pen width",
         Emf().Record(95, widePen).Ints(37, {1}).Ints(27, {0, 50}).Ints(54, {100, 50}).Build(),
         {{50, 50, kBlue}, {50, 5, kBlue}}},
        {"sub-pixel user dashes",
         Emf()
             .Record(95, finePen)
             .Ints(37, {2})
             .Ints(27, {-300000, 50})
             .Ints(54, {300000, 50})
             .Build(),
         {{50, 50, kBlue}}},
    };
    for (const DrawCase& c : cases)
        Check(c);
}

TEST(EmfDraw, ArcDirection) {
    // Pie from 0 degrees to 90 degrees: counter-clockwise the upper right quarter, clockwise the
    // other three.
    auto pie = [](int dir) {
        // The pie's box is 0,0 to 100,100, with radials to (100,50) at 0 degrees and (50,0) at 90
        // degrees. The direction value, 1 or 2, picks which way the arc runs between them.
        return RedFill().Ints(57, {dir}).Ints(47, {0, 0, 100, 100, 100, 50, 50, 0}).Build();
    };
    const std::vector<DrawCase> cases = {
        {"counter-clockwise", pie(1), {{70, 30, kRed}, {30, 70, kWhite}}},
        {"clockwise", pie(2), {{70, 30, kWhite}, {30, 70, kRed}, {70, 70, kRed}}},
    };
    for (const DrawCase& c : cases)
        Check(c);
}

// Ink (non-white pixels) bounds of a rendering.
QRect Ink(const QImage& image) {
    // Starts from an empty QRect and unites one-pixel rects into it, so it stays empty when only
    // white is drawn. Callers assert non-empty before comparing edges.
    QRect r;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Pixel(image, x, y) != kWhite) r = r.united(QRect(x, y, 1, 1));
    return r;
}

std::vector<uint8_t> TextFile(uint32_t align, int32_t x, int32_t y, const std::u16string& text,
                              int times = 1, bool turned = false) {
    Emf e;
    // For turned text, a point (x, y) maps to (y, 100 - x).
    if (turned) e.Record(35, Xform(0, -1, 1, 0, 0, 100)); // a quarter turn counter-clockwise
    Bytes font;
    // A logical font of height -20 and weight 400 under handle 1. Its face name is written as 32
    // UTF-16 units, zero padded.
    font.U32(1).I32(-20).I32(0).I32(0).I32(0).I32(400).U8(0).U8(0).U8(0).U8(0).U32(0);
    const std::u16string face = u"DejaVu Sans";
    for (size_t i = 0; i < 32; ++i)
        font.U16(i < face.size() ? face[i] : 0);
    // Selects the font and sets the alignment flags under test. It then moves the current position
    // to (x, y), so update-position alignment starts there too.
    e.Record(82, font).Ints(37, {1}).Ints(22, {int32_t(align)}).Ints(18, {1});
    e.Ints(27, {x, y});
    for (int i = 0; i < times; ++i) {
        Bytes t;
        t.I32(0).I32(0).I32(0).I32(0).U32(1).F32(1).F32(1);
        // The offset is 76: record header 8, bounds 16, mode and two scales 12, reference point 8,
        // count, offset and options 4 each, clip rectangle 16 and spacing offset 4. The characters
        // follow this fixed part directly.
        const uint32_t offString = 8 + 16 + 12 + 8 + 4 + 4 + 4 + 16 + 4;
        t.I32(x).I32(y).U32(uint32_t(text.size())).U32(offString).U32(0);
        t.I32(0).I32(0).I32(0).I32(0).U32(0);
        for (char16_t c : text)
            t.U16(c);
        // An odd character count gets one zero unit so the record stays a multiple of 4 bytes: 68
        // + 2n + 2 is divisible by 4 when n is odd.
        if (text.size() % 2) t.U16(0);
        e.Record(84, t);
    }
    return e.Build();
}

TEST(EmfText, PlacedByAlignment) {
    // Alignment flags 0, 2, 6, 24 and 8 stand for left-top, right, centred, baseline and bottom,
    // judged by where the ink falls around (50,50).
    const QImage left = Render(TextFile(0, 50, 50, u"HH"));
    const QImage right = Render(TextFile(2, 50, 50, u"HH"));
    const QImage center = Render(TextFile(6, 50, 50, u"HH"));
    const QImage baseline = Render(TextFile(24, 50, 50, u"HH"));
    const QImage bottom = Render(TextFile(8, 50, 50, u"HH"));
    ASSERT_FALSE(Ink(left).isEmpty());
    EXPECT_GE(Ink(left).left(), 50);
    EXPECT_GE(Ink(left).top(), 50);
    EXPECT_LE(Ink(right).right(), 50);
    EXPECT_LT(Ink(center).left(), 50);
    EXPECT_GT(Ink(center).right(), 50);
    EXPECT_LE(Ink(baseline).bottom(), 50);
    // Bottom alignment keeps the lowest ink above y 52, a margin of two pixels.
    EXPECT_LT(Ink(bottom).bottom(), 52);
    // Bottom alignment lifts the baseline by the descent.
    EXPECT_LT(Ink(bottom).bottom(), Ink(baseline).bottom());
}

TEST(EmfText, WorldRotationTurnsTheBaseline) {
    const QRect flat = Ink(Render(TextFile(0, 20, 20, u"HHHH")));
    const QRect turned = Ink(Render(TextFile(0, 20, 20, u"HHHH", 1, true)));
    ASSERT_FALSE(flat.isEmpty());
    ASSERT_FALSE(turned.isEmpty());
    // Four H's are wider than they are tall; after the quarter turn the ink is taller than it is
    // wide.
    EXPECT_GT(flat.width(), flat.height());
    EXPECT_GT(turned.height(), turned.width());
}

TEST(EmfText, UpdateCurrentPositionAdvances) {
    // Flag 1 makes each text record start where the previous one ended. Two records therefore
    // extend the ink right by more than half a character, while the left edge stays put.
    const QRect once = Ink(Render(TextFile(1, 5, 40, u"H")));
    const QRect twice = Ink(Render(TextFile(1, 5, 40, u"H", 2)));
    ASSERT_FALSE(once.isEmpty());
    EXPECT_EQ(twice.left(), once.left());
    EXPECT_GT(twice.right(), once.right() + once.width() / 2);
}

// `perChar` lists how many input bytes each decoded character used.
struct DecodeCase {
    const char* name;
    std::vector<uint8_t> bytes;
    uint8_t charset;
    QString text;
    std::vector<int> perChar;
};

TEST(MetafileText, DecodesByCharacterSet) {
    const std::vector<DecodeCase> cases = {
        {"Shift_JIS hiragana and ASCII", {0x82, 0xA0, 'A'}, 128, QString::fromUtf8("あA"), {2, 1}},
        {"Shift_JIS trail byte equal to backslash",
         {0x95, 0x5C},
         128,
         QString::fromUtf8("表"),
         {2}},
        {"Shift_JIS half-width katakana", {0xB1}, 128, QString::fromUtf8("ｱ"), {1}},
        {"lone lead byte at the end", {'a', 0x82}, 128, QString(), {1, 1}},
        {"Western", {0xE9}, 0, QString::fromUtf8("é"), {1}},
        {"Cyrillic", {0xC0}, 204, QString::fromUtf8("А"), {1}},
        {"GB2312", {0xC4, 0xE3}, 134, QString::fromUtf8("你"), {2}},
    };
    for (const DecodeCase& c : cases) {
        std::vector<int> perChar;
        const QString text = imageio::metafile::DecodeText(c.bytes, c.charset, &perChar);
        // An empty expected text, as for the lone lead byte, skips the text check and compares
        // only the byte counts. There the stray lead byte at the end counts as one byte.
        if (!c.text.isEmpty()) {
            EXPECT_EQ(text, c.text) << c.name;
        }
        EXPECT_EQ(perChar, c.perChar) << c.name;
    }
}

TEST(MetafileText, FaceNamesMapToInstalledFamilies) {
    const std::vector<std::pair<QString, QString>> cases = {
        {QString::fromUtf8("ＭＳ Ｐゴシック"), "IPAPGothic"},
        {"MS PGothic", "IPAPGothic"},
        {QString::fromUtf8("ＭＳ ゴシック"), "IPAGothic"},
        {"MS Gothic", "IPAGothic"},
        {QString::fromUtf8("ＭＳ 明朝"), "IPAMincho"},
        {QString::fromUtf8("ＭＳ Ｐ明朝"), "IPAPMincho"},
        {"MS Mincho", "IPAMincho"},
        {"Century Gothic", "Century Gothic"},
        {"Arial", "Arial"},
    };
    // Charset 128 is passed with each face. Full-width and ASCII spellings of the same face map to
    // the same family, and Century Gothic and Arial come back unchanged.
    for (const auto& [face, family] : cases)
        EXPECT_EQ(imageio::metafile::MapFaceName(face, 128), family) << face.toStdString();
}

} // namespace
