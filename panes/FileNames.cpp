/*
 * Adds the suffix only where the path's last part lacks an extension.
 */
#include "panes/FileNames.h"

namespace panes {

std::string withDefaultSuffix(std::string_view path, std::string_view suffix)
{
    // The folders are cut off first, so the dot in "logs.d/saved" does not count.
    std::string_view name = path;
    if (const auto separator = name.find_last_of("/\\"); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    const auto dot = name.rfind('.');
    const bool hasExtension = dot != std::string_view::npos && dot > 0 && dot + 1 < name.size();
    if (path.empty() || name.empty() || hasExtension)
        return std::string(path);
    return std::string(path) + std::string(suffix);
}

}  // namespace panes
