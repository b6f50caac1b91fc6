#include "app/StartingConsole.h"

namespace app {

void attachToStartingConsole() {}

}  // namespace app
