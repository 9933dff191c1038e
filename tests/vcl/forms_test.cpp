// Forms and the application object: closing the main window and the others, deferred release,
// the form factory, and the standard error display for errors that escape a handler.
#include "vcl/dialogs.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/menus.h"
#include "vcl/stdctrls.h"
#include "vcl/sysutils.h"

#include "platform/screen.h"
#include "tests/support/real_boxes.h"

#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace vcl;

namespace {

// Records every message box instead of showing it.
struct BoxRecorder {
    // Each box is appended in the order shown and answered Ok. The hook lasts as long as the
    // recorder.
    std::vector<MessageBoxRequest> boxes;
    ScopedMessageBoxAnswerer answerer{[this](const MessageBoxRequest& r) {
        boxes.push_back(r);
        return MsgButton::Ok;
    }};
};

// Each row pairs whether the target is the main form and what the close query answers with the
// expected outcome.
struct CloseCase {
    const char* name;
    bool main;
    bool allow;
    bool visibleAfter;
    bool closeHandlerRan;
    bool terminated;
};

TEST(FormClose, AsksTheQueryThenHidesOrEndsTheProgram) {
    const CloseCase cases[] = {
        {"other window, refused", false, false, true, false, false},
        {"other window, allowed", false, true, false, true, false},
        {"main window, refused", true, false, true, false, false},
        {"main window, allowed", true, true, false, true, true},
    };
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(c.name);
        TForm* main = nullptr;
        // CreateForm stores the new form in the pointer. The first form created becomes MainForm.
        Application->CreateForm(main);
        ASSERT_EQ(Application->MainForm(), main);
        TForm* other = nullptr;
        Application->CreateForm(other);
        EXPECT_EQ(Application->MainForm(), main) << "only the first form is the main window";
        TForm* target = c.main ? main : other;
        main->Show();
        other->Show();
        bool handlerRan = false;
        // A refused query leaves the window visible and skips OnClose.
        target->OnCloseQuery = [&](TObject*, bool& canClose) { canClose = c.allow; };
        target->OnClose = [&](TObject*, TCloseAction&) { handlerRan = true; };

        target->Close();
        EXPECT_EQ(target->Visible(), c.visibleAfter);
        EXPECT_EQ(handlerRan, c.closeHandlerRan);
        EXPECT_EQ(Application->Terminated(), c.terminated);
        if (!c.main) {
            EXPECT_TRUE(main->Visible()) << "closing another window leaves the main one";
        }
        // The next row's check that its first form is the main window depends on these deletions.
        delete other;
        delete main;
    }
}

// A QCloseEvent sent straight to the form stands in for the window's close box. It must be refused
// through OnCloseQuery like Close().
TEST(FormClose, TheWindowsCloseBoxGoesThroughTheQuery) {
    TForm form(nullptr);
    form.Show();
    int queries = 0;
    form.OnCloseQuery = [&](TObject*, bool& canClose) {
        ++queries;
        canClose = false;
    };
    QCloseEvent event;
    QCoreApplication::sendEvent(&form, &event);
    EXPECT_EQ(queries, 1);
    EXPECT_TRUE(form.Visible());
}

TEST(FormRelease, IsDeferredUntilQueuedEventsRun) {
    QPointer<TForm> form = new TForm(nullptr);
    form->OnDeactivate = [&](TObject*) { form->Release(); };
    form->Release();
    EXPECT_FALSE(form.isNull()) << "the form outlives the call";
    // Processing the queued events runs the deferred deletion, which nulls the QPointer.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.isNull());
}

