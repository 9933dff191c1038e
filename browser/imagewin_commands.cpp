// The browser window's commands that lead to the enlarged view, the slide show, the settings
// store and the pane commands. Each is attached to its menu item, button or pane.
#include "browser/imagewin.h"

#include "browser/unit3.h"
#include "platform/paths.h"
#include "platform/shell.h"
#include "settings/settings_store.h"
#include "view/viewsetup.h"
#include "view/viewwin.h"

#include <stdexcept>
#include <string>

namespace {

// The pane the context menu was opened on: PopupComponent compared with All1 ... All12 in turn.
picture::TAll* SourcePane(const TImageForm& form) {
    for (int k = 1; k <= kSlotCount; ++k)
        if (form.PopupMenu1->PopupComponent() == form.Pane(k)) return form.Pane(k);
    return nullptr;
}

// Loads first, then shows: a failure the pane lets through ends the command before the show.
void Enlarge(const std::string& pictureName) {
    ViewForm->All1->SetPictureName(pictureName);
    ViewForm->Show();
}

// A slide show tick that arrives while an earlier one is still loading or reporting (its message
// box runs a nested loop) is dropped: the earlier tick has not moved the cursor yet, so the new
// one would load the same file and open a report inside the report.
bool tickInProgress = false;

class TickGuard {
public:
    TickGuard() { tickInProgress = true; }
    ~TickGuard() { tickInProgress = false; }
    TickGuard(const TickGuard&) = delete;
    TickGuard& operator=(const TickGuard&) = delete;
};

// The cursor to the entry after the current one: the first again with loop, else none.
void AdvanceSlideShow(TImageForm& form) {
    vcl::TFileListBox* files = form.FileListBox1;
    const int current = files->ItemIndex();
    if (current < 0) return; // the list was rebuilt meanwhile and holds nothing current
    if (current == files->Count() - 1)
        files->SetItemIndex(OKRightDlg->CheckBox1->Checked() ? 0 : -1);
    else
        files->SetItemIndex(current + 1);
}

} // namespace

void TImageForm::K4Click(vcl::TObject*) {
    if (picture::TAll* pane = SourcePane(*this))
        ViewForm->All1->SetPictureName(pane->PictureName());
    ViewForm->Show();
}

void TImageForm::K5Click(vcl::TObject*) {
    // Without a source pane the dialog is shown as it is.
    if (picture::TAll* pane = SourcePane(*this))
        OKBottomDlg1->ShowProperties(pane->PictureName());
    else
        OKBottomDlg1->Show();
}

void TImageForm::Open1Click(vcl::TObject*) {
    // The opener's outcome is its own: nothing is reported, nothing changes.
    if (picture::TAll* pane = SourcePane(*this)) {
        const std::string& file = pane->PictureName();
        platform::ShellOpen(file, platform::ExtractShellFolder(file));
    }
}

void TImageForm::Button3Click(vcl::TObject*) {
    OKRightDlg->Show();
}

void TImageForm::Timer1Timer(vcl::TObject*) {
    if (tickInProgress) return;
    TickGuard guard;
    if (FileListBox1->ItemIndex() < 0) {
        Timer1->SetEnabled(false);
        ViewForm->Close();
        return;
    }
    try {
        ViewForm->All1->SetPictureName(FileListBox1->FileName());
    } catch (...) {
        // A failure the pane lets through: the show moves on to the next file instead of failing
        // on the same one every interval, and the standard error display reports it while this
        // tick still holds the later ones off.
        AdvanceSlideShow(*this);
        vcl::Application->HandleException();
        return;
    }
    AdvanceSlideShow(*this);
}

void TImageForm::K7Click(vcl::TObject*) {
    settings::SaveSettings({FilterComboBox1->ItemIndex(), OKRightDlg->SpinEdit1->Value(),
                            OKRightDlg->RadioButton2->Checked(), OKRightDlg->CheckBox1->Checked(),
                            Left(), Top()});
}

// Opening the load submenu needs nothing beyond showing its five items.
void TImageForm::K6Click(vcl::TObject*) {}

namespace {

void EnlargeSlot(TImageForm& form, int slot) {
    Enlarge(form.Pane(slot)->PictureName());
}

void LoadSavedDirectory(TImageForm& form, int slot) {
    const std::string directory = settings::LoadDirectory(slot);
    if (directory.empty() || directory == form.DirectoryListBox1->Directory()) return;
    form.DirectoryListBox1->SetDirectory(directory);
}

void SaveCurrentDirectory(TImageForm& form, int slot) {
    form.DirectoryItem(slot)->SetCaption(
        settings::SaveDirectory(slot, form.DirectoryListBox1->Directory()));
}

struct NamedSlotHandler {
    std::string_view name;
    void (*command)(TImageForm&, int slot);
    int slot;
};

constexpr NamedSlotHandler kSlotHandlers[] = {
    {"All1DblClick", EnlargeSlot, 1},
    {"All2DblClick", EnlargeSlot, 2},
    {"All3DblClick", EnlargeSlot, 3},
    {"All4DblClick", EnlargeSlot, 4},
    {"All5DblClick", EnlargeSlot, 5},
    {"All6DblClick", EnlargeSlot, 6},
    {"All7DblClick", EnlargeSlot, 7},
    {"All8DblClick", EnlargeSlot, 8},
    {"All9DblClick", EnlargeSlot, 9},
    {"All10DblClick", EnlargeSlot, 10},
    {"All11DblClick", EnlargeSlot, 11},
    {"All12DblClick", EnlargeSlot, 12},
    {"dir1Click", LoadSavedDirectory, 1},
    {"dir2Click", LoadSavedDirectory, 2},
    {"dir3Click", LoadSavedDirectory, 3},
    {"dir4Click", LoadSavedDirectory, 4},
    {"dir5Click", LoadSavedDirectory, 5},
    {"SaveDirectory11Click", SaveCurrentDirectory, 1},
    {"SaveDirectory21Click", SaveCurrentDirectory, 2},
    {"SaveDirectory31Click", SaveCurrentDirectory, 3},
    {"SaveDirectory41Click", SaveCurrentDirectory, 4},
    {"SaveDirectory51Click", SaveCurrentDirectory, 5},
};

} // namespace

vcl::TNotifyEvent TImageForm::SlotHandler(std::string_view name) {
    for (const NamedSlotHandler& handler : kSlotHandlers)
        if (handler.name == name)
            return [this, handler](vcl::TObject*) { handler.command(*this, handler.slot); };
    throw std::out_of_range("no handler " + std::string(name));
}
