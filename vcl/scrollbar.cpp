// The scroll bar of stdctrls: every user step becomes one notification before the move, and every
// user action ends with the end-of-scroll notification, also when a box opened by a notification
// took the release.
#include "vcl/modal_watch.h"
#include "vcl/stdctrls.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace vcl {

namespace {

bool IsStepKey(int key) {
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

} // namespace

// Qt reports a step (actionTriggered) while the value is still the old one and takes the slider
// position as the new value when the slot returns; the step is turned into a notification there.
class ScrollBarWidget : public QScrollBar {
public:
    explicit ScrollBarWidget(TScrollBar* owner) : owner_(owner) {
        setContextMenuPolicy(Qt::NoContextMenu);
        setFocusPolicy(Qt::StrongFocus);
        QObject::connect(this, &QAbstractSlider::actionTriggered,
                         [this](int action) { OnAction(action); });
        QObject::connect(this, &QAbstractSlider::valueChanged, [this] {
            if (owner_->OnChange) owner_->OnChange(owner_);
        });
    }

    // Takes a position: inside Qt's step it must go through the slider position, which Qt then
    // makes the value; elsewhere it is the value directly.
    void Take(int position) {
        if (inAction_)
            setSliderPosition(position);
        else
            setValue(position);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
            pressed_ = true;
            press_ = {event->position(), event->globalPosition(), event->button()};
        }
        const ModalWatch watch(this, [this] { StopRepeat(); });
        QScrollBar::mousePressEvent(event);
        if (watch.Blocked()) FinishLostPress();
    }

    // Dragging the thumb notifies on every move; a box opened there takes the release as well.
    void mouseMoveEvent(QMouseEvent* event) override {
        const ModalWatch watch(this, [this] { StopRepeat(); });
        QScrollBar::mouseMoveEvent(event);
        if (watch.Blocked()) FinishLostPress();
    }

    // The repeat of a held button steps on a timer; its box takes the release too.
    void timerEvent(QTimerEvent* event) override {
        const ModalWatch watch(this, [this] { StopRepeat(); });
        QScrollBar::timerEvent(event);
        if (watch.Blocked()) FinishLostPress();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        const bool dragged = isSliderDown();
        QScrollBar::mouseReleaseEvent(event);
        if (!pressed_ || event->buttons() & (Qt::LeftButton | Qt::MiddleButton)) return;
        pressed_ = false;
        if (dragged) owner_->Scroll(scPosition, sliderPosition());
        owner_->Scroll(scEndScroll, value());
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!event->isAutoRepeat() && IsStepKey(event->key())) keyDown_ = event->key();
        const ModalWatch watch(this);
        QScrollBar::keyPressEvent(event);
        // The box took the key-up: the step ends here, and a late key-up changes nothing.
        if (watch.Blocked() && keyDown_ == event->key()) EndKeyStep();
    }

    void keyReleaseEvent(QKeyEvent* event) override {
        QScrollBar::keyReleaseEvent(event);
        if (event->isAutoRepeat() || !IsStepKey(event->key()) || keyDown_ != event->key()) return;
        EndKeyStep();
    }

    // A wheel notch is a line step, closed like every user action.
    void wheelEvent(QWheelEvent* event) override {
        const int notches = event->angleDelta().y() / 120;
        for (int i = 0; i < std::abs(notches); ++i)
            owner_->Scroll(notches > 0 ? scLineUp : scLineDown,
                           value() + (notches > 0 ? -singleStep() : singleStep()));
        if (notches != 0) owner_->Scroll(scEndScroll, value());
        event->accept();
    }

private:
    struct Press {
        QPointF position;
        QPointF globalPosition;
        Qt::MouseButton button = Qt::NoButton;
    };

    void OnAction(int action) {
        const int present = value();
        // Cleared also when the handler raises, so later positions are taken as values again.
        struct InAction {
            bool& flag;
            explicit InAction(bool& f) : flag(f) { flag = true; }
            ~InAction() { flag = false; }
        } inAction(inAction_);
        switch (action) {
        case SliderSingleStepAdd:
            owner_->Scroll(scLineDown, present + singleStep());
            break;
        case SliderSingleStepSub:
            owner_->Scroll(scLineUp, present - singleStep());
            break;
        case SliderPageStepAdd:
            owner_->Scroll(scPageDown, present + pageStep());
            break;
        case SliderPageStepSub:
            owner_->Scroll(scPageUp, present - pageStep());
            break;
        case SliderToMinimum:
            owner_->Scroll(scTop, minimum());
            break;
        case SliderToMaximum:
            owner_->Scroll(scBottom, maximum());
            break;
        case SliderMove:
            owner_->Scroll(scTrack, sliderPosition());
            break;
        default:
            break;
        }
    }

    // Inside the box's loop: the held button must not step on behind the box.
    void StopRepeat() { setRepeatAction(SliderNoAction); }

    // The release the box took, given as the button would have given it: the press ends and its
    // closing notification runs.
    void FinishLostPress() {
        if (!pressed_) return;
        QMouseEvent release(QEvent::MouseButtonRelease, press_.position, press_.globalPosition,
                            press_.button, Qt::NoButton, Qt::NoModifier);
        mouseReleaseEvent(&release);
    }

    void EndKeyStep() {
        keyDown_ = 0;
        owner_->Scroll(scEndScroll, value());
    }

    TScrollBar* owner_;
    bool inAction_ = false;
    bool pressed_ = false;
    Press press_;
    int keyDown_ = 0; // the step key held, 0 for none
};

TScrollBar::TScrollBar(TComponent* owner)
    : TWrappedControl(owner), bar_(new ScrollBarWidget(this)) {
    Wrap(bar_);
    bar_->setOrientation(Qt::Horizontal);
    bar_->setRange(0, 100);
    bar_->setSingleStep(1);
    bar_->setPageStep(1);
}

QWidget* TScrollBar::Bar() const {
    return bar_;
}

void TScrollBar::SetKind(TScrollBarKind kind) {
    kind_ = kind;
    bar_->setOrientation(kind == sbVertical ? Qt::Vertical : Qt::Horizontal);
}

int TScrollBar::Min() const {
    return bar_->minimum();
}
int TScrollBar::Max() const {
    return bar_->maximum();
}
int TScrollBar::Position() const {
    return bar_->value();
}
int TScrollBar::SmallChange() const {
    return bar_->singleStep();
}
int TScrollBar::LargeChange() const {
    return bar_->pageStep();
}
void TScrollBar::SetSmallChange(int step) {
    bar_->setSingleStep(step);
}
void TScrollBar::SetLargeChange(int step) {
    bar_->setPageStep(step);
}

void TScrollBar::SetMin(int min) {
    if (min > Max()) return;
    bar_->setMinimum(min);
}

void TScrollBar::SetMax(int max) {
    if (max < Min()) return;
    bar_->setMaximum(max); // Qt lowers the value with it
}

void TScrollBar::SetPosition(int position) {
    bar_->setValue(std::clamp(position, Min(), Max()));
}

void TScrollBar::Scroll(TScrollCode code, int target) {
    target = std::clamp(target, Min(), Max());
    if (OnScroll) OnScroll(this, code, target);
    // The handler may have changed the range; the position follows the range as it is now.
    bar_->Take(std::clamp(target, Min(), Max()));
}

} // namespace vcl