// The box opened while a window that releases itself on losing the activation is active (the
// splash at start-up): the box takes the activation, the window goes inside the box's own loop,
// and the box must not go with it.
TEST(FormRelease, AWindowReleasedInsideABoxsLoopLeavesTheBoxStanding) {
    QPointer<TForm> splash = new TForm(nullptr);
    splash->OnDeactivate = [&](TObject*) { splash->Release(); };
    splash->SetClientSize(120, 60);
    splash->Show();
    // The splash must really be active so that opening the box takes the activation away and fires
    // OnDeactivate.
    ASSERT_TRUE(QTest::qWaitForWindowActive(splash.data()));
    // The condition handed to the answerer is whether the splash has already been deleted.
    testsupport::RealBoxAnswerer answerer(50, [&] { return splash.isNull(); });
    EXPECT_EQ(MessageBox("壊れた画像です", "題", MsgIcon::Error, MsgButtons::OkCancel),
              MsgButton::Ok);
    EXPECT_TRUE(splash.isNull()) << "released while the box was open";
    // Exactly one box text was seen, so the box that stayed standing is the one answered.
    EXPECT_EQ(answerer.Texts(), QStringList{QString::fromUtf8("壊れた画像です")});
}

TEST(FormRelease, CloseActionFreeReleasesAnOtherWindow) {
    TForm* main = nullptr;
    Application->CreateForm(main);
    // The other window is owned by Application rather than being the main form.
    QPointer<TForm> other = new TForm(Application);
    other->OnClose = [](TObject*, TCloseAction& action) { action = caFree; };
    other->Show();
    other->Close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(other.isNull());
    delete main;
}

// The application object tells the palette layer the depth of the screen it runs on; a second
// run of this test on a 16-bit X server catches a depth that was never told.
TEST(Application, TellsThePaletteLayerTheScreensDepth) {
    // The screen is checked first so that depth() is never called on null.
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(platform::ScreenBitsPerPixel(), QGuiApplication::primaryScreen()->depth());
}

TEST(FormShow, CentresOnTheFirstShowingOnly) {
    TForm form(nullptr);
    form.SetPosition(poScreenCenter);
    form.SetClientSize(200, 100);
    form.Show();
    const QRect screen = form.screen()->geometry();
    // The frame size is centred with integer division. For example, a 1920-wide screen and a
    // 210-wide frame give (1920-210)/2 = 855.
    EXPECT_EQ(form.Left(), (screen.width() - form.frameGeometry().width()) / 2);
    EXPECT_EQ(form.Top(), (screen.height() - form.frameGeometry().height()) / 2);
    form.Hide();
    form.move(5, 6);
    // A second showing keeps the moved position because centring applies only on the first
    // showing.
    form.Show();
    EXPECT_EQ(form.Left(), 5);
    EXPECT_EQ(form.Top(), 6);
}

TEST(FormShow, RunsOnShowEachTimeTheWindowAppears) {
    TForm form(nullptr);
    int shows = 0;
    form.OnShow = [&](TObject*) { ++shows; };
    form.Show();
    form.Hide();
    form.Show();
    EXPECT_EQ(shows, 2);
}

TEST(FormClientSize, StaysBelowTheMenuBarAndHoldsChildren) {
    TForm form(nullptr);
    form.SetBorderStyle(bsSingle);
    TMainMenu menu(&form);
    auto* item = new TMenuItem(&form);
    item->SetCaption("ファイル(&F)");
    menu.Items()->Add(item);
    form.SetMenu(&menu);
    // The client size excludes the menu bar, so the whole window grows instead.
    form.SetClientSize(457, 294);
    EXPECT_EQ(form.ClientWidth(), 457);
    EXPECT_EQ(form.ClientHeight(), 294);
    EXPECT_GT(form.height(), 294) << "the menu bar lies above the client area";
    auto* label = new TLabel(&form);
    label->SetParent(&form);
    label->SetBounds(0, 0, 10, 10);
    // A child at client (0,0) sits below everything above the client area, which is the window
    // height less 294.
    EXPECT_EQ(label->mapTo(&form, QPoint(0, 0)).y(), form.height() - 294);
}

