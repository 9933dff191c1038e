// Where a form appears: centred, frame included, on its first showing, and afterwards where it
// was when it was hidden. Under a window manager the frame is only known once the manager has
// framed the mapped window, so a centring done before that is done again when it arrives.
#include "vcl/forms.h"

#include <QScreen>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace vcl {
namespace {

// The window manager frames a mapped window within a few milliseconds, but a manager starved of
// processor time by a busy machine was seen to take over three seconds. The frame is looked for
// this often, for this long, after the first showing.
constexpr int kFrameCheckIntervalMs = 20;
constexpr int kFrameWaitMs = 10000;
// Once framed and centred, a busy manager may still apply the placement asked for before the
// frame was known, moving the window off centre (seen under openbox on a loaded machine). The
// place is watched this long and put right this often; later moves are the user's.
constexpr int kSettleMs = 1500;
constexpr int kMaxRecentrings = 3;

} // namespace

void TForm::SetVisible(bool visible) {
    if (visible) {
        if (!shownOnce_ && position_ == poScreenCenter)
            CentreOnScreen();
        else if (shownOnce_)
            RestorePlace();
        shownOnce_ = true;
        QWidget::setVisible(true);
        if (centredWithoutFrame_) WatchForFrame();
        BringToFront();
    } else {
        if (isVisible()) KeepPlace();
        centredWithoutFrame_ = false;
        if (frameWatch_) frameWatch_->stop();
        QWidget::setVisible(false);
    }
}

void TForm::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->geometry();
    // The window is made first, so that a frame the window system already knows is counted.
    create();
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    const QSize outer = size().grownBy(frame);
    move(area.x() + std::max(0, (area.width() - outer.width()) / 2),
         area.y() + std::max(0, (area.height() - outer.height()) / 2));
    centredWithoutFrame_ = frame.isNull() && borderStyle_ != bsNone;
}

void TForm::WatchForFrame() {
    if (!frameWatch_) {
        frameWatch_ = new QTimer(this);
        frameWatch_->setInterval(kFrameCheckIntervalMs);
        QObject::connect(frameWatch_, &QTimer::timeout, [this] { FrameMayBeKnown(); });
    }
    frameChecksLeft_ = kFrameWaitMs / kFrameCheckIntervalMs;
    frameWatch_->start();
}

void TForm::FrameMayBeKnown() {
    if (!isVisible() || !windowHandle()) {
        centredWithoutFrame_ = false;
        frameWatch_->stop();
        return;
    }
    if (centredWithoutFrame_) {
        if (!windowHandle()->frameMargins().isNull()) {
            CentreOnScreen();
            centredAt_ = pos();
            settleChecksLeft_ = kSettleMs / kFrameCheckIntervalMs;
            recentringsLeft_ = kMaxRecentrings;
        } else if (--frameChecksLeft_ <= 0) {
            // Without a window manager no frame ever comes.
            centredWithoutFrame_ = false;
            frameWatch_->stop();
        }
        return;
    }
    if (pos() != centredAt_ && recentringsLeft_ > 0) {
        --recentringsLeft_;
        CentreOnScreen();
        centredAt_ = pos();
    }
    if (--settleChecksLeft_ <= 0) frameWatch_->stop();
}

void TForm::KeepPlace() {
    keptPlace_ = geometry();
}

void TForm::RestorePlace() {
    // A place given while the window was hidden stands; otherwise it opens where it was left. The
    // place is given to the window system explicitly, or a window manager would place it anew.
    if (!keptPlace_ || geometry().topLeft() != keptPlace_->topLeft()) return;
    setGeometry(*keptPlace_);
    if (windowHandle()) windowHandle()->setGeometry(*keptPlace_);
}

} // namespace vcl
