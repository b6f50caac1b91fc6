#pragma once
// The console the program was started from. A Windows program with a window has none of its own:
// started from cmd or PowerShell, it attaches to theirs, so that its help, its version and its
// command-line errors are printed there and its Ctrl+C and close reach the program (see
// TerminationSignals). Output the user redirected to a file or a pipe stays there. The console is
// for the program's own words: on Windows Qt's messages go to the debugger, as Qt sends them for
// a program without a console. On Linux a terminal's program has its standard streams already.
// One interface, a twin per system.
namespace app {

// At the start, before anything is printed.
void attachToStartingConsole();

}  // namespace app
