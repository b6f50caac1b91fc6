/*
 * Detects a fallback by resolving the font twice, once as given and once asking for a made-up
 * family, and comparing the results.
 */
#include "app/SystemFace.h"

#include <QFontInfo>

namespace app {

QStringList sansSerifFaces()
{
    return {"Segoe UI", "Tahoma", "Microsoft Sans Serif", "MS Sans Serif", "Arial", "Liberation Sans", "DejaVu Sans"};
}

bool fellBackToAnyFace(const QFont& font)
{
    QFont nowhere = font;
    nowhere.setFamilies({QStringLiteral("Vornic no such face")});
    return QFontInfo(font).family() == QFontInfo(nowhere).family();
}

}  // namespace app
