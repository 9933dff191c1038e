/*
 * Builds and frees the program's windows through each form module's global. The splash window is
 * made directly with no owner; the six others go through CreateForm and are freed in reverse
 * order.
 */
#include "shell/program_windows.h"

#include "browser/imagewin.h"
#include "browser/unit3.h"
#include "shell/about1.h"
#include "shell/splash1.h"
#include "shell/unit1.h"
#include "vcl/forms.h"
#include "view/viewsetup.h"
#include "view/viewwin.h"

namespace {

// Clearing the global after the delete leaves no reference to a freed window.
template <class Form> void Destroy(Form*& reference) {
    delete reference;
    reference = nullptr;
}

} // namespace

void ShowSplash() {
    SplashWindow = new TSplashWindow(nullptr);
    SplashWindow->Show();
    SplashWindow->Update();
}

void CreateProgramWindows() {
    vcl::Application->CreateForm(ImageForm);
    vcl::Application->CreateForm(ViewForm);
    vcl::Application->CreateForm(OKRightDlg);
    vcl::Application->CreateForm(AboutBox);
    vcl::Application->CreateForm(OKBottomDlg);
    vcl::Application->CreateForm(OKBottomDlg1);
}

void DestroyProgramWindows() {
    vcl::Application->OnHint = nullptr;
    Destroy(OKBottomDlg1);
    Destroy(OKBottomDlg);
    Destroy(AboutBox);
    Destroy(OKRightDlg);
    Destroy(ViewForm);
    Destroy(ImageForm);
}
