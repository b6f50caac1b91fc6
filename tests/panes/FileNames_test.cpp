/*
 * Checks panes::withDefaultSuffix against a table of typed paths, with forward and backward
 * slashes, by comparing each result with the path expected.
 */
#include "panes/FileNames.h"

#include <gtest/gtest.h>

namespace {

TEST(WithDefaultSuffix, OnlyANameWithoutExtensionGetsIt)
{
    // Only a dot within the last path component, with text on both sides, counts as an extension:
    // "me.d/saved" and ".notes" gain ".txt", and "saved." becomes "saved..txt".
    const struct {
        const char* typed;
        const char* suffix;
        const char* saved;
    } cases[] = {
        {"/home/me/saved", ".txt", "/home/me/saved.txt"},
        {"/home/me/saved.txt", ".log", "/home/me/saved.txt"},
        {"/home/me/server-2027-01-04.txt", ".txt", "/home/me/server-2027-01-04.txt"},
        {"/home/me/capture.bin.log", ".txt", "/home/me/capture.bin.log"},
        {"/home/me/capture", ".log", "/home/me/capture.log"},
        {"C:\\Users\\me\\Documents\\saved", ".txt", "C:\\Users\\me\\Documents\\saved.txt"},
        {"C:/Users/me/Documents/saved.LOG", ".txt", "C:/Users/me/Documents/saved.LOG"},
        {"/home/me.d/saved", ".txt", "/home/me.d/saved.txt"},
        {"C:\\boards.v2\\notes", ".log", "C:\\boards.v2\\notes.log"},
        {"/home/me/.notes", ".txt", "/home/me/.notes.txt"},
        {"/home/me/saved.", ".txt", "/home/me/saved..txt"},
        {"", ".txt", ""},
    };
    // A mismatch doesn't stop the loop, so the typed path is printed to identify the failing row.
    for (const auto& c : cases)
        EXPECT_EQ(panes::withDefaultSuffix(c.typed, c.suffix), c.saved) << c.typed;
}

}  // namespace
