// Controls: ownership, alignment inside a parent's client area and a panel's bevels, stacking of
// windowless controls, and the context menu with the component it was opened on.
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QWindow>

#include <memory>
#include <tuple>

using namespace vcl;

namespace {

// Deleting a component its owner still lists must shrink the owner's count (2 to 1 here).
// FindComponent looks components up by the name given with SetName.
TEST(Ownership, OwnerFreesWhatItStillOwnsAndForgetsWhatWentFirst) {
    auto owner = std::make_unique<TComponent>(nullptr);
    auto* timer = new TTimer(owner.get());
    auto* early = new TTimer(owner.get());
    timer->SetName("Timer1");
    EXPECT_EQ(owner->ComponentCount(), 2);
    EXPECT_EQ(owner->FindComponent("Timer1"), timer);
    delete early;
    EXPECT_EQ(owner->ComponentCount(), 1);

    // A control freed by its parent window leaves its owner's list too.
    TForm form(nullptr);
    // The form owns both the panel and the label, but only the panel is the label's Qt parent.
    // Deleting the panel destroys the label too, which QPointer shows by turning null. Neither had
    // a name, so a stale entry left in the form's list would still answer the empty-name lookup,
    // and the count would not reach 0.
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    QPointer<TLabel> label = new TLabel(&form);
    label->SetParent(panel);
    delete panel; // takes the label with it, as its Qt child
    EXPECT_TRUE(label.isNull());
    EXPECT_EQ(form.FindComponent(""), nullptr);
    EXPECT_EQ(form.ComponentCount(), 0);
}

// Records, as it goes, what its parent still is: a control's destruction must meet a whole
// parent, never the bare widget left of one.
class ParentWitness : public TGraphicControl {
public:
    // The pointers refer to the caller's variables, which must outlive the witness.
    ParentWitness(TComponent* owner, bool* parentWasWhole, int* siblingsLeft)
        : TGraphicControl(owner), parentWasWhole_(parentWasWhole), siblingsLeft_(siblingsLeft) {}
    // dynamic_cast finds a TWinControl only while the parent's TWinControl part still exists. Once
    // that destructor has finished, the cast gives null, and the witness records false and -1.
    ~ParentWitness() override {
        auto* parent = dynamic_cast<TWinControl*>(Parent());
        *parentWasWhole_ = parent != nullptr;
        *siblingsLeft_ = parent ? parent->ControlCount() : -1;
    }

private:
    bool* parentWasWhole_;
    int* siblingsLeft_;
};

TEST(Ownership, ChildrenGoWhileTheirParentIsStillWhole) {
    TForm form(nullptr);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    bool firstSawWhole = false, secondSawWhole = false;
    int firstSiblings = 0, secondSiblings = 0;
    // The first witness has no owner and the second is owned by the form. Both leave through the
    // panel's deletion rather than their owner's.
    auto* first = new ParentWitness(nullptr, &firstSawWhole, &firstSiblings);
    first->SetParent(panel);
    auto* second = new ParentWitness(&form, &secondSawWhole, &secondSiblings);
    second->SetParent(panel);
    delete panel;
    EXPECT_TRUE(firstSawWhole);
    EXPECT_TRUE(secondSawWhole);
    // The newest goes first, each leaving the list as it goes.
    EXPECT_EQ(secondSiblings, 2);
    EXPECT_EQ(firstSiblings, 1);
    EXPECT_EQ(form.ComponentCount(), 0);
}

struct AlignCase {
    TAlign align;
    QRect expected;
};

TEST(Alignment, ControlsShareTheClientAreaInsideThePanelsBevels) {
    TForm form(nullptr);
    form.SetClientSize(200, 200);
    auto* panel = new TPanel(&form);
    panel->SetParent(&form);
    panel->SetBevelOuter(bvRaised);
    panel->SetBevelInner(bvLowered);
    panel->SetBounds(0, 0, 73, 65);
    auto* image = new TImage(&form);
    image->SetParent(panel);
    image->SetBounds(2, 2, 10, 10);
    image->SetAlign(alClient);
    // Each of the two bevels takes one pixel per side, so the client area of the 73x65 panel
    // starts at (2,2) and is 73-4 = 69 by 65-4 = 61.
    EXPECT_EQ(image->BoundsRect(), QRect(2, 2, 69, 61));
    // A change of size afterwards (a picture the control takes the size of) is undone by the
    // parent's layout.
    image->SetBounds(2, 2, 400, 300);
    EXPECT_EQ(image->BoundsRect(), QRect(2, 2, 69, 61));

    // The box has no outer bevel, so its client area is the full 100x80. The child starts as 10x10
    // at (5,5). alTop and alBottom keep its height of 10 and span the width, alBottom at y = 80-10
    // = 70. alLeft and alRight keep its width and span the height, alRight at x = 90. alNone
    // leaves the bounds untouched.
    const AlignCase cases[] = {
        {alTop, QRect(0, 0, 100, 10)},    {alBottom, QRect(0, 70, 100, 10)},
        {alLeft, QRect(0, 0, 10, 80)},    {alRight, QRect(90, 0, 10, 80)},
        {alClient, QRect(0, 0, 100, 80)}, {alNone, QRect(5, 5, 10, 10)},
    };
    for (const AlignCase& c : cases) {
        auto* box = new TPanel(&form);
        box->SetBevelOuter(bvNone);
        box->SetParent(&form);
        box->SetBounds(0, 0, 100, 80);
        auto* child = new TPanel(&form);
        child->SetParent(box);
        child->SetBounds(5, 5, 10, 10);
        child->SetAlign(c.align);
        EXPECT_EQ(child->BoundsRect(), c.expected) << "align " << c.align;
        // Deleting the box takes the child with it, so each case starts on an empty form.
        delete box;
    }
}

TEST(Stacking, WindowlessControlsLieUnderWindowedSiblings) {
    TForm form(nullptr);
    form.SetClientSize(200, 200);
    auto* list = new TEdit(&form);
    list->SetParent(&form);
    list->SetBounds(0, 0, 100, 100);
    auto* label = new TLabel(&form); // made after the list, still under it
    label->SetParent(&form);
    label->SetBounds(10, 10, 30, 12);
    form.Show();
    // Point (15,15) lies inside both the edit and the label. Even though the label was created
    // later, the widget found there must belong to the windowed edit.
    QWidget* top = form.ClientWidget()->childAt(15, 15);
    EXPECT_EQ(TControl::FromWidget(top), list);
}

TEST(PopupMenu, RecordsTheControlItWasOpenedOn) {
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    TPopupMenu popup(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("開く(&O)");
    popup.Items()->Add(item);
    auto* first = new TPanel(&form);
    first->SetParent(&form);
    first->SetBounds(0, 0, 90, 90);
    first->SetPopupMenu(&popup);
    auto* second = new TPanel(&form);
    second->SetParent(&form);
    second->SetBounds(100, 0, 90, 90);
    second->SetPopupMenu(&popup);
    auto* inner = new TLabel(&form); // no menu of its own: its parent's opens
    inner->SetParent(second);
    inner->SetBounds(5, 5, 20, 12);
    form.Show();

    // Both panels share one menu. The label has no menu, so a context event on it opens its
    // parent's menu, and PopupComponent must name the second panel, not the label.
    const std::pair<QWidget*, TComponent*> cases[] = {
        {first, first}, {second, second}, {inner, second}};
    for (const auto& [widget, expected] : cases) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(3, 3),
                                widget->mapToGlobal(QPoint(3, 3)));
        QCoreApplication::sendEvent(widget, &event);
        EXPECT_TRUE(popup.Menu()->isVisible());
        EXPECT_EQ(popup.PopupComponent(), expected);
        // The menu is closed before the next case, so the visibility check sees only that case's
        // opening.
        popup.Menu()->close();
    }
}

