#include "support/ErrorBoxCapture.h"

namespace testsupport {

ErrorBoxCapture::ErrorBoxCapture()
{
    // What the layers below the window hand to the error sink reaches the box as in the program.
    previousSink_ = base::setErrorSink([](std::string_view message, std::string_view) { app::ErrorBox::show(message); });
    previous_ = app::ErrorBox::setSink(
        [this](const std::string& caption, const std::string& text) { shown_.push_back({caption, text}); });
}

ErrorBoxCapture::~ErrorBoxCapture()
{
    app::ErrorBox::setSink(std::move(previous_));
    base::setErrorSink(std::move(previousSink_));
}

std::vector<std::string> ErrorBoxCapture::texts() const
{
    std::vector<std::string> out;
    for (const auto& s : shown_)
        out.push_back(s.text);
    return out;
}

}  // namespace testsupport
