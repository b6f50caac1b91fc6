#pragma once
// The application's default error box: what every exception that no handler catches ends in.
#include <functional>
#include <string>
#include <string_view>

namespace app {

class ErrorBox {
public:
    // Where a shown error goes: caption and text, already with the full-stop rule applied.
    using Sink = std::function<void(const std::string& caption, const std::string& text)>;

    // Shows the message, captioned with the application title, and returns when it is dismissed.
    static void show(std::string_view message);

    // The caption: the application title.
    static void setCaption(std::string caption);
    static const std::string& caption();

    // Tests swap the modal box for a sink that records and never blocks. Returns the old one.
    static Sink setSink(Sink sink);
};

}  // namespace app
