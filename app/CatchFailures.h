#pragma once
// Runs work and turns whatever it throws into one Exception for the handler: the shared core of
// every boundary where failures stop (the error box, background-exception paths).
#include "app/Exceptions.h"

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
