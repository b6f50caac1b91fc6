/*
 * Swaps the families of the application's font only after a fallback is detected; otherwise
 * nothing is set.
 */
#include "app/SystemFace.h"

#include <QApplication>

namespace app {

void replaceFallenBackApplicationFace()
{
    QFont font = QApplication::font();
    if (!fellBackToAnyFace(font))
        return;
    font.setFamilies(sansSerifFaces());
    font.setStyleHint(QFont::SansSerif);
    QApplication::setFont(font);
}

}  // namespace app
