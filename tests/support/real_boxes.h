// Answers the real modal message boxes that open while it lives, as a person does: it waits until
// the box has been up for a while (and until `ready` says so, when given), records the box's
// text and presses its default button. Nothing goes through the test answerer, so the box's own
// nested event loop runs: timers, deferred deletions and window activation behind the box happen
// as they do in the program.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace testsupport {

class RealBoxAnswerer {
public:
    // A box is answered once it has been open `readingMs` and `ready` is true, or after
    // kGiveUpMs whatever `ready` says, so that a test never hangs on an open box.
    explicit RealBoxAnswerer(int readingMs = 50, std::function<bool()> ready = {})
        : readingMs_(readingMs), ready_(std::move(ready)) {
        QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
        poll_.start(kPollMs);
    }

    const QStringList& Texts() const { return texts_; }
    int Count() const { return static_cast<int>(texts_.size()); }

private:
    static constexpr int kPollMs = 10;
    static constexpr int kGiveUpMs = 5000;

    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            current_.clear();
            return;
        }
        if (box != current_) {
            current_ = box;
            open_.start();
        }
        const bool ready = !ready_ || ready_() || open_.elapsed() > kGiveUpMs;
        if (open_.elapsed() < readingMs_ || !ready) return;
        texts_ << box->text();
        current_.clear();
        QAbstractButton* button = box->defaultButton();
        if (!button && !box->buttons().isEmpty()) button = box->buttons().first();
        if (button) button->click();
    }

    int readingMs_;
    std::function<bool()> ready_;
    QTimer poll_;
    QPointer<QMessageBox> current_;
    QElapsedTimer open_;
    QStringList texts_;
};

} // namespace testsupport
