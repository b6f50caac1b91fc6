/*
 * Keeps one process-wide sink that setErrorSink swaps and showError calls, with standard error as
 * the fallback.
 */
#include "base/ErrorSink.h"

#include <cstdio>
#include <string>

namespace base {
namespace {

ErrorSink& installed()
{
    static ErrorSink sink;
    return sink;
}

}  // namespace

void showError(std::string_view message, std::string_view reason)
{
    if (installed()) {
        installed()(message, reason);
        return;
    }
    // The view need not end in a null, so its length goes along as the precision.
    std::fprintf(stderr, "vornic: %.*s\n", static_cast<int>(message.size()), message.data());
}

ErrorSink setErrorSink(ErrorSink sink)
{
    ErrorSink old = std::move(installed());
    installed() = std::move(sink);
    return old;
}

}  // namespace base
