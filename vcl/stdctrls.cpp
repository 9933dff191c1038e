/*
 * Implements the standard controls. TLabel paints its caption itself: it strips access-key marks
 * for measuring, sizes itself to the text when AutoSize is on, and can shorten a one-line caption
 * in the middle. The other controls each wrap one Qt widget through TWrappedControl. Wrap
 * reparents that widget into the control, and resizeEvent keeps it filling the control. Radio
 * buttons manage their group by hand, clearing the TRadioButton siblings under the same parent.
 */
#include "vcl/stdctrls.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace vcl {

QColor clBtnFace() {
    // Read from the application palette on each call, so the colour follows palette changes.
    return QApplication::palette().color(QPalette::Button);
}
QColor clWindowText() {
    return QApplication::palette().color(QPalette::WindowText);
}

void SetControlFont(QWidget* widget, const std::string& face, int pixelHeight, bool bold,
                    bool italic) {
    QFont font(QString::fromStdString(face));
    // A pixel size rather than a point size, so the height does not depend on the screen's
    // resolution.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    font.setItalic(italic);
    widget->setFont(font);
}

void SetFontColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    // All three roles are set so that labels, edit text and button text all take the colour.
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    palette.setColor(QPalette::ButtonText, color);
    widget->setPalette(palette);
}

// ---------------------------------------------------------------------------------------------
// TLabel

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

void TLabel::SetCaption(std::string caption) {
    caption_ = std::move(caption);
    // The size is adjusted before the repaint is requested, so the repaint uses the new size.
    AdjustSize();
    update();
}

void TLabel::SetAutoSize(bool autoSize) {
    autoSize_ = autoSize;
    AdjustSize();
}

void TLabel::SetShowAccelChar(bool show) {
    showAccelChar_ = show;
    AdjustSize();
    update();
}

void TLabel::SetWordWrap(bool wordWrap) {
    wordWrap_ = wordWrap;
    AdjustSize();
    update();
}

void TLabel::SetMiddleEllipsis(bool on, size_t keptHeadBytes) {
    middleEllipsis_ = on;
    keptHeadBytes_ = keptHeadBytes;
    // Does not resize: the ellipsis only matters for a label whose width stays fixed.
    update();
}

void TLabel::SetColor(const QColor& color) {
    color_ = color;
    update();
}

QString TLabel::Displayed(const std::string& bytes) const {
    const QString text = ShownText(bytes);
    if (!showAccelChar_) return text;
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Each "&" is dropped and the character after it is kept: "&File" gives "File", "a&&b"
        // gives "a&b", and a lone "&" at the end, as in "x&", stays.
        if (text[i] == '&' && i + 1 < text.size()) ++i; // "&&" shows one "&"
        shown += text[i];
    }
    return shown;
}

QString TLabel::DisplayText() const {
    return Displayed(caption_);
}

QString TLabel::DrawnText() const {
    const QString whole = DisplayText();
    const QFontMetrics metrics(font());
    // The whole text is returned unless the ellipsis is on, the label is single-line and the text
    // is wider than the label.
    if (!middleEllipsis_ || wordWrap_ || metrics.horizontalAdvance(whole) <= width()) return whole;
    // The head stays whole; the rest loses its middle to fit what the head leaves.
    const size_t split = std::min(keptHeadBytes_, caption_.size());
    const QString head = Displayed(caption_.substr(0, split));
    const QString tail = Displayed(caption_.substr(split));
    // Clamped to 0 when the head alone is wider than the label, leaving only the ellipsis for the
    // tail.
    const int room = std::max(0, width() - metrics.horizontalAdvance(head));
    return head + metrics.elidedText(tail, Qt::ElideMiddle, room);
}

int TLabel::TextFlags() const {
    int flags = Qt::AlignLeft | Qt::AlignTop;
    flags |= wordWrap_ ? int(Qt::TextWordWrap) : int(Qt::TextSingleLine);
    // With this flag Qt hides each "&" and underlines the character after it.
    if (showAccelChar_) flags |= Qt::TextShowMnemonic;
    return flags;
}

void TLabel::AdjustSize() {
    // With AutoSize off the label keeps whatever size it was given.
    if (!autoSize_) return;
    const QFontMetrics metrics(font());
    if (wordWrap_) {
        // The width stays; the height follows the lines the text breaks into.
        const QRect lines = metrics.boundingRect(QRect(0, 0, width(), QWIDGETSIZE_MAX), TextFlags(),
                                                 ShownText(caption_));
        // At least one line's height, so an empty caption does not shrink the label to nothing.
        SetBounds(Left(), Top(), Width(), std::max(metrics.height(), lines.height()));
        return;
    }
    // Measured on DisplayText, with marks removed, to match what the mnemonic flag draws.
    SetBounds(Left(), Top(), metrics.horizontalAdvance(DisplayText()), metrics.height());
}

void TLabel::changeEvent(QEvent* event) {
    // Resized before the base class handles the change, so the repaint that follows sees the new
    // size.
    if (event->type() == QEvent::FontChange) AdjustSize();
    TGraphicControl::changeEvent(event);
}