TEST(FormKeys, EnterClicksTheDefaultButtonEscTheCancelButton) {
    TForm form(nullptr);
    form.SetClientSize(200, 100);
    auto* edit = new TEdit(&form);
    edit->SetParent(&form);
    edit->SetBounds(0, 0, 80, 20);
    auto* ok = new TButton(&form);
    ok->SetParent(&form);
    ok->SetBounds(0, 30, 80, 20);
    ok->SetDefault(true);
    auto* cancel = new TButton(&form);
    cancel->SetParent(&form);
    cancel->SetBounds(0, 60, 80, 20);
    cancel->SetCancel(true);
    int okClicks = 0, cancelClicks = 0;
    ok->OnClick = [&](TObject*) { ++okClicks; };
    cancel->OnClick = [&](TObject*) { ++cancelClicks; };
    form.Show();
    // The keys go to the inner line edit, so they must travel up to the form to reach the buttons.
    QTest::keyClick(edit->Edit(), Qt::Key_Return);
    QTest::keyClick(edit->Edit(), Qt::Key_Escape);
    EXPECT_EQ(okClicks, 1);
    EXPECT_EQ(cancelClicks, 1);
}

TEST(StandardErrorDisplay, ShowsTheTextAndAFullStopAndTheLoopGoesOn) {
    BoxRecorder recorder;
    TForm form(nullptr);
    form.SetClientSize(120, 60);
    auto* button = new TButton(&form);
    button->SetParent(&form);
    button->SetBounds(0, 0, 100, 30);
    bool restOfHandlerRan = false;
    // The exception escapes OnClick, the standard display catches it, and the rest of the handler
    // never runs.
    button->OnClick = [&](TObject*) {
        throw EInOutError(2);
        restOfHandlerRan = true;
    };
    form.Show();
    QTest::mouseClick(button->Button(), Qt::LeftButton);
    ASSERT_EQ(recorder.boxes.size(), 1u);
    const MessageBoxRequest& box = recorder.boxes[0];
    // The message for code 2 gets a full stop, titled by Application->Title() with an Error icon
    // and Ok alone.
    EXPECT_EQ(box.text, "ﾌｧｲﾙが見つかりません.");
    EXPECT_EQ(box.title, Application->Title());
    EXPECT_EQ(box.icon, MsgIcon::Error);
    EXPECT_EQ(box.buttons, std::vector<MsgButton>{MsgButton::Ok});
    EXPECT_FALSE(restOfHandlerRan);

    bool later = false;
    // A zero-delay callback queued after the box still runs, so the loop was not stopped.
    QTimer::singleShot(0, [&] { later = true; });
    QTest::qWait(20);
    EXPECT_TRUE(later) << "the message loop goes on";
}

TEST(StandardErrorDisplay, CatchesTimerTicksAndTheTimerGoesOn) {
    BoxRecorder recorder;
    TTimer timer(nullptr);
    timer.SetInterval(5);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) {
        ++ticks;
        throw Exception("tick failed");
    };
    // The timer keeps firing after each throw, and every tick shows its own box. The wait gives up
    // after 2000 ms.
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 2000));
    timer.SetEnabled(false);
    ASSERT_GE(recorder.boxes.size(), 2u);
    EXPECT_EQ(recorder.boxes[0].text, "tick failed.");
}

TEST(StandardErrorDisplay, FullStopCases) {
    BoxRecorder recorder;
    // A full stop is added only when the text does not already end in one. An empty message
    // becomes ".".
    const std::pair<const char*, const char*> cases[] = {
        {"'spin' の設定に失敗しました", "'spin' の設定に失敗しました."},
        {"already ends.", "already ends."},
        {"", "."},
    };
    for (const auto& [message, shown] : cases) {
        Application->ShowException(Exception(message));
        EXPECT_EQ(recorder.boxes.back().text, shown);
    }
}

TEST(Timer, DisablingDropsATickAlreadyQueued) {
    TTimer timer(nullptr);
    int ticks = 0;
    timer.OnTimer = [&](TObject*) { ++ticks; };
    timer.SetInterval(1);
    QTest::qWait(5); // the timeout has fired; its handler waits in the queue or has run
    timer.SetEnabled(false);
    // Any tick queued before disabling must not raise the count once the loop runs again.
    const int seen = ticks;
    QTest::qWait(20);
    EXPECT_EQ(ticks, seen);
}

} // namespace
