/*
 * Checks a condition and, when it is false, prints its text and place to stderr and aborts the
 * process.
 */
#pragma once
// A property that fails stops the fuzzer with the input that broke it.
#include <cstdio>
#include <cstdlib>

// The do/while makes the check one statement, so it can stand unbraced under an if. NDEBUG does
// not remove it, unlike assert.
#define FUZZ_CHECK(condition)                                                           \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "property failed: %s (%s:%d)\n", #condition, __FILE__, \
                         __LINE__);                                                     \
            std::abort();                                                               \
        }                                                                               \
    } while (0)
