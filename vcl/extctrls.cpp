/*
 * Draws the classic raised and lowered edges for panels and bevel controls, and drives a repeating
 * timer component. DrawBevel paints nested one-pixel rings. TPanel uses it for its outer and inner
 * bevels and shrinks the area its aligned children get by the same widths, while TBevel chooses
 * among box, frame and single-line shapes. Setters store the value and repaint; the panel's bevel
 * setters also realign the children. TTimer wraps a QTimer whose timeouts reach Tick through the
 * event queue, and every change to Enabled or Interval goes through Update, which stops and
 * restarts the countdown.
 */
#include "vcl/extctrls.h"

#include "vcl/stdctrls.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace vcl {

void DrawBevel(QPainter& painter, const QRect& rect, bool raised, int width) {
    const QPalette& palette = QApplication::palette();
    const QColor light = palette.color(QPalette::Light);
    const QColor dark = palette.color(QPalette::Dark);
    const QColor topLeft = raised ? light : dark;
    const QColor bottomRight = raised ? dark : light;
    QRect r = rect;
    // Each pass draws one ring and then shrinks the rectangle by a pixel on every side. The loop
    // stops early once the rectangle collapses, so width 3 on a 4x4 rectangle draws only two
    // rings.
    for (int i = 0; i < width && r.width() > 0 && r.height() > 0; ++i) {
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
        // Drawn after the top and left edges, so the bottom-left and top-right corner pixels take
        // the bottom-right colour.
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
        r.adjust(1, 1, -1, -1);
    }
}

// ---------------------------------------------------------------------------------------------
// TPanel

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {
    // A panel never takes keyboard focus itself.
    setFocusPolicy(Qt::NoFocus);
}

void TPanel::Changed() {
    // A bevel change alters AlignRect, so the children are realigned before the repaint.
    AlignControls();
    update();
}

void TPanel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    update();
}
void TPanel::SetBevelOuter(TPanelBevel bevel) {
    bevelOuter_ = bevel;
    Changed();
}
void TPanel::SetBevelInner(TPanelBevel bevel) {
    bevelInner_ = bevel;
    Changed();
}
void TPanel::SetBevelWidth(int width) {
    bevelWidth_ = width;
    Changed();
}
void TPanel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

// Each bevel that is not bvNone takes bevelWidth_, bvSpace included. With a raised outer bevel, a
// bvSpace inner bevel and width 2, the children get the rectangle inset by 4 on every side.
QRect TPanel::AlignRect() {
    int inset = 0;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void TPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // A default-constructed color_ is invalid, meaning no colour was set, so the button-face
    // colour is used.
    painter.fillRect(rect(), color_.isValid() ? color_ : clBtnFace());
    QRect r = rect();
    if (bevelOuter_ == bvRaised || bevelOuter_ == bvLowered)
        DrawBevel(painter, r, bevelOuter_ == bvRaised, bevelWidth_);
    // An outer bvSpace draws nothing but still moves the inner bevel inward, which keeps the
    // drawing in step with AlignRect.
    if (bevelOuter_ != bvNone) r.adjust(bevelWidth_, bevelWidth_, -bevelWidth_, -bevelWidth_);
    if (bevelInner_ == bvRaised || bevelInner_ == bvLowered)
        DrawBevel(painter, r, bevelInner_ == bvRaised, bevelWidth_);
    if (!caption_.empty()) {
        painter.setPen(palette().color(QPalette::WindowText));
        // The caption is centred on the whole panel, not on the area inside the bevels.
        painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, ShownText(caption_));
    }
}

// ---------------------------------------------------------------------------------------------
// TBevel

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner) {
    // Mouse events pass through the bevel to whatever lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TBevel::SetShape(TBevelShape shape) {
    shape_ = shape;
    update();
}

void TBevel::SetStyle(TBevelStyle style) {
    style_ = style;
    update();
}

void TBevel::Paint(QPainter& painter) {
    const bool raised = style_ == bsRaised;
    const QRect r = rect();
    const QColor light = QApplication::palette().color(QPalette::Light);
    const QColor dark = QApplication::palette().color(QPalette::Dark);
    // first is the top or left colour and second the bottom or right one, swapped when lowered.
    const QColor first = raised ? light : dark, second = raised ? dark : light;
    switch (shape_) {
    case bsBox:
        DrawBevel(painter, r, raised, 1);
        break;
    case bsFrame:
        // An etched frame: two one-pixel rectangles offset by one.
        painter.setPen(first);
        painter.drawRect(r.adjusted(0, 0, -2, -2));
        painter.setPen(second);
        painter.drawRect(r.adjusted(1, 1, -1, -1));
        break;
    case bsTopLine:
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), first);
        painter.fillRect(QRect(r.left(), r.top() + 1, r.width(), 1), second);
        break;
    case bsBottomLine:
        // The two lines occupy the last two rows of the control.
        painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 1), first);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), second);
        break;
    case bsLeftLine:
        painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), first);
        painter.fillRect(QRect(r.left() + 1, r.top(), 1, r.height()), second);
        break;
    case bsRightLine:
        // The two lines occupy the last two columns of the control.
        painter.fillRect(QRect(r.right() - 1, r.top(), 1, r.height()), first);
        painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), second);
        break;
    // A spacer only takes up room.
    case bsSpacer:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// TTimer

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    // Queued: the handler runs from a posted event, so the timer keeps ticking (and may re-enter
    // the handler) inside a modal loop that the handler itself opened.
    QObject::connect(
        timer_.get(), &QTimer::timeout, timer_.get(), [this] { Tick(); }, Qt::QueuedConnection);
    // Starts the countdown from the defaults: enabled, 1000 ms.
    Update();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    Update();
}

void TTimer::SetInterval(int milliseconds) {
    // Writing the present interval returns without restarting the countdown.
    if (milliseconds == interval_) return;
    interval_ = milliseconds;
    Update();
}

void TTimer::Update() {
    // Stopping first makes a new interval count from now. An interval of 0 or less leaves the
    // timer stopped even while it is enabled.
    timer_->stop();
    if (enabled_ && interval_ > 0) timer_->start(interval_);
}

void TTimer::Tick() {
    // A tick queued before the timer was stopped does not run.
    if (!enabled_ || !timer_->isActive()) return;
    // OnTimer may be empty, in which case a tick does nothing.
    if (OnTimer) OnTimer(this);
}

} // namespace vcl
