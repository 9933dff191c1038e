// Which handler each event of the browser window and its controls runs, in one table by the
// names of the component and the handler, as the window's design lists them; the handlers that
// differ only by a slot number are found by the names of their controls (SlotHandler).
#include "browser/imagewin.h"

#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>

namespace {

enum class Event { Create, Show, Change, Timer, Click };

struct EventWiring {
    std::string_view component; // the window itself by its own name
    Event event;
    void (TImageForm::*handler)(vcl::TObject* Sender);
};

constexpr EventWiring kEventWirings[] = {
    {"ImageForm", Event::Create, &TImageForm::FormCreate},
    {"ImageForm", Event::Show, &TImageForm::FormShow},
    {"FileListBox1", Event::Change, &TImageForm::FileListBox1Change},
    {"DirectoryListBox1", Event::Change, &TImageForm::DirectoryListBox1Change},
    {"Timer1", Event::Timer, &TImageForm::Timer1Timer},
    {"Button3", Event::Click, &TImageForm::Button3Click},
    {"Button4", Event::Click, &TImageForm::K2Click},
    {"K3", Event::Click, &TImageForm::K3Click},
    {"AutoviewV1", Event::Click, &TImageForm::Button3Click},
    {"K7", Event::Click, &TImageForm::K7Click},
    {"K6", Event::Click, &TImageForm::K6Click},
    {"K2", Event::Click, &TImageForm::K2Click},
    {"readme1", Event::Click, &TImageForm::readme1Click},
    {"K4", Event::Click, &TImageForm::K4Click},
    {"K5", Event::Click, &TImageForm::K5Click},
    {"Open1", Event::Click, &TImageForm::Open1Click},
};

template <class Component> Component& As(vcl::TComponent& component) {
    // A row naming a component of another kind is a fault of the table: it fails at once.
    return dynamic_cast<Component&>(component);
}

vcl::TNotifyEvent& EventOf(vcl::TComponent& component, Event event) {
    switch (event) {
    case Event::Create:
        return As<vcl::TForm>(component).OnCreate;
    case Event::Show:
        return As<vcl::TForm>(component).OnShow;
    case Event::Change:
        if (auto* files = dynamic_cast<vcl::TFileListBox*>(&component)) return files->OnChange;
        return As<vcl::TDirectoryListBox>(component).OnChange;
    case Event::Timer:
        return As<vcl::TTimer>(component).OnTimer;
    case Event::Click:
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(&component)) return item->OnClick;
        return As<vcl::TControl>(component).OnClick;
    }
    throw std::bad_cast();
}

} // namespace

void TImageForm::WireEvents() {
    for (const EventWiring& wiring : kEventWirings) {
        vcl::TComponent* component =
            wiring.component == Name() ? this : FindComponent(std::string(wiring.component));
        if (!component) throw std::logic_error("no component " + std::string(wiring.component));
        EventOf(*component, wiring.event) = [this, handler = wiring.handler](vcl::TObject* s) {
            (this->*handler)(s);
        };
    }
    for (int slot = 1; slot <= kSlotCount; ++slot)
        Pane(slot)->OnDblClick = SlotHandler(Pane(slot)->Name() + "DblClick");
    for (int slot = 1; slot <= int(dirItems_.size()); ++slot) {
        DirectoryItem(slot)->OnClick = SlotHandler(DirectoryItem(slot)->Name() + "Click");
        SaveDirectoryItem(slot)->OnClick = SlotHandler(SaveDirectoryItem(slot)->Name() + "Click");
    }
    // Their own signatures.
    OnCloseQuery = [this](vcl::TObject* s, bool& canClose) { FormCloseQuery(s, canClose); };
    ScrollBar1->OnScroll = [this](vcl::TObject* s, vcl::TScrollCode code, int& pos) {
        ScrollBar1Scroll(s, code, pos);
    };
}