void TLabel::Paint(QPainter& painter) {
    // The default QColor is invalid, so the background stays unpainted until SetColor gives a
    // colour.
    if (color_.isValid()) painter.fillRect(rect(), color_);
    painter.setFont(font());
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    // Drawn into the control's own rectangle, so a long text is cut at its right edge.
    painter.setClipRect(rect());
    if (Elided()) {
        // The shortened text has its access-key marks removed already.
        painter.drawText(rect(), TextFlags() & ~Qt::TextShowMnemonic, DrawnText());
        return;
    }
    // Drawn with the mnemonic flag, so Qt itself removes the marks and underlines the access key.
    painter.drawText(rect(), TextFlags(), ShownText(caption_));
}

// ---------------------------------------------------------------------------------------------
// TWrappedControl and the simple wrapped controls

void TWrappedControl::Wrap(QWidget* inner) {
    inner_ = inner;
    // Reparented into the wrapper and sized to fill it; the focus proxy passes focus given to the
    // wrapper on to the inner widget.
    inner_->setParent(this);
    inner_->setGeometry(rect());
    setFocusProxy(inner_);
}

void TWrappedControl::resizeEvent(QResizeEvent* event) {
    // The null check covers resizes that arrive before Wrap has run.
    if (inner_) inner_->setGeometry(rect());
    TWinControl::resizeEvent(event);
}

TButton::TButton(TComponent* owner) : TWrappedControl(owner), button_(new QPushButton) {
    Wrap(button_);
    // Without auto-default Qt does not make a focused button the default one; only SetDefault
    // does.
    button_->setAutoDefault(false);
    QObject::connect(button_, &QPushButton::clicked, [this] { Click(); });
}

std::string TButton::Caption() const {
    return button_->text().toStdString();
}
void TButton::SetCaption(const std::string& caption) {
    button_->setText(QString::fromStdString(caption));
}

void TButton::SetDefault(bool isDefault) {
    // The flag is kept alongside Qt's setting so that Default() reads it back directly.
    default_ = isDefault;
    button_->setDefault(isDefault);
}

TEdit::TEdit(TComponent* owner) : TWrappedControl(owner), edit_(new QLineEdit) {
    Wrap(edit_);
    QObject::connect(edit_, &QLineEdit::textChanged, [this] {
        // textChanged also fires for SetText, so OnChange runs on changes made by code as well as
        // by typing.
        if (OnChange) OnChange(this);
    });
}

std::string TEdit::Text() const {
    return edit_->text().toStdString();
}
void TEdit::SetText(const std::string& text) {
    edit_->setText(QString::fromStdString(text));
}

TCheckBox::TCheckBox(TComponent* owner) : TWrappedControl(owner), box_(new QCheckBox) {
    Wrap(box_);
    // clicked fires only on user interaction, so SetChecked does not run Click.
    QObject::connect(box_, &QCheckBox::clicked, [this] { Click(); });
}

std::string TCheckBox::Caption() const {
    return box_->text().toStdString();
}
void TCheckBox::SetCaption(const std::string& caption) {
    box_->setText(QString::fromStdString(caption));
}
bool TCheckBox::Checked() const {
    return box_->isChecked();
}
void TCheckBox::SetChecked(bool checked) {
    box_->setChecked(checked);
}

TRadioButton::TRadioButton(TComponent* owner) : TWrappedControl(owner), button_(new QRadioButton) {
    Wrap(button_);
    // Each button sits in its own wrapper, so Qt's grouping by parent would not see the group.
    button_->setAutoExclusive(false);
    // Of a group only the checked button is a tab stop; the others still take a click.
    button_->setFocusPolicy(Qt::ClickFocus);
    QObject::connect(button_, &QRadioButton::toggled, [this](bool checked) {
        // toggled fires on every change, also from SetChecked and ClearSiblings, so the tab stop
        // always follows the checked button.
        button_->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
    });
    QObject::connect(button_, &QRadioButton::clicked, [this] {
        // Without auto-exclusion, a click on a checked button would uncheck it; checking it again
        // keeps it on, and the siblings are cleared before Click runs.
        button_->setChecked(true);
        ClearSiblings();
        Click();
    });
}

std::string TRadioButton::Caption() const {
    return button_->text().toStdString();
}
void TRadioButton::SetCaption(const std::string& caption) {
    button_->setText(QString::fromStdString(caption));
}
bool TRadioButton::Checked() const {
    return button_->isChecked();
}

void TRadioButton::SetChecked(bool checked) {
    button_->setChecked(checked);
    // Unchecking leaves the siblings alone, so a group can end up with no button checked.
    if (checked) ClearSiblings();
}

void TRadioButton::ClearSiblings() {
    // A button without a parent has no group to clear.
    if (!Parent()) return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
            other && other != this)
            other->button_->setChecked(false);
}

TMemo::TMemo(TComponent* owner) : TWrappedControl(owner), editor_(new QPlainTextEdit) {
    Wrap(editor_);
}

std::string TMemo::Text() const {
    return editor_->toPlainText().toStdString();
}
void TMemo::SetText(const std::string& text) {
    editor_->setPlainText(QString::fromStdString(text));
}
void TMemo::SetReadOnly(bool readOnly) {
    editor_->setReadOnly(readOnly);
}
void TMemo::SetWordWrap(bool wordWrap) {
    // WidgetWidth breaks lines at the editor's width; NoWrap scrolls long lines sideways.
    editor_->setLineWrapMode(wordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

} // namespace vcl