// Through the window system, as a user's right button: the press opens nothing, the release over
// the control opens the menu; a release elsewhere opens none, and a press dragged onto an item
// and released chooses nothing.
TEST(PopupMenu, OpensWhenTheRightButtonIsReleasedOverTheControl) {
    TForm form(nullptr);
    form.SetClientSize(300, 200);
    TPopupMenu popup(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("拡大表示(&V)");
    popup.Items()->Add(item);
    int chosen = 0;
    item->OnClick = [&](TObject*) { ++chosen; };
    auto* pane = new TPanel(&form);
    pane->SetParent(&form);
    pane->SetBounds(10, 10, 80, 80);
    pane->SetPopupMenu(&popup);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    QWindow* window = form.windowHandle();
    // QTest on the form's window takes form coordinates. Pane point (150,150) maps to (160,160),
    // which lies inside the 300x200 form but outside the 80x80 pane.
    const QPoint inside = pane->mapTo(&form, QPoint(20, 20));
    const QPoint outside = pane->mapTo(&form, QPoint(150, 150));
    // Where the first item lies once the menu is open at the press.
    const QPoint onItem = inside + QPoint(15, 8);

    struct Gesture {
        const char* title;
        QPoint releaseAt;
        bool opens;
    };
    const Gesture gestures[] = {
        {"release where pressed", inside, true},
        {"dragged onto the item's place", onItem, true},
        {"released outside the control", outside, false},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.title);
        // The value is cleared before each gesture, so a component recorded by an earlier gesture
        // cannot satisfy this one's check.
        popup.SetPopupComponent(nullptr);
        QTest::mousePress(window, Qt::RightButton, {}, inside);
        // The waits let the window system deliver and process the press, move and release before
        // visibility is checked.
        QTest::qWait(50);
        EXPECT_FALSE(popup.Menu()->isVisible()) << "open on the press";
        QTest::mouseMove(window, g.releaseAt);
        QTest::qWait(50);
        QTest::mouseRelease(window, Qt::RightButton, {}, g.releaseAt);
        QTest::qWait(50);
        EXPECT_EQ(popup.Menu()->isVisible(), g.opens);
        EXPECT_EQ(popup.PopupComponent(), g.opens ? pane : nullptr);
        EXPECT_EQ(chosen, 0) << "an item chosen by the opening gesture";
        popup.Menu()->close();
        QTest::qWait(20);
    }
}

