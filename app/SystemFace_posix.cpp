#include "app/SystemFace.h"

namespace app {

void replaceFallenBackApplicationFace() {}

}  // namespace app
