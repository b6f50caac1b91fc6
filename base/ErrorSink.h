#pragma once
// Where a failure that no handler caught is shown: in the window, the application's error box,
// which the application installs at its start; in a test, a record the test reads. What is
// installed decides; everything below the window only ever hands its message here.
#include <functional>
#include <string_view>

namespace base {

// reason: what the system said, where the message leaves it out; may be empty.
using ErrorSink = std::function<void(std::string_view message, std::string_view reason)>;

// Shows the message where the installed sink shows it; with none installed, on standard error.
void showError(std::string_view message, std::string_view reason = {});

// Installs a sink; returns the one it replaces (empty: none).
ErrorSink setErrorSink(ErrorSink sink);

}  // namespace base
