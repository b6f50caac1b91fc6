#include "app/NativeStyleSizes.h"

namespace app {

// Fusion and the other styles here compute every size from the font's resolution.
bool sizeComesFromSystem(const QStyle&, QStyle::PixelMetric) { return false; }

}  // namespace app
