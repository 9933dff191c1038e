/*
 * Watches the top-level window of a widget for Qt's WindowBlocked event, records the first block
 * and runs the callback once at that moment.
 */
#include "vcl/modal_watch.h"

#include <QEvent>

namespace vcl {

ModalWatch::ModalWatch(QWidget* widget, std::function<void()> onBlocked)
    : window_(widget ? widget->window() : nullptr), onBlocked_(std::move(onBlocked)) {
    if (window_) window_->installEventFilter(this);
}

ModalWatch::~ModalWatch() {
    if (window_) window_->removeEventFilter(this);
}

bool ModalWatch::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowBlocked && !blocked_) {
        blocked_ = true;
        if (onBlocked_) onBlocked_();
    }
    // Returning false lets every event reach the window as usual.
    return false;
}

} // namespace vcl
