#pragma once
// A small text file read whole with plain reads: the few files traxplot reads besides key scripts
// (/proc/locks, user-dirs.dirs, a process's name) are short, and reading them this way keeps the
// C++ streams, and the locales behind them, out of the program's start.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace traxplot {

// At most `max_bytes` of the file at `path` (a longer file is cut there); nothing when it cannot
// be opened or read.
std::optional<std::string> ReadSmallFile(const char* path, std::size_t max_bytes);

// Calls `visit` with each line of `text`, without its end of line; a last line without one counts.
template <class Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        if (visit(line)) return;
        if (end == std::string_view::npos) return;
        text.remove_prefix(end + 1);
    }
}

}  // namespace traxplot
