// Input that a modal box interrupts. A press whose notification opens a box never sees its own
// release or key-up: the box takes them. A control that waits for that end (auto-repeat, a
// closing notification) keeps a watch over the press and finishes the gesture itself when the
// watch saw its window blocked.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace vcl {

class ModalWatch : public QObject {
public:
    // Watches the window of `widget` while the object lives; `onBlocked` runs at the moment a
    // modal window blocks it, inside that window's loop (to stop what must not run on there).
    explicit ModalWatch(QWidget* widget, std::function<void()> onBlocked = {});
    ~ModalWatch() override;
    ModalWatch(const ModalWatch&) = delete;
    ModalWatch& operator=(const ModalWatch&) = delete;

    bool Blocked() const { return blocked_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> window_;
    std::function<void()> onBlocked_;
    bool blocked_ = false;
};

} // namespace vcl
