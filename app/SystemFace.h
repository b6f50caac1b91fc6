#pragma once
// The application's font (dialogs' fields and labels, message boxes) is the one the system names;
// where the system names a face it does not have, Qt takes whatever face it knows first. Under
// wine, with no face of the prefix's for the "MS Shell Dlg" it names, that was a mathematical
// face in which Qt's GDI font engine drew no text, no caret and no selection in a line edit:
// every field of every dialog stayed blank while the labels beside them showed. Such a font keeps
// its size and takes the first common sans-serif face the system has.
#include <QFont>
#include <QStringList>

namespace app {

// The faces a font that fell back is given, in the order tried.
QStringList sansSerifFaces();

// Whether `font` is drawn in a face Qt fell back to, not in the one it asks for or a face the
// system puts in that one's place: it lands on the same face as a family no system has.
bool fellBackToAnyFace(const QFont& font);

// After the application object exists. On Linux fontconfig always finds a face of the kind asked,
// and the application's font is left as the desktop set it.
void replaceFallenBackApplicationFace();

}  // namespace app
