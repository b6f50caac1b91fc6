#pragma once
// What a termination signal does with the window.
class TTcpSrvForm;

namespace app {

// The saves of a close, in the close's order (placement, then the five fields), with every
// failure told on standard error, with the system's reason and each only once, instead of in a
// box that no one may be there to dismiss; this holds for the rest of the program's life, as it
// is ending. Before the window's first show has loaded its fields there is nothing to save, and
// saving the layout's defaults would lose the user's. Returns the exit status: 0 when everything
// was saved, 1 when anything failed.
int saveForTermination(TTcpSrvForm* form);

}  // namespace app
