/*
 * Builds the splash window in code: a borderless, stay-on-top, centred form filled by a frame
 * bevel and a raised panel that holds three labels and a picture. Update paints it at start-up by
 * first running pending non-input events. The window releases itself on its first deactivation.
 * Its destructor then clears SplashWindow, so both the global and any QPointer show it gone.
 */
#include "shell/splash1.h"

#include "shell/program_icon.h"
#include "vcl/graphics.h"

#include <QCoreApplication>
#include <QMoveEvent>
#include <QPointer>

TSplashWindow* SplashWindow = nullptr;

namespace {

constexpr const char* kFontFace = "ＭＳ Ｐゴシック";

// The label is owned by the form. Its face is shared with the window, and its background matches
// the panel's button face.
vcl::TLabel* MakeLabel(TSplashWindow* form, vcl::TWinControl* parent, const char* name,
                       const char* caption, int left, int top, int width, int height,
                       int pixelHeight, bool bold, bool italic, const QColor& colour) {
    auto* label = new vcl::TLabel(form);
    label->SetName(name);
    label->SetParent(parent);
    label->SetBounds(left, top, width, height);
    vcl::SetControlFont(label, kFontFace, pixelHeight, bold, italic);
    vcl::SetFontColor(label, colour);
    label->SetColor(vcl::clBtnFace());
    label->SetCaption(caption); // sizes itself to the text
    return label;
}

} // namespace

TSplashWindow::TSplashWindow(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("SplashWindow");
    SetCaption("SplashWindow");
    SetBorderStyle(vcl::bsNone);
    SetFormStyle(vcl::fsStayOnTop);
    SetPosition(vcl::poScreenCenter);
    SetWindowFont(kFontFace, 12);
    vcl::SetFontColor(this, vcl::clWindowText());
    SetClientSize(314, 129);

    Bevel1 = new vcl::TBevel(this);
    Bevel1->SetName("Bevel1");
    Bevel1->SetParent(this);
    Bevel1->SetBounds(0, 0, 314, 129);
    Bevel1->SetAlign(vcl::alClient);
    Bevel1->SetShape(vcl::bsFrame);

    Panel1 = new vcl::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBounds(0, 0, 314, 129);
    Panel1->SetAlign(vcl::alClient);
    Panel1->SetBevelOuter(vcl::bvRaised);
    Panel1->SetBevelWidth(5);
    Panel1->SetCaption("");
    Panel1->SetColor(vcl::clBtnFace());

    Label1 = MakeLabel(this, Panel1, "Label1", "Ｚｏｒｖａｎｅ　", 8, 16, 297, 29, 29, true, true,
                       vcl::clMaroon);
    Label2 = MakeLabel(this, Panel1, "Label2", "Ver.1.01", 216, 64, 63, 16, 16, true, true,
                       vcl::clMaroon);
    Label3 = MakeLabel(this, Panel1, "Label3", "Now loading", 72, 88, 153, 27, 27, false, true,
                       vcl::clYellow);

    Image1 = new vcl::TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(Panel1);
    Image1->SetBounds(16, 48, 57, 41);
    Image1->SetStretch(true);
    vcl::TBitmap picture(SplashPictureImage());
    Image1->Picture()->SetGraphic(&picture);

    OnDeactivate = [this](vcl::TObject* s) { FormDeactivate(s); };
}

TSplashWindow::~TSplashWindow() {
    // Only a global that still points here is cleared, so any other splash window keeps its
    // reference.
    if (SplashWindow == this) SplashWindow = nullptr;
}

void TSplashWindow::FormDeactivate(vcl::TObject*) {
    Release();
}

void TSplashWindow::Update() {
    // The window system shows the window once it has seen it; then it is painted at once. The
    // events run here may include the window's own release.
    QPointer<TSplashWindow> self(this);
    // User input is left queued, so no click or key is handled before the program's windows exist.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The guard skips the repaint when the events just run have already destroyed the window.
    if (self) Repaint();
}

void TSplashWindow::moveEvent(QMoveEvent* event) {
    vcl::TForm::moveEvent(event);
    Invalidate();
}
