/*
 * Walks up a control's chain of parents and returns the canvas of the nearest form among them, or
 * null when no parent is a form.
 */
#include "picture/parent_form.h"

#include "vcl/controls.h"
#include "vcl/forms.h"

namespace picture {

vcl::TCanvas* ParentFormCanvas(vcl::TControl& control) {
    for (vcl::TWinControl* parent = control.Parent(); parent; parent = parent->Parent())
        if (auto* form = dynamic_cast<vcl::TForm*>(parent)) return form->Canvas();
    return nullptr;
}

} // namespace picture