TEST(MenuItems, ADashCaptionIsABareSeparatorLine) {
    TMainMenu menu(nullptr);
    auto* item = new TMenuItem(&menu);
    // The same item goes from a separator to a caption and back. This checks the switch in both
    // directions. Caption returns "-" as given, while the separator action's text stays empty.
    const std::tuple<const char*, bool, QString> cases[] = {
        {"-", true, ""},
        {"設定の保存(&S)", false, "設定の保存(&S)"},
        {"-", true, ""},
    };
    for (const auto& [caption, separator, text] : cases) {
        SCOPED_TRACE(caption);
        item->SetCaption(caption);
        EXPECT_EQ(item->Caption(), caption);
        EXPECT_EQ(item->Action()->isSeparator(), separator);
        EXPECT_EQ(item->Action()->text(), text);
    }
}

TEST(MenuItems, ParentItemClickRunsWhenItsSubmenuOpens) {
    TMainMenu menu(nullptr);
    auto* parent = new TMenuItem(&menu);
    auto* child = new TMenuItem(&menu);
    parent->SetCaption("ディレクトリの読み込み(&L)");
    child->SetCaption("dir");
    menu.Items()->Add(parent);
    parent->Add(child);
    int parentClicks = 0, childClicks = 0;
    parent->OnClick = [&](TObject*) { ++parentClicks; };
    child->OnClick = [&](TObject*) { ++childClicks; };
    // Opening the submenu alone runs the parent's OnClick once. Triggering the child's action
    // afterwards runs only the child's handler.
    parent->SubMenu()->popup(QPoint(0, 0));
    EXPECT_EQ(parentClicks, 1);
    child->Action()->trigger();
    EXPECT_EQ(childClicks, 1);
    EXPECT_EQ(parentClicks, 1);
    parent->SubMenu()->close();
}

