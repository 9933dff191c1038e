// The About box and the README box: one instance each, shown modelessly, hidden by OK.
#include "tests/view/program_fixture.h"

#include "browser/imagewin.h"
#include "browser/unit3.h"
#include "shell/about1.h"
#include "shell/unit1.h"
#include "view/viewsetup.h"
#include "view/viewwin.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace viewtest {
namespace {

class InfoBoxesTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Every test starts with all the program's forms created afresh.
        CreateForms();
    }
    // Counts the top-level windows of type Box; each match adds the bool true as 1.
    template <class Box> int Instances() const {
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets())
            count += dynamic_cast<Box*>(window) != nullptr;
        return count;
    }
};

// Both the K2 menu item and Button4 open the About box. The second open reuses the first window at
// the same geometry, leaving one instance, which OK then hides.
TEST_F(InfoBoxesTest, AboutTwiceLeavesOneBoxInFront) {
    ImageForm->Show();
    ImageForm->K2Click(ImageForm->K2);
    const QRect place = AboutBox->geometry();
    ImageForm->Button4->Click();
    EXPECT_TRUE(AboutBox->isVisible());
    EXPECT_EQ(AboutBox->geometry(), place);
    EXPECT_EQ(Instances<TAboutBox>(), 1);
    EXPECT_TRUE(QTest::qWaitForWindowActive(AboutBox));
    AboutBox->OKButtonClick(AboutBox->OKButton);
    EXPECT_FALSE(AboutBox->isVisible());
}

TEST_F(InfoBoxesTest, EnterPressesOkAndEscapeDoesNothing) {
    struct Box {
        const char* title;
        vcl::TForm* form;
        std::function<void()> show;
    };
    const Box boxes[] = {
        {"About", AboutBox, [] { ImageForm->K2Click(ImageForm->K2); }},
        {"README", OKBottomDlg,
         [] {
             // Focus is moved to the OK button because Return typed in the memo starts a new line
             // instead of pressing OK.
             ImageForm->readme1Click(ImageForm->readme1);
             OKBottomDlg->OKBtn->setFocus();
         }},
    };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.title);
        box.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.form));
        // Escape leaves each box open, and Return closes it.
        QTest::keyClick(box.form, Qt::Key_Escape);
        EXPECT_TRUE(box.form->isVisible());
        QTest::keyClick(box.form, Qt::Key_Return);
        EXPECT_FALSE(box.form->isVisible());
    }
}

TEST_F(InfoBoxesTest, TheBoxesCanBeOpenTogether) {
    ImageForm->Show();
    ImageForm->K2Click(ImageForm->K2);
    ImageForm->readme1Click(ImageForm->readme1);
    // The popup menu is given All1 as its component before K5 runs, as if the menu had been opened
    // over All1.
    ImageForm->PopupMenu1->SetPopupComponent(ImageForm->All1);
    ImageForm->K5Click(ImageForm->K5);
    ImageForm->All1->DblClick();
    for (QWidget* window : {static_cast<QWidget*>(ImageForm), static_cast<QWidget*>(AboutBox),
                            static_cast<QWidget*>(OKBottomDlg), static_cast<QWidget*>(OKBottomDlg1),
                            static_cast<QWidget*>(ViewForm)})
        EXPECT_TRUE(window->isVisible()) << window->windowTitle().toStdString();
    // Having OKBottomDlg1 open alongside does not make a second TOKBottomDlg.
    EXPECT_EQ(Instances<TOKBottomDlg>(), 1);
}

// Each control must open exactly its own window and no other, which is why every window is hidden
// before each click.
TEST_F(InfoBoxesTest, EachMenuItemAndButtonOpensItsOwnWindow) {
    OpenFolder(MakePictureFolder("pics", {"a.bmp"}));
    ImageForm->PopupMenu1->SetPopupComponent(ImageForm->All1);
    const std::vector<vcl::TForm*> windows{OKRightDlg, AboutBox, OKBottomDlg, ViewForm,
                                           OKBottomDlg1};
    struct Case {
        const char* control;
        vcl::TForm* opens;
    };
    const Case cases[] = {{"Button3", OKRightDlg}, {"AutoviewV1", OKRightDlg}, {"K2", AboutBox},
                          {"Button4", AboutBox},   {"readme1", OKBottomDlg},   {"K4", ViewForm},
                          {"K5", OKBottomDlg1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        for (vcl::TForm* window : windows)
            window->Hide();
        vcl::TComponent* control = ImageForm->FindComponent(c.control);
        // Controls are looked up by name. Menu items are clicked as TMenuItem; anything else is
        // cast by reference to TControl, so a component of neither kind throws std::bad_cast.
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(control))
            item->Click();
        else
            dynamic_cast<vcl::TControl&>(*control).Click();
        for (vcl::TForm* window : windows)
            EXPECT_EQ(window->isVisible(), window == c.opens) << window->Name();
    }
    // No click along the way may have shown an error text.
    EXPECT_TRUE(ErrorTexts().empty());
}

