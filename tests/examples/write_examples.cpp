// Writes the example pictures of the repository's examples/ folder: one scene (sky, sun, hills
// and the format's name) in sixteen colours, saved in every format the program reads that we
// can write here. GIF and TIFF are converted from the BMP by make_examples.sh.
// Usage: write_examples FOLDER
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "tests/examples/example_writers.h"
#include "tests/plugins/ifpi/pi_encoder.h"
#include "tests/plugins/ifpic2/pic2_encoder.h"
#include "tests/plugins/ifxld4/q4_encoder.h"

namespace {

using examples::IndexedPicture;
using examples::Palette;
using examples::Rgb;
using examples::Shape;

// Components are multiples of 17 so that 4-bit formats (XLD4, PC-98 MAG) keep them exactly.
constexpr Palette kPalette = {{{0x00, 0x00, 0x00},
                               {0x22, 0x33, 0x77},
                               {0x66, 0xAA, 0xEE},
                               {0xAA, 0xDD, 0xFF},
                               {0xFF, 0xDD, 0x33},
                               {0xFF, 0x88, 0x22},
                               {0xCC, 0x33, 0x33},
                               {0x22, 0x66, 0x33},
                               {0x44, 0x99, 0x44},
                               {0x88, 0xCC, 0x55},
                               {0x88, 0x55, 0x22},
                               {0xFF, 0xFF, 0xFF},
                               {0x88, 0x88, 0x88},
                               {0x77, 0x44, 0xAA},
                               {0xEE, 0x99, 0xBB},
                               {0x44, 0x44, 0x44}}};
// Values are indices into kPalette, named only for the scene's shapes; the label uses entries 1
// and 11 directly.
enum Colour { Sky = 2, PaleSky = 3, Sun = 4, DarkGreen = 7, Green = 8, LightGreen = 9, Earth = 10 };
// MAG needs a width that is a multiple of 8; 160 is 20 × 8.
constexpr int kWidth = 160, kHeight = 120; // 4:3, as the browser's panes
// The XLD4 picture is drawn at this larger size of its own, and only its indices go to the
// encoder, with no width or height beside them.
constexpr int kQ4Width = 640, kQ4Height = 400;

QColor ToQColor(Rgb c) {
    return QColor(c.r, c.g, c.b);
}

// The scene as filled shapes, for the metafiles and, drawn, for everything else.
std::vector<Shape> SceneShapes(int w, int h) {
    // Shape points are int16_t, so every coordinate is narrowed here; the hills' negative left
    // edge and their bottoms beyond the picture fit as well.
    auto s = [](int v) { return int16_t(v); };
    // Shapes are drawn in this order, so later ones cover earlier ones: the earth band comes last
    // and hides the hills' lower parts. At 160 × 120 the sky fills rows 0 to 47 and the sun's box
    // runs from (112, 12) to (144, 40), since 36 + 4 = 40.
    return {{Shape::Rectangle, kPalette[Sky], {0, 0, s(w), s(h * 2 / 5)}},
            {Shape::Rectangle, kPalette[PaleSky], {0, s(h * 2 / 5), s(w), s(h)}},
            {Shape::Ellipse,
             kPalette[Sun],
             {s(w * 7 / 10), s(h / 10), s(w * 9 / 10), s(h * 3 / 10 + h / 30)}},
            {Shape::Ellipse, kPalette[Green], {s(-w / 4), s(h / 2), s(w * 3 / 5), s(h * 3 / 2)}},
            {Shape::Ellipse,
             kPalette[LightGreen],
             {s(w * 2 / 5), s(h * 3 / 5), s(w * 5 / 4), s(h * 3 / 2)}},
            {Shape::Triangle,
             kPalette[DarkGreen],
             {s(w / 8), s(h * 4 / 5), s(w / 4), s(h / 2), s(w * 3 / 8), s(h * 4 / 5)}},
            {Shape::Rectangle, kPalette[Earth], {0, s(h * 9 / 10), s(w), s(h)}}};
}

QImage DrawScene(int w, int h, const QString& label) {
    QImage image(w, h, QImage::Format_RGB32);
    QPainter painter(&image);
    // With no pen the shapes get only their fill, with no outline around them.
    painter.setPen(Qt::NoPen);
    for (const Shape& shape : SceneShapes(w, h)) {
        painter.setBrush(ToQColor(shape.colour));
        const int16_t* p = shape.points;
        if (shape.kind == Shape::Triangle) {
            const QPoint corners[3] = {{p[0], p[1]}, {p[2], p[3]}, {p[4], p[5]}};
            painter.drawPolygon(corners, 3);
        } else {
            // Shape boxes end before right and bottom, while a QRect built from two corners
            // includes both. Subtracting 1 keeps the size: the sky's 0..160 by 0..48 becomes
            // QRect(0, 0) to (159, 47), 160 × 48 pixels.
            const QRect box(QPoint(p[0], p[1]), QPoint(p[2] - 1, p[3] - 1));
            // The conditional is used only for its side effect of drawing one shape or the other.
            shape.kind == Shape::Rectangle ? painter.drawRect(box) : painter.drawEllipse(box);
        }
    }
    // An empty label draws no text at all, which the icon relies on.
    if (!label.isEmpty()) {
        QFont font;
        font.setPixelSize(h / 5);
        font.setBold(true);
        // Without antialiasing, glyph edges stay in the two pen colours, with no blended shades in
        // between.
        font.setStyleStrategy(QFont::NoAntialias);
        painter.setFont(font);
        // A full-width band centred a little below the middle: at height 120 it starts at 72 − 15
        // = 57 and is 30 pixels tall.
        const QRect band(0, h * 3 / 5 - h / 8, w, h / 4);
        painter.setPen(ToQColor(kPalette[1]));
        // The shadow goes first, one pixel right and down, so that the white text drawn after it
        // covers all but its lower right edge.
        painter.drawText(band.translated(1, 1), Qt::AlignCenter, label);
        painter.setPen(ToQColor(kPalette[11]));
        painter.drawText(band, Qt::AlignCenter, label);
    }
    return image;
}

// Every pixel to its nearest palette entry (the scene uses palette colours only).
IndexedPicture ToIndices(const QImage& image) {
    // Indices are pushed row by row, top row first, which is the order IndexedPicture::at reads.
    IndexedPicture picture{image.width(), image.height(), {}};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            // The start value is larger than any squared distance, which is at most 3 × 255² =
            // 195075. The strict comparison keeps the lower index when two entries tie.
            int best = 0, bestDistance = 1 << 30;
            for (int i = 0; i < 16; ++i) {
                const int dr = qRed(c) - kPalette[i].r, dg = qGreen(c) - kPalette[i].g,
                          db = qBlue(c) - kPalette[i].b;
                if (dr * dr + dg * dg + db * db < bestDistance)
                    best = i, bestDistance = dr * dr + dg * dg + db * db;
            }
            picture.indices.push_back(uint8_t(best));
        }
    return picture;
}

