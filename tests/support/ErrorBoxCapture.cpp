#include "support/ErrorBoxCapture.h"

namespace testsupport {

ErrorBoxCapture::ErrorBoxCapture()
{
    previous_ = app::ErrorBox::setSink(
        [this](const std::string& caption, const std::string& text) { shown_.push_back({caption, text}); });
}

ErrorBoxCapture::~ErrorBoxCapture()
{
    app::ErrorBox::setSink(std::move(previous_));
}

std::vector<std::string> ErrorBoxCapture::texts() const
{
    std::vector<std::string> out;
    for (const auto& s : shown_)
        out.push_back(s.text);
    return out;
}

}  // namespace testsupport