TEST_F(InfoBoxesTest, AMovedBoxReopensWhereItWasLeft) {
    ImageForm->K2Click(ImageForm->K2);
    AboutBox->move(33, 44);
    AboutBox->close();
    EXPECT_FALSE(AboutBox->isVisible());
    ImageForm->K2Click(ImageForm->K2);
    EXPECT_EQ(AboutBox->pos(), QPoint(33, 44));
}

// Every text of the About box is whole inside its panel: the copyright line ends before the
// panel's edge, and the disclaimer keeps its width and grows by the lines it breaks into.
TEST_F(InfoBoxesTest, AboutTextsAreWholeInsideThePanel) {
    const vcl::TPanel* panel = AboutBox->Panel1;
    // QRect::right() is left + width - 1, so the last pixel inside the bevel is Width - 1 - edge.
    const int edge = 1; // the panel's sunken bevel
    for (const vcl::TLabel* label :
         {AboutBox->ProductName, AboutBox->Version, AboutBox->Copyright, AboutBox->Comments}) {
        SCOPED_TRACE(label->Name());
        const QFontMetrics metrics(label->font());
        const QString text = label->DisplayText();
        // A wrapped label is measured by wrapping it to its own width in a box 10000 tall, so only
        // the height can grow. An unwrapped label is measured as a single line.
        const QSize needed =
            label->WordWrap()
                ? metrics.boundingRect(QRect(0, 0, label->Width(), 10000), Qt::TextWordWrap, text)
                      .size()
                : QSize(metrics.horizontalAdvance(text), metrics.height());
        EXPECT_LE(needed.width(), label->Width());
        EXPECT_LE(needed.height(), label->Height());
        EXPECT_LE(label->BoundsRect().right(), panel->Width() - 1 - edge);
        EXPECT_LE(label->BoundsRect().bottom(), panel->Height() - 1 - edge);
    }
    const vcl::TLabel* comments = AboutBox->Comments;
    EXPECT_TRUE(comments->WordWrap());
    EXPECT_EQ(comments->Width(), 240);
    EXPECT_GE(comments->Height(), 2 * QFontMetrics(comments->font()).height())
        << "the disclaimer takes more than one line";
}

// Text typed into the memo survives hiding and reopening the README in the same run, but not a
// Restart, which rebuilds the box from the document.
TEST_F(InfoBoxesTest, TextTypedIntoTheReadmeStaysUntilTheEnd) {
    ImageForm->readme1Click(ImageForm->readme1);
    ASSERT_TRUE(QTest::qWaitForWindowActive(OKBottomDlg));
    QPlainTextEdit* editor = OKBottomDlg->Memo1->Editor();
    editor->setFocus();
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, "memo");
    // Enter in the text box starts a new line instead of pressing OK.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(OKBottomDlg->isVisible());
    OKBottomDlg->OKBtnClick(OKBottomDlg->OKBtn);
    EXPECT_FALSE(OKBottomDlg->isVisible());
    // Reopening shows the same editor, with the typed line and its newline still at the end.
    ImageForm->readme1Click(ImageForm->readme1);
    EXPECT_TRUE(editor->toPlainText().endsWith("memo\n"));

    Restart();
    EXPECT_FALSE(OKBottomDlg->Memo1->Editor()->toPlainText().contains("memo"));
}

TEST_F(InfoBoxesTest, TheReadmeHasItsLinesAndSections) {
    const std::string text = kReadmeText;
    // There are 70 newlines plus one for the last line, which has no trailing newline, and this
    // matches the editor's 71 blocks.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n') + 1, 71);
    EXPECT_EQ(OKBottomDlg->Memo1->Editor()->document()->blockCount(), 71);
    EXPECT_EQ(OKBottomDlg->Memo1->Editor()->toPlainText(), QString::fromUtf8(kReadmeText))
        << "the box shows the document, character for character";
    std::vector<std::string> titles;
    // A section title is any line starting with the bracket mark right after a newline, so the
    // first line is never picked up. Searching from at + 1 moves past the match just found, and
    // substr runs to the next newline or, on the last line, to the end.
    for (size_t at = text.find("\n【"); at != std::string::npos; at = text.find("\n【", at + 1))
        titles.push_back(text.substr(at + 1, text.find('\n', at + 1) - at - 1));
    const std::vector<std::string> expected = {
        "【プログラム名】",   "【バージョン】",         "【用途】",        "【作者】", "【連絡先】",
        "【動作機種】",       "【対応ＯＳ】",           "【テスト環境】",  "【配布】", "【転載】",
        "【カンパのお願い】", "【プラグインについて】", "【同梱ファイル】"};
    EXPECT_EQ(titles, expected);
    // Calling rfind with position 0 tests only whether the text begins with that mark.
    EXPECT_EQ(text.rfind("「Ｚｏｒｖａｎｅ", 0), 0u);
}

} // namespace
} // namespace viewtest