QImage ToQImage(const IndexedPicture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_Indexed8);
    for (const Rgb& c : kPalette)
        image.setColor(int(&c - kPalette.data()), qRgb(c.r, c.g, c.b));
    image.setColorCount(16);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            image.setPixel(x, y, picture.at(x, y));
    return image;
}

bool Save(const std::string& path, const std::vector<uint8_t>& bytes) {
    // Returns the stream's state after the write, so a failed open or write gives false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    // A usage error exits with 2; a failed write exits with 1 at the end.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    // A QGuiApplication must exist before fonts and text drawing are used.
    QGuiApplication app(argc, argv);
    // The trailing slash lets every output name be appended directly.
    const std::string folder = std::string(argv[1]) + "/";
    auto picture = [](const char* label) { return ToIndices(DrawScene(kWidth, kHeight, label)); };
    // Each result is folded in with &=, so every file is still attempted after one fails.
    bool ok = true;

    ok &= ToQImage(picture("BMP")).save(QString::fromStdString(folder + "bmp.bmp"), "BMP");
    // JPEG gets the RGB drawing directly at quality 85 instead of the indexed picture.
    ok &= DrawScene(kWidth, kHeight, "JPEG")
              .save(QString::fromStdString(folder + "jpeg.jpg"), "JPG", 85);
    // The GIF and TIFF sources carry their own labels, so each converted picture shows its own
    // format's name.
    ok &= ToQImage(picture("GIF")).save(QString::fromStdString(folder + "gif.bmp"), "BMP");
    ok &= ToQImage(picture("TIFF")).save(QString::fromStdString(folder + "tiff.bmp"), "BMP");
    ok &= Save(folder + "pic.pic", examples::WritePic(picture("PIC"), kPalette));
    ok &= Save(folder + "mag.mag", examples::WriteMag(picture("MAG"), kPalette));
    ok &=
        Save(folder + "wmf.wmf", examples::WriteWmf(kWidth, kHeight, SceneShapes(kWidth, kHeight)));
    ok &=
        Save(folder + "emf.emf", examples::WriteEmf(kWidth, kHeight, SceneShapes(kWidth, kHeight)));

    // The icon: the scene without a label, in a disc.
    const IndexedPicture icon = ToIndices(DrawScene(32, 32, ""));
    // A disc of radius 16 around the centre of the 32 × 32 icon, measured from pixel centres.
    // Pixel (0, 15) gives 15.5² + 0.5² = 240.5 < 256 and shows, while corner (0, 0) gives 480.5
    // and does not.
    std::vector<bool> disc;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            disc.push_back((x - 15.5) * (x - 15.5) + (y - 15.5) * (y - 15.5) < 16 * 16);
    ok &= Save(folder + "ico.ico", examples::WriteIco(icon, kPalette, disc));

    const IndexedPicture pi = picture("Pi");
    magtest::PiImage piImage;
    piImage.width = uint16_t(pi.width);
    piImage.height = uint16_t(pi.height);
    piImage.indices = pi.indices;
    // The palette goes in as flat r, g, b byte triples, 48 bytes for 16 entries.
    for (const Rgb& c : kPalette)
        piImage.paletteRgb.insert(piImage.paletteRgb.end(), {c.r, c.g, c.b});
    piImage.comment = "Zorvane example";
    ok &= Save(folder + "pi.pi", magtest::EncodePi(piImage));

    magtest::Q4Image q4;
    q4.indices = ToIndices(DrawScene(kQ4Width, kQ4Height, "XLD4")).indices;
    // XLD4 keeps 4-bit levels; since every component is a multiple of 17, the division is exact,
    // e.g. 0xAA / 17 = 10 and 0xFF / 17 = 15.
    for (size_t i = 0; i < 16; ++i)
        q4.levels[i] = {uint8_t(kPalette[i].r / 17), uint8_t(kPalette[i].g / 17),
                        uint8_t(kPalette[i].b / 17)};
    ok &= Save(folder + "xld4.q4", magtest::EncodeQ4(q4));

    const IndexedPicture p2 = picture("PIC2");
    pictest::Pic2File pic2;
    pic2.width = uint16_t(p2.width);
    pic2.height = uint16_t(p2.height);
    // One block at (0, 0) covering the whole picture, with Fast coding.
    pictest::Pic2Block block{pictest::Pic2Coding::Fast, 0,  0, uint32_t(p2.width),
                             uint32_t(p2.height),       {}, {}};
    for (const uint8_t i : p2.indices)
        block.values.push_back(uint32_t(kPalette[i].r) << 16 | kPalette[i].g << 8 | kPalette[i].b);
    pic2.blocks.push_back(block);
    ok &= Save(folder + "pic2.p2", pictest::EncodePic2(pic2));

    // One message covers all failures, since ok does not say which file failed.
    if (!ok) std::fprintf(stderr, "could not write every example into %s\n", argv[1]);
    return ok ? 0 : 1;
}
