#pragma once
// Runs work and turns whatever it throws into one Exception for the handler: the shared core of
// every boundary where failures stop (the error box, background-exception paths).
#include "base/Exceptions.h"

#include <exception>

template <typename Work, typename OnFailure>
void catchFailures(Work&& work, OnFailure&& onFailure) noexcept
{
    try {
        work();
    } catch (const Exception& e) {
        onFailure(e);
    } catch (const std::exception& e) {
        onFailure(Exception(e.what()));
    } catch (...) {
        onFailure(Exception("Unknown exception"));
    }
}

// Offers a failure to a background-exception handler with canClose set to true beforehand; a
// failure of the handler itself is dropped. Returns what the handler left in canClose.
template <typename Handler, typename Sender>
bool offerToBackgroundHandler(const Handler& handler, Sender& sender, const Exception& e) noexcept
{
    bool canClose = true;
    if (handler) {
        try {
            handler(sender, e, canClose);
        } catch (...) {
        }
    }
    return canClose;
}
