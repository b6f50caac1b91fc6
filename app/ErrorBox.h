#pragma once
// The application's default error box: what every exception that no handler catches ends in.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace app {

class ErrorBox {
public:
    // Where a shown error goes: caption and text, already with the full-stop rule applied.
    using Sink = std::function<void(const std::string& caption, const std::string& text)>;

    // Shows the message, captioned with the application title, and returns when it is dismissed.
    static void show(std::string_view message);

    // Shows each message in a box of its own over window and returns at once, leaving the window
    // usable meanwhile. The boxes still open from the last call are closed first, so a failure
    // that repeats brings its boxes forward again instead of piling them up; no messages just
    // closes them.
    static void showWithoutWaiting(const std::vector<std::string>& messages, QWidget* window);

    // The caption: the application title.
    static void setCaption(std::string caption);
    static const std::string& caption();

    // Tests swap the boxes for a sink that records and never blocks; a termination signal swaps
    // them for standard error. Both kinds of show go to the sink. Returns the old one; an empty
    // sink stands for the real boxes.
    static Sink setSink(Sink sink);
};

// While it lives, what is shown in the error box is held back instead, in the order shown, for
// the owner to show when its step is over.
class HeldErrors {
public:
    HeldErrors();
    ~HeldErrors();
    HeldErrors(const HeldErrors&) = delete;
    HeldErrors& operator=(const HeldErrors&) = delete;

    const std::vector<std::string>& messages() const { return messages_; }

private:
    std::vector<std::string> messages_;
    ErrorBox::Sink previous_;
};

}  // namespace app
