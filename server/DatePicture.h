#pragma once
// Windows publishes a user's date and time formats as pictures ("M/d/yyyy", "h:mm:ss tt",
// "dd.MM.yyyy"); the server's texts are made from the strftime notation that Linux's locales
// publish (server/DateTimeFormat.h). This turns the one into the other, so that both systems'
// formats go through the same formatting.
#include <string>
#include <string_view>

namespace server {

// d dd ddd dddd, M MM MMM MMMM, y yy yyyy, h hh H HH, m mm, s ss, t tt; text in single quotes
// as it stands ('' for a quote); an era (g, gg) left out; anything else as it stands.
std::string strftimeOfPicture(std::string_view picture);

}  // namespace server
