#pragma once
// Records what would have gone to the error box, instead of showing a modal box.
#include "app/ErrorBox.h"
#include "base/ErrorSink.h"

#include <string>
#include <vector>

namespace testsupport {

class ErrorBoxCapture {
public:
    ErrorBoxCapture();
    ~ErrorBoxCapture();

    struct Shown {
        std::string caption;
        std::string text;
    };
    const std::vector<Shown>& shown() const { return shown_; }
    std::vector<std::string> texts() const;
    void clear() { shown_.clear(); }

private:
    std::vector<Shown> shown_;
    app::ErrorBox::Sink previous_;
    base::ErrorSink previousSink_;
};

}  // namespace testsupport
