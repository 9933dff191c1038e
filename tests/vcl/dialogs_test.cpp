// The one seam of every message box: an answerer sees the whole box; without one a real modal box
// runs, with our button texts, and answers by the button pressed.
#include "vcl/dialogs.h"

#include "tests/support/param_names.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

TEST(DialogsTest, AnswererReceivesTheBoxAndItsAnswerIsReturned) {
    std::vector<vcl::MessageBoxRequest> seen;
    // The answerer captures `seen` by reference and answers Cancel to every box. MessageBox
    // returning Cancel therefore proves the answer is passed back and no real box ran.
    vcl::ScopedMessageBoxAnswerer answerer([&](const vcl::MessageBoxRequest& r) {
        seen.push_back(r);
        return vcl::MsgButton::Cancel;
    });
    vcl::ShowMessage("データが壊れている [/p/a.gif]");
    EXPECT_EQ(
        vcl::MessageBox("終了しますか", "確認", vcl::MsgIcon::Question, vcl::MsgButtons::OkCancel),
        vcl::MsgButton::Cancel);
    // This is an ASSERT rather than an EXPECT because seen[0] and seen[1] below would be out of
    // range if fewer requests arrived.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, vcl::MsgBoxKind::Message);
    EXPECT_EQ(seen[0].text, "データが壊れている [/p/a.gif]");
    // ShowMessage is offered as a Message kind with only an Ok button, whatever its text.
    EXPECT_EQ(seen[0].buttons, std::vector<vcl::MsgButton>{vcl::MsgButton::Ok});
    EXPECT_EQ(seen[1].kind, vcl::MsgBoxKind::Box);
    EXPECT_EQ(seen[1].title, "確認");
    EXPECT_EQ(seen[1].icon, vcl::MsgIcon::Question);
    // Buttons arrive in display order, so OkCancel becomes Ok followed by Cancel.
    EXPECT_EQ(seen[1].buttons,
              (std::vector<vcl::MsgButton>{vcl::MsgButton::Ok, vcl::MsgButton::Cancel}));
}

TEST(DialogsTest, AnswererRestoredWhenItsScopeEnds) {
    int outer = 0;
    vcl::ScopedMessageBoxAnswerer a([&](const vcl::MessageBoxRequest&) {
        ++outer;
        return vcl::MsgButton::Ok;
    });
    {
        // The inner answerer b takes over while it lives, so the "x" box never reaches a.
        vcl::ScopedMessageBoxAnswerer b(
            [](const vcl::MessageBoxRequest&) { return vcl::MsgButton::Ok; });
        vcl::ShowMessage("x");
    }
    vcl::ShowMessage("y");
    // Only "y" reached a, which proves b's destructor put a back rather than clearing the hook.
    EXPECT_EQ(outer, 1);
}

struct RealBoxCase {
    vcl::MsgButtons buttons;
    const char* press; // button text, or "Escape"
    vcl::MsgButton answer;
};

// The label for a clicked button comes from the expected answer, not from the press text. For
// example, {OkCancel, "ｷｬﾝｾﾙ", Cancel} prints "OK and Cancel, Cancel pressed".
void PrintTo(const RealBoxCase& c, std::ostream* os) {
    *os << (c.buttons == vcl::MsgButtons::OkCancel ? "OK and Cancel" : "OK alone") << ", "
        << (QString(c.press) == "Escape"     ? "Escape"
            : c.answer == vcl::MsgButton::Ok ? "OK"
                                             : "Cancel")
        << " pressed";
}

class RealBoxTest : public ::testing::TestWithParam<RealBoxCase> {};

// A real modal box is shown with no answerer installed. MessageBox blocks in the box's own loop,
// so the presses come from a timer that is started beforehand and fires inside that loop.
TEST_P(RealBoxTest, AnswersWithTheButtonPressed) {
    const RealBoxCase c = GetParam();
    QStringList texts;
    // The timer has no parent and deletes itself with deleteLater once it has found the box. It
    // polls every 10 ms until the box exists.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&texts, timer, c] {
        // Until the box is the active modal widget the tick returns early, and the timer goes on
        // polling.
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Stopping the timer before pressing keeps a later tick from pressing a second time while
        // the box closes.
        timer->stop();
        timer->deleteLater();
        // The texts are collected before any press, while every button still exists.
        for (QAbstractButton* b : box->buttons())
            texts << b->text();
        // The Escape rows check which answer the box gives with no button clicked. It gives Cancel
        // where a Cancel button exists and Ok where OK stands alone.
        if (QString(c.press) == "Escape") {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The press text is read as UTF-8 because the Cancel label in the cases is the half-width
        // katakana literal, not Qt's default text.
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QString::fromUtf8(c.press)) b->click();
    });
    timer->start(10);
    EXPECT_EQ(vcl::MessageBox("本文", "題", vcl::MsgIcon::Error, c.buttons), c.answer);
    // Every button set has a button labelled "OK". The katakana Cancel label appears exactly when
    // the set is OkCancel, which shows the box carries our button texts.
    EXPECT_TRUE(texts.contains("OK"));
    EXPECT_EQ(texts.contains(QString::fromUtf8("ｷｬﾝｾﾙ")), c.buttons == vcl::MsgButtons::OkCancel);
}

// A message raised with a file's own bytes (a file that cannot be opened) shows the name decoded
// as a label would show it, and the rest of the message as written.
TEST(DialogsTest, RealBoxShowsNamesDecoded) {
    QString text;
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [&text, timer] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        // The text is read before accept() closes the box. Closing the box is what lets
        // ShowMessage return so the expectation below can run.
        text = box->text();
        box->accept();
    });
    timer->start(10);
    // The file name part holds raw bytes inside an otherwise UTF-8 message. The box must show
    // exactly the string expected below.
    vcl::ShowMessage("ファイル /p/写真_\x95\x5c\x82\xa0.bmp を開けません。");
    EXPECT_EQ(text, QString::fromUtf8("ファイル /p/写真_表あ.bmp を開けません。"));
}

INSTANTIATE_TEST_SUITE_P(
    Presses, RealBoxTest,
    ::testing::Values(RealBoxCase{vcl::MsgButtons::OkCancel, "OK", vcl::MsgButton::Ok},
                      RealBoxCase{vcl::MsgButtons::OkCancel, "ｷｬﾝｾﾙ", vcl::MsgButton::Cancel},
                      RealBoxCase{vcl::MsgButtons::OkCancel, "Escape", vcl::MsgButton::Cancel},
                      RealBoxCase{vcl::MsgButtons::Ok, "Escape", vcl::MsgButton::Ok}),
    testsupport::PrintedName{});

} // namespace
