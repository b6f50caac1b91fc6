/*
 * Translates a picture in one scan from left to right: a run of one picture letter is looked up as
 * a whole, and other text is copied with each % doubled, so that the later formatting does not
 * take it for a conversion. "dd.MM.yyyy" becomes "%d.%m.%Y".
 */
#include "server/DatePicture.h"

namespace server {
namespace {

// The strftime conversion for a run of one picture letter; "" for none (left out).
std::string_view conversionOf(char letter, std::size_t run)
{
    // A run longer than the listed ones takes the last form: "yyy" and "yyyyy" both give %Y.
    switch (letter) {
    case 'd': return run == 1 ? "%-d" : run == 2 ? "%d" : run == 3 ? "%a" : "%A";
    case 'M': return run == 1 ? "%-m" : run == 2 ? "%m" : run == 3 ? "%b" : "%B";
    case 'y': return run == 1 ? "%-y" : run == 2 ? "%y" : "%Y";
    case 'h': return run == 1 ? "%-I" : "%I";
    case 'H': return run == 1 ? "%-H" : "%H";
    case 'm': return run == 1 ? "%-M" : "%M";
    case 's': return run == 1 ? "%-S" : "%S";
    case 't': return "%p";
    case 'g': return "";
    default: return {};
    }
}

// Keep in step with conversionOf: a letter missing here is copied as text.
bool isPictureLetter(char c) { return std::string_view("dMyhHmstg").find(c) != std::string_view::npos; }

}  // namespace

std::string strftimeOfPicture(std::string_view picture)
{
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            // Quoted text; two quotes in a row are one quote.
            std::size_t j = i + 1;
            while (j < picture.size()) {
                if (picture[j] == '\'') {
                    if (j + 1 < picture.size() && picture[j + 1] == '\'') {
                        out += '\'';
                        j += 2;
                        continue;
                    }
                    break;
                }
                out += picture[j] == '%' ? std::string("%%") : std::string(1, picture[j]);
                ++j;
            }
            // Without a closing quote j has stopped at the size and the rest was text; i then lies
            // past the end and the scan stops.
            i = j + 1;
            continue;
        }
        if (!isPictureLetter(c)) {
            out += c == '%' ? std::string("%%") : std::string(1, c);
            ++i;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        out += conversionOf(c, run);
        i += run;
    }
    return out;
}

}  // namespace server
