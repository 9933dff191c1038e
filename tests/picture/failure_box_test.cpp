// A load failure as the user sees it: the pane's real message box, with a file name that is
// partly UTF-8 and partly code page 932 (a picture from an old archive moved into a folder
// named today).
#include "picture/all.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <filesystem>
#include <fstream>

namespace {

// Reads the text of the next real modal box and closes it; empty when none opened.
class BoxReader {
public:
    BoxReader() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            texts_ << box->text();
            box->accept();
        });
        timer_.start(10);
    }
    const QStringList& Texts() const { return texts_; }

private:
    QTimer timer_;
    QStringList texts_;
};

TEST(FailureBoxTest, MixedNamesAreShownDecodedInTheRealBox) {
    struct Case {
        const char* label;
        std::string name; // in a folder named in UTF-8
        const char* shown;
    };
    const Case cases[] = {
        // The start of the name in UTF-8, the rest in code page 932, whose first trail byte is
        // the backslash code.
        {"UTF-8 and code page 932", "写真_\x95\x5c\x82\xa0.bmp",
         "未知のフォーマット [%1/アルバム/写真_表あ.bmp]"},
        // A name cut after a lead byte: the bracket after it is not taken as its trail byte.
        {"cut after a lead byte", "写真_\x95",
         "サポートされない拡張子 [%1/アルバム/写真_\xEF\xBF\xBD]"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder =
        std::filesystem::path(dir.path().toStdString()) / "アルバム";
    std::filesystem::create_directories(folder);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = (folder / c.name).string();
        std::ofstream(file, std::ios::binary) << std::string(200, '\x5a'); // not a bitmap
        BoxReader reader;
        picture::TAll pane(nullptr);
        pane.SetPictureName(file);
        ASSERT_EQ(reader.Texts().size(), 1);
        EXPECT_EQ(reader.Texts()[0], QString::fromUtf8(c.shown).arg(dir.path()))
            << reader.Texts()[0].toStdString();
    }
}

} // namespace
