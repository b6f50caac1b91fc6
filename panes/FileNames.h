#pragma once
// The name a pane's file is written under, from the name the user gave. Pure.
#include <string>
#include <string_view>

namespace panes {

// The path as given where its file name has an extension ("saved.txt", "fw.bin.log"), or else
// with `suffix` (".log", ".txt") added: "saved" becomes "saved.txt". A name that only begins with
// a dot (".notes") has none. Separators of both systems end a folder's name.
std::string withDefaultSuffix(std::string_view path, std::string_view suffix);

}  // namespace panes
