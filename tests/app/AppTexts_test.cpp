/*
 * Tables of inputs and expected results pin down the window title, the program name and the error
 * box text, each failure naming its input.
 */
#include "app/AppTexts.h"

#include <gtest/gtest.h>

namespace {

struct TitleCase {
    const char* path;
    const char* title;
};

// The name is cut at its first dot and lowercased after its first letter, which keeps its case:
// TcpTest.v2.exe gives Tcptest, while noDirectory gives nodirectory.
TEST(ApplicationTitle, FromExecutableName)
{
    const TitleCase cases[] = {
        {"/usr/bin/vornic", "vornic"},
        {"/opt/VORNIC.bin", "Vornic"},
        {"/home/me/TcpTest.v2.exe", "Tcptest"},
        {"relative/MyTool", "Mytool"},
        {"noDirectory", "nodirectory"},
        {"/dir.with.dots/App", "App"},
        {"/x/.hidden", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::applicationTitle(c.path), c.title) << c.path;
}

// Only a final .exe goes, in either case, and not when it is the whole name; other letters keep
// their case, and an empty argument gives vornic.
TEST(ProgramName, FromTheCommandLinesFirstArgument)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/vornic", "vornic"},
        {"vornic", "vornic"},
        {"vornic.exe", "vornic"},
        {"C:\\Program Files\\Vornic\\vornic.exe", "vornic"},
        {"Z:/work/build-win/VORNIC.EXE", "VORNIC"},
        {"/opt/tools/vornic-2", "vornic-2"},
        {"/opt/tools/vornic.exe.bak", "vornic.exe.bak"},
        {"/opt/.exe", ".exe"},
        {"", "vornic"},
    };
    for (const auto& [argument, name] : cases)
        EXPECT_EQ(app::programName(argument), name) << argument;
}

// The last character decides: '/' (0x2F) is just above '.' (0x2E) and gets a stop, '-' (0x2D) does
// not. The byte 0xE9 counts as above only when compared unsigned.
TEST(ErrorBoxText, FullStopOnlyAfterCharactersAboveDot)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Unable to write to vornic.ini", "Unable to write to vornic.ini."},
        {"Error 10048", "Error 10048."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"trailing ", "trailing "},
        {"a-", "a-"},
        {"slash/", "slash/."},
        {"", ""},
        {"Address already in use\r\n", "Address already in use\r\n"},
        {"caf\xe9", "caf\xe9."},
    };
    for (const auto& [message, shown] : cases)
        EXPECT_EQ(app::errorBoxText(message), shown) << message;
}

}  // namespace
