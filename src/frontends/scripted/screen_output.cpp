// Screen text: the grid row by row, never trimmed.
#include "frontends/scripted/screen_output.hpp"

#include <cstddef>

namespace traxplot {

std::string ScreenText(const DisplaySurface& surface) {
    const int columns = surface.Columns();
    std::string text;
    text.reserve(static_cast<std::size_t>(DisplaySurface::TextRows) * static_cast<std::size_t>(columns + 1));
    for (int row = 1; row <= DisplaySurface::TextRows; ++row) {
        for (int column = 1; column <= columns; ++column) text += surface.CharAt(row, column);
        text += '\n';
    }
    return text;
}

}  // namespace traxplot
