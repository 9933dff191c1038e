/*
 * Builds the About dialog in code. A lowered panel holds the program icon, three self-sizing
 * labels and a word-wrapped disclaimer, and a default OK button below the panel closes the window.
 * AboutBox is the global that the program's window creation fills.
 */
#include "shell/about1.h"

#include "shell/program_icon.h"
#include "vcl/graphics.h"

TAboutBox* AboutBox = nullptr;

namespace {

// Short enough to end inside the panel, which the line starts 86 pixels into.
constexpr const char* kCopyrightLine = "Copyright (C) 2026 Zorvane";
constexpr const char* kDisclaimer =
    "このソフトウェアは無保証で提供されます。"
    "使用によって生じたいかなる損害についても、作者は責任を負いません。";
constexpr int kCommentsWidth = 240; // pixels; from 24 it ends 13 pixels inside the panel

// The label is owned by the box and shown on `parent`. It starts 12 pixels high and zero wide, and
// auto-size then fits it to its caption.
vcl::TLabel* AddLabel(TAboutBox* box, vcl::TWinControl* parent, const char* name,
                      const char* caption, int left, int top) {
    auto* label = new vcl::TLabel(box);
    label->SetName(name);
    label->SetParent(parent);
    label->SetBounds(left, top, 0, 12);
    label->SetAutoSize(true);
    label->SetCaption(caption);
    return label;
}

} // namespace

TAboutBox::TAboutBox(vcl::TComponent* owner) : vcl::TForm(owner) {
    SetName("AboutBox");
    SetCaption("ﾊﾞｰｼﾞｮﾝ情報");
    SetBorderStyle(vcl::bsDialog);
    SetPosition(vcl::poScreenCenter);
    SetWindowFont("ＭＳ Ｐゴシック", 12);
    // The panel spans 8 to 285 across and 8 to 166 down; the button sits from 175 to 208 of the
    // 214-pixel height.
    SetClientSize(294, 214);

    Panel1 = new vcl::TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBounds(8, 8, 277, 158);
    Panel1->SetBevelOuter(vcl::bvLowered);
    Panel1->SetCaption("");

    ProgramIcon = new vcl::TImage(this);
    ProgramIcon->SetName("ProgramIcon");
    ProgramIcon->SetParent(Panel1);
    ProgramIcon->SetBounds(24, 16, 41, 33);
    ProgramIcon->SetStretch(true);
    vcl::TBitmap icon(ProgramIconImage());
    ProgramIcon->Picture()->SetGraphic(&icon);

    ProductName = AddLabel(this, Panel1, "ProductName", "Ｚｏｒｖａｎｅ", 86, 16);
    Version = AddLabel(this, Panel1, "Version", "Version　:  1.01", 86, 39);
    Copyright = AddLabel(this, Panel1, "Copyright", kCopyrightLine, 86, 62);
    // The disclaimer keeps its width and grows downwards by as many lines as it takes.
    Comments = AddLabel(this, Panel1, "Comments", "", 24, 104);
    // The width and the wrapping are set before the caption, so the text is laid out to 240
    // pixels.
    Comments->SetBounds(24, 104, kCommentsWidth, 12);
    Comments->SetWordWrap(true);
    Comments->SetCaption(kDisclaimer);

    OKButton = new vcl::TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    OKButton->SetBounds(110, 175, 64, 33);
    OKButton->SetCaption("OK");
    OKButton->SetDefault(true);
    OKButton->OnClick = [this](vcl::TObject* sender) { OKButtonClick(sender); };
    OKButton->SetTabOrder(0);
}

void TAboutBox::OKButtonClick(vcl::TObject*) {
    Close();
}
