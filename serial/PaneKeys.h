#pragma once
// A key pressed in the serial pane in the terms of KeyBytes: which key, its modifiers, what it
// types and the character it bears.
#include "serial/KeyBytes.h"

#include <optional>

class QKeyEvent;

namespace serial {

// Nothing for a key that is no terminal's (a function key, a modifier alone).
std::optional<KeyPress> keyPressOf(const QKeyEvent& event);

}  // namespace serial
