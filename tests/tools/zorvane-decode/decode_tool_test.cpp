// The real zorvane-decode run on real files in a real folder: its options, exit statuses, the
// reason on standard error, indexed and RGB output, the size of metafile output.
#include "picture/all.h"
#include "tests/examples/examples.h"
#include "tests/imageio/metafile/record_writer.h"
#include "tests/support/samples.h"
#include "tests/support/spi_host.h"
#include "tests/tools/zorvane-decode/png_reader.h"
#include "vcl/dialogs.h"
#include "vcl/graphics/bitmap.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using decodetest::ReadStoredPng;

// The outcome of one tool run: its exit code and both output streams, decoded as UTF-8.
struct ToolRun {
    int exitCode;
    QString out;
    QString err;
};

// An empty environment leaves the child with the inherited one. A run longer than 120 s or a crash
// is reported, but the run's results are still returned.
ToolRun Decode(const QStringList& arguments, const QProcessEnvironment& environment = {}) {
    QProcess process;
    if (!environment.isEmpty()) process.setProcessEnvironment(environment);
    process.start(ZORVANE_DECODE_TOOL, arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << "crashed";
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

void WriteFile(const QString& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A 4 x 2 BMP of 24 bits, as the built-in reader reads it.
std::vector<uint8_t> SmallBmp() {
    // Each row holds 4 pixels of 3 bytes, which is 12 bytes and already a multiple of 4, so there
    // is no padding. The file is 54 + 24 bytes.
    metafile_test::Bytes b;
    const uint32_t bitsBytes = 12 * 2;
    b.U8('B').U8('M').U32(54 + bitsBytes).U32(0).U32(54);
    // This is a 40-byte info header: 4 by 2 pixels, 1 plane, 24 bits, compression 0 and 24 bytes
    // of bits.
    b.U32(40).I32(4).I32(2).U16(1).U16(24).U32(0).U32(bitsBytes).I32(0).I32(0).U32(0).U32(0);
    // Byte values i*10 make every byte differ, so a swapped row or channel would change the
    // output.
    for (int i = 0; i < int(bitsBytes); ++i)
        b.U8(uint8_t(i * 10));
    return b.data;
}

TEST(DecodeToolTest, FailuresExitWithTheLoadCodeAndTheReason) {
    QTemporaryDir dir;
    const QString png = dir.path() + "/x.png";
    // A .png name is refused with status 10, while a .bmp full of garbage is read and fails with
    // status 2.
    std::ofstream(png.toStdString()) << "not a picture";
    const QString garbage = dir.path() + "/x.bmp";
    std::ofstream(garbage.toStdString()) << std::string(100, 'Z');

    ToolRun r = Decode({png});
    EXPECT_EQ(r.exitCode, 10);
    EXPECT_EQ(r.err.trimmed(), QString::fromUtf8("サポートされない拡張子 [") + png + "]");
    EXPECT_TRUE(r.out.isEmpty());

    r = Decode({garbage, dir.path() + "/out.png"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.startsWith(QString::fromUtf8("未知のフォーマット [")));
    // A failed decode must not leave a partial output file behind.
    EXPECT_FALSE(QFile::exists(dir.path() + "/out.png"));

    r = Decode({dir.path() + "/missing.bmp"});
    // A file that does not exist gives status 1 with a reason.
    EXPECT_EQ(r.exitCode, 1) << "a failure the pane lets through";
    EXPECT_FALSE(r.err.isEmpty());
}

#ifdef ZORVANE_INCOMPLETE_SPI_DIR
TEST(DecodeToolTest, APluginWithoutAnEntryPointNeverExitsAsSuccess) {
    QTemporaryDir dir;
    const QString pic = dir.path() + "/a.pic";
    std::ofstream(pic.toStdString()) << "PIC";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The library search path is pointed at a folder whose plug-in lacks an entry point, so the
    // tool loads that plug-in.
    environment.insert("LD_LIBRARY_PATH", ZORVANE_INCOMPLETE_SPI_DIR);
    const ToolRun r = Decode({"-o", dir.path(), pic}, environment);
    EXPECT_EQ(r.exitCode, 65) << "the load result -1, mapped; a plain exit(-1) would give 255";
    EXPECT_FALSE(r.err.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.path() + "/a.png"));
}
#endif

TEST(DecodeToolTest, HelpVersionAndWrongArguments) {
    ToolRun r = Decode({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("usage: zorvane-decode"));
    EXPECT_TRUE(r.out.contains("-o, --output FOLDER"));
    r = Decode({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.startsWith("zorvane-decode 1."));

    QTemporaryDir dir;
    const QString bmp = dir.path() + "/a.bmp";
    WriteFile(bmp, SmallBmp());
    // Every case must exit 64 and mention --help on standard error.
    const QList<QStringList> wrong = {
        {},
        {"--frobnicate", bmp},
        {bmp, dir.path() + "/b.png", dir.path() + "/c.png"},
        {"--size=0x5", "-o", dir.path(), bmp},
        {"-o"},
    };
    for (const QStringList& arguments : wrong) {
        r = Decode(arguments);
        EXPECT_EQ(r.exitCode, 64) << arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains("--help")) << r.err.toStdString();
    }
    // Only the source BMP remains, so none of the refused runs wrote anything.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "nothing written";

    // A missing output folder gives status 1, and the reason names the folder.
    r = Decode({"-o", dir.path() + "/nowhere", bmp});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("nowhere"));
}

TEST(DecodeToolTest, EveryFileIsTriedAndTheFirstFailureIsTheExitStatus) {
    QTemporaryDir in;
    QTemporaryDir out;
    WriteFile(in.path() + "/first.bmp", SmallBmp());
    std::ofstream((in.path() + "/broken.bmp").toStdString()) << std::string(100, 'Z');
    std::ofstream((in.path() + "/notes.txt").toStdString()) << "text";
    WriteFile(in.path() + "/last.wmf", metafile_test::Wmf(64, 32).Rectangle(0, 0, 10, 10).Build());
    const QStringList files = {in.path() + "/first.bmp", in.path() + "/broken.bmp",
                               in.path() + "/notes.txt", in.path() + "/last.wmf"};

    // Every file is still tried, so first.bmp and last.wmf are written. The status is that of the
    // first failure in argument order: broken.bmp's 2 comes before notes.txt's 10.
    ToolRun r = Decode(QStringList{"-o", out.path()} + files);
    EXPECT_EQ(r.exitCode, 2) << "the broken BMP's code, not the text file's 10";
    EXPECT_TRUE(r.err.contains("broken.bmp"));
    EXPECT_TRUE(r.err.contains("notes.txt"));
    // Each output is named after its input's base name with .png.
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), (QStringList{"first.png", "last.png"}));
    EXPECT_EQ(QImage(out.path() + "/first.png").size(), QSize(4, 2));
    EXPECT_EQ(QImage(out.path() + "/last.png").size(), QSize(64, 32));

    // Two pictures of one name: the first is written, the second refused rather than lost.
    WriteFile(in.path() + "/first.wmf", metafile_test::Wmf(8, 8).Build());
    // Both inputs map to first.png. The run gives 1 and first.png keeps the BMP's 4 x 2 size. The
    // trailing slash on the folder is accepted.
    r = Decode({"-o", out.path() + "/", in.path() + "/first.bmp", in.path() + "/first.wmf"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(QImage(out.path() + "/first.png").size(), QSize(4, 2));

    // The --output= spelling works too, and a fully clean run leaves standard error empty.
    r = Decode({"--output=" + out.path(), in.path() + "/first.bmp", in.path() + "/last.wmf"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.isEmpty());
}

TEST(DecodeToolTest, MetafileOutputIsBoundedUnlessASizeIsAsked) {
    QTemporaryDir dir;
    const std::vector<uint8_t> hugeWmf = metafile_test::Wmf(32767, 32767).Build();
    // The whole file is 46 bytes yet declares a 32767-square frame, so the output size comes from
    // the header alone.
    ASSERT_EQ(hugeWmf.size(), 46u);
    WriteFile(dir.path() + "/huge.wmf", hugeWmf);
    WriteFile(dir.path() + "/huge.emf", metafile_test::Emf(32767, 32767).Build());
    WriteFile(dir.path() + "/wide.emf", metafile_test::Emf(4000, 1000).Build());
    struct Case {
        QString file;
        QStringList options;
        QSize expected;
    };
    // Without --size the output is bounded: 4000x1000 becomes 2048x512. With --size 8192 the
    // 32767-square frame is cut back by the area limit to 5792 each side. A given width alone
    // keeps the ratio: 400 on 4000x1000 gives 100.
    const QList<Case> cases = {
        {"huge.wmf", {}, {2048, 2048}},
        {"huge.emf", {}, {2048, 2048}},
        {"wide.emf", {}, {2048, 512}},
        {"huge.wmf", {"--size", "300"}, {300, 300}},
        {"wide.emf", {"--size=400"}, {400, 100}},
        {"huge.emf", {"--size", "640x200"}, {640, 200}},
        {"huge.wmf", {"--size", "8192"}, {5792, 5792}},
    };
    for (const Case& c : cases) {
        const QString out = dir.path() + "/out.png";
        const ToolRun r = Decode(c.options + QStringList{dir.path() + "/" + c.file, out});
        ASSERT_EQ(r.exitCode, 0) << c.file.toStdString() << r.err.toStdString();
        const auto png = ReadStoredPng(out.toStdString());
        EXPECT_EQ(QSize(int(png.width), int(png.height)), c.expected)
            << c.file.toStdString() << " " << c.options.join(' ').toStdString();
        EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB) << "metafiles are drawn on white";
    }
}

TEST(DecodeToolTest, ExampleJpegBecomesPngAndPrintsItsRecord) {
    const QString jpeg = QString::fromStdString(examples::Path("jpeg.jpg").string());
    QTemporaryDir dir;
    const QString out = dir.path() + "/out.png";
    ToolRun r = Decode({jpeg, out});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage image(out);
    ASSERT_FALSE(image.isNull());
    // JPEG output is written without an alpha channel.
    EXPECT_FALSE(image.hasAlphaChannel());

    r = Decode({"--info", jpeg});
    ASSERT_EQ(r.exitCode, 0);
    // --info prints tab-separated width and height lines that match the decoded image.
    EXPECT_TRUE(r.out.contains(QString("width\t%1\n").arg(image.width())));
    EXPECT_TRUE(r.out.contains(QString("height\t%1\n").arg(image.height())));

    r = Decode({"--preview", jpeg});
    ASSERT_EQ(r.exitCode, 0);
    // The preview size is each side divided by 4, rounded up; a width of 10 would give 3.
    EXPECT_EQ(r.out.trimmed(), QString("%1 x %2")
                                   .arg(image.width() / 4 + (image.width() % 4 ? 1 : 0))
                                   .arg(image.height() / 4 + (image.height() % 4 ? 1 : 0)));
}

// Each plug-in format's example behind a 128-byte prefix, as some programs save pictures: the
// browser's pane and the tool (its PNG and its record) read it at offset 128 and get what they
// get from the example itself at offset 0.
TEST(DecodeToolTest, PicturesBehindA128BytePrefixAreReadByThePaneAndTheTool) {
    // Any message box fails the test and is answered Ok, so the loop never blocks.
    vcl::ScopedMessageBoxAnswerer noBoxes([](const vcl::MessageBoxRequest& box) {
        ADD_FAILURE() << box.text;
        return vcl::MsgButton::Ok;
    });
    QTemporaryDir dir;
    for (const examples::PluginExample& example : examples::kPluginExamples) {
        SCOPED_TRACE(example.file);
        const QString plain = QString::fromStdString(examples::Path(example.file).string());
        QFile original(plain);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QString prefixed = dir.path() + "/" + example.file;
        QFile copy(prefixed);
        ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
        // The copy is 128 zero bytes followed by the original file.
        copy.write(QByteArray(128, '\0') + original.readAll());
        copy.close();

        picture::TAll pane(nullptr);
        pane.SetPictureName(plain.toStdString());
        // The pane's picture of the unprefixed file is the reference for the prefixed one.
        const QImage atZero = pane.Picture()->Bitmap()->Image();
        pane.SetPictureName(prefixed.toStdString());
        EXPECT_EQ(pane.Error(), 0);
        EXPECT_EQ(pane.Picture()->Bitmap()->Image(), atZero);

        ASSERT_EQ(Decode({plain, dir.path() + "/plain.png"}).exitCode, 0);
        const ToolRun converted = Decode({prefixed, dir.path() + "/prefixed.png"});
        ASSERT_EQ(converted.exitCode, 0) << converted.err.toStdString();
        EXPECT_EQ(QImage(dir.path() + "/prefixed.png"), QImage(dir.path() + "/plain.png"));

        const ToolRun record = Decode({"--info", prefixed});
        ASSERT_EQ(record.exitCode, 0) << record.err.toStdString();
        QString recordAtZero = Decode({"--info", plain}).out;
        // The two records may differ only in the offset line.
        EXPECT_EQ(record.out, recordAtZero.replace("offset\t0\n", "offset\t128\n"));
    }
}

// The example and every sample of the formats plug-ins deliver with a palette, converted in one
// run, compared with what the plug-in itself delivers.
TEST(DecodeToolTest, IndexedPicturesKeepThePluginsPaletteAndIndices) {
    struct Format {
        const char* folder;
        const char* plugin;
    };
    const Format formats[] = {{"mag", "ifmag.spi"}, {"pi", "ifpi.spi"}, {"gif", "ifgif.spi"}};
    for (const Format& format : formats) {
        QTemporaryDir out;
        QStringList files;
        // Samples tagged broken are left out, so every remaining file is expected to convert.
        for (const auto& sample : examples::ExampleAndSamples(format.folder))
            if (!testsupport::IsTaggedBroken(sample))
                files << QString::fromStdString(sample.string());
        ASSERT_FALSE(files.isEmpty()) << format.folder;
        // The exit status is not checked here, because each file is compared on its own below.
        Decode(QStringList{"-o", out.path()} + files);
        testsupport::SpiPlugin plugin(format.plugin);
        ASSERT_TRUE(plugin.loaded());
        int compared = 0;
        for (const QString& file : files) {
            SCOPED_TRACE(file.toStdString());
            const testsupport::DeliveredDib dib = plugin.DecodeFile(file.toStdString(), 0);
            // Files the plug-in cannot decode, or decodes above 8 bits, have no indexed PNG to
            // compare with.
            if (dib.rc != SPI_OK || dib.header.biBitCount > 8) continue;
            const QString name = QFileInfo(file).completeBaseName() + ".png";
            const auto png = ReadStoredPng((out.path() + "/" + name).toStdString());
            ASSERT_TRUE(png.ok);
            EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_PALETTE);
            EXPECT_EQ(png.bitDepth, dib.header.biBitCount);
            ASSERT_EQ(png.width, uint32_t(dib.width()));
            // abs() lets the comparison stand for both bottom-up and top-down headers.
            ASSERT_EQ(png.height, uint32_t(std::abs(dib.height())));
            // The PNG palette may be longer than the plug-in's, but its first entries must match.
            ASSERT_GE(png.palette.size(), dib.palette.size());
            for (size_t i = 0; i < dib.palette.size(); ++i) {
                EXPECT_EQ(png.palette[i].red, dib.palette[i].rgbRed) << i;
                EXPECT_EQ(png.palette[i].green, dib.palette[i].rgbGreen) << i;
                EXPECT_EQ(png.palette[i].blue, dib.palette[i].rgbBlue) << i;
            }
            // Both sides index from the top row, so every pixel's index is compared directly.
            for (uint32_t y = 0; y < png.height; ++y)
                for (uint32_t x = 0; x < png.width; ++x)
                    ASSERT_EQ(png.Index(x, y), dib.Index(int32_t(x), int32_t(y))) << x << "," << y;
            ++compared;
        }
        EXPECT_GT(compared, 0) << format.folder;
    }
}

// The 15- and 24-bit examples, and the large bench picture of the sample collection when it is
// there.
TEST(DecodeToolTest, DirectColourPicturesAreRgbWithThePluginsColours) {
    struct Picture {
        std::filesystem::path file;
        const char* plugin;
    };
    std::vector<Picture> pictures = {{examples::Path("pic.pic"), "ifpic.spi"},
                                     {examples::Path("pic2.p2"), "ifpic2.spi"}};
    const auto bench = testsupport::SamplesDir() / "bench/BENCH-1600x1200.PIC";
    // The bench picture is tested only when the sample collection is present.
    if (std::filesystem::exists(bench)) pictures.push_back({bench, "ifpic.spi"});
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.file.string());
        QTemporaryDir dir;
        const QString out = dir.path() + "/out.png";
        const ToolRun r = Decode({QString::fromStdString(picture.file.string()), out});
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const testsupport::DeliveredDib dib =
            testsupport::SpiPlugin(picture.plugin).DecodeFile(picture.file.string(), 0);
        ASSERT_EQ(dib.rc, SPI_OK);
        ASSERT_GT(dib.header.biBitCount, 8);
        const auto png = ReadStoredPng(out.toStdString());
        ASSERT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
        ASSERT_EQ(png.width, uint32_t(dib.width()));
        ASSERT_EQ(png.height, uint32_t(std::abs(dib.height())));
        // Only every 7th row and every 3rd column is checked, to keep large pictures fast.
        for (uint32_t y = 0; y < png.height; y += 7) {
            for (uint32_t x = 0; x < png.width; x += 3) {
                const uint8_t* p = png.rows[y].data() + x * 3;
                // PNG rows store red, green, blue; Rgb packs them into the same 0xRRGGBB value
                // that Bgr returns.
                ASSERT_EQ(testsupport::Rgb(p[0], p[1], p[2]), dib.Bgr(int32_t(x), int32_t(y)))
                    << x << "," << y;
            }
        }
    }
}

} // namespace