TEST(Label, CaptionKeepsItsBytesAndShowsAccessKeysOnlyWhenAsked) {
    TLabel label(nullptr);
    // Caption returns the stored bytes unchanged. DisplayText drops the ampersand only while
    // accelerator characters are shown.
    label.SetCaption("a&b.bmp");
    EXPECT_EQ(label.Caption(), "a&b.bmp");
    EXPECT_EQ(label.DisplayText(), "ab.bmp");
    label.SetShowAccelChar(false);
    EXPECT_EQ(label.DisplayText(), "a&b.bmp");
    // Caption must return these exact bytes, while DisplayText holds their decoded text.
    label.SetCaption("\x95\x5c\x8e\xa6.bmp"); // code page 932 bytes, shown decoded
    EXPECT_EQ(label.Caption(), "\x95\x5c\x8e\xa6.bmp");
    EXPECT_EQ(label.DisplayText(), QString::fromUtf8("表示.bmp"));
}

TEST(Label, ALongCaptionIsCutAtTheRightEdge) {
    TForm form(nullptr);
    form.SetClientSize(200, 40);
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetAutoSize(false);
    label->SetBounds(0, 0, 30, 14);
    label->SetCaption("WWWWWWWWWWWWWWWWWWWWWWWW.bmp");
    form.Show();
    const QImage shot = form.ClientWidget()->grab().toImage();
    // This pixel lies below the 14-pixel label inside the 40-pixel client area, so it gives the
    // background colour. Column 30 is skipped between the checked spans, leaving one pixel of
    // tolerance at the edge.
    const QRgb background = shot.pixel(150, 30);
    bool inkBeyond = false, inkInside = false;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 30; ++x)
            inkInside |= shot.pixel(x, y) != background;
        for (int x = 31; x < 200; ++x)
            inkBeyond |= shot.pixel(x, y) != background;
    }
    EXPECT_TRUE(inkInside);
    EXPECT_FALSE(inkBeyond);
}

TEST(Label, WordWrapKeepsTheWidthAndTakesTheHeightOfItsLines) {
    TLabel label(nullptr);
    label.SetBounds(0, 0, 100, 12);
    label.SetWordWrap(true);
    // With word wrap the width stays 100 and the height becomes the wrapped text's height, but
    // never less than one line. So even the empty caption keeps one line's height.
    const int line = QFontMetrics(label.font()).height();
    const std::pair<const char*, int> cases[] = {
        {"short", 1},
        {"several words that cannot share one line of a hundred pixels", 2},
        {"", 1},
    };
    for (const auto& [caption, atLeastLines] : cases) {
        SCOPED_TRACE(caption);
        label.SetCaption(caption);
        EXPECT_EQ(label.Width(), 100);
        const QRect needed =
            QFontMetrics(label.font())
                .boundingRect(QRect(0, 0, 100, 10000), Qt::TextWordWrap, label.DisplayText());
        EXPECT_EQ(label.Height(), std::max(line, needed.height()));
        EXPECT_GE(label.Height(), atLeastLines * line);
    }
}

TEST(Label, MiddleEllipsisKeepsTheHeadAndTheEnd) {
    TLabel label(nullptr);
    label.SetAutoSize(false);
    label.SetBounds(0, 0, 120, 14);
    // The short caption fits, so it is drawn whole and Elided is false. The long one is cut in the
    // middle: it keeps its start and ".bmp" and fits within 120 pixels. Switching the mode off
    // clears Elided.
    label.SetMiddleEllipsis(true, 6);
    label.SetCaption("name: short");
    EXPECT_FALSE(label.Elided());
    EXPECT_EQ(label.DrawnText(), "name: short");
    label.SetCaption("name: a_very_long_file_name_that_cannot_fit_in_the_label.bmp");
    EXPECT_TRUE(label.Elided());
    const QString drawn = label.DrawnText();
    EXPECT_TRUE(drawn.startsWith("name: a")) << drawn.toStdString();
    EXPECT_TRUE(drawn.endsWith(".bmp")) << drawn.toStdString();
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(drawn), 120);
    label.SetMiddleEllipsis(false);
    EXPECT_FALSE(label.Elided());
}

} // namespace
