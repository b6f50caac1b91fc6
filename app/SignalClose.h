#pragma once
// What a termination signal does with the window.
class TTcpSrvForm;

namespace app {

// The saves of a close, in the close's order (placement, then the five fields), with every
// failure told on standard error instead of in a box that no one may be there to dismiss; this
// holds for the rest of the program's life, as it is ending. Returns the exit status: 0 when
// everything was saved, 1 when anything failed.
int saveForTermination(TTcpSrvForm& form);

}  // namespace app
