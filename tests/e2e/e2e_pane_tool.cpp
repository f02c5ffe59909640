// The terminal check's expectation: rebuilds the screen of a scripted run (its text grid, its
// canvas and its mode) and lays it out for a terminal of the given size the way the terminal
// front-end draws it, then compares that with a captured tmux pane.
//   e2e_pane_tool compare TEXT.txt IMAGE.png STATE.json COLUMNS ROWS PANE.txt
#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_files.hpp"
#include "frontends/terminal/braille_picture.hpp"
#include "screen/display_surface.hpp"

namespace {

// Both the expected and the captured row go through this, so padding at the right end never counts
// as a difference.
std::string TrimRight(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
    return text;
}

// Turns a picture's colour back into the pixel value to set. In mode 1, 0x55ffff gives 1, 0xff55ff
// gives 2 and every other non-black colour 3; in other modes everything but black gives 1.
std::uint8_t ColourValue(int mode, std::uint32_t rgb) {
    if (rgb == 0) return 0;
    if (mode == 1 && rgb == 0x55ffff) return 1;
    if (mode == 1 && rgb == 0xff55ff) return 2;
    return mode == 1 ? 3 : 1;
}

}  // namespace

// Exit status 0 means all rows match, 1 that some differ, 2 that no comparison took place: wrong
// arguments, unreadable files or a terminal that is too small.
int main(int argc, char** argv) {
    if (argc != 8 || std::string(argv[1]) != "compare") {
        std::fprintf(stderr, "usage: e2e_pane_tool compare TEXT IMAGE STATE COLUMNS ROWS PANE\n");
        return 2;
    }
    const auto text = traxplot::e2e::ReadText(argv[2]);
    const auto image = traxplot::e2e::ReadPng(argv[3]);
    const auto state = traxplot::e2e::ReadText(argv[4]);
    const auto pane = traxplot::e2e::ReadText(argv[7]);
    if (!text || !image || !state || !pane) {
        std::fprintf(stderr, "cannot read the scripted run's files or the pane\n");
        return 2;
    }
    // A state without this member counts as mode 0, for which no pixels are copied below.
    const int mode = traxplot::e2e::StateNumber(*state, "DisplayMode").value_or(0);
    traxplot::DisplaySurface surface;
    surface.SetDisplayMode(mode);
    const std::vector<std::string> rows = traxplot::e2e::Lines(*text);
    // Rows and columns of the surface count from 1, the strings from 0. Text beyond the grid is
    // dropped, and short lines leave the rest of their row untouched.
    for (int row = 1; row <= traxplot::DisplaySurface::TextRows && row <= static_cast<int>(rows.size()); ++row) {
        const std::string& line = rows[static_cast<std::size_t>(row - 1)];
        for (int column = 1; column <= surface.Columns() && column <= static_cast<int>(line.size()); ++column) {
            // Placing the cursor for each character keeps the copy independent of how writing
            // moves it, at the end of a row above all.
            surface.LocateCursor(row, column);
            surface.WriteChar(line[static_cast<std::size_t>(column - 1)]);
        }
    }
    if (mode != 0) {
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) surface.SetPixel(x, y, ColourValue(mode, image->At(x, y)));
        }
    }
    const auto layout = traxplot::FitLayout(surface, std::atoi(argv[5]), std::atoi(argv[6]));
    if (!layout) {
        std::fprintf(stderr, "the screen does not fit a terminal of %s x %s\n", argv[5], argv[6]);
        return 2;
    }
    const traxplot::BrailleFrame frame = traxplot::RenderBraille(surface, *layout);
    const std::vector<std::string> captured = traxplot::e2e::Lines(*pane);
    int differing = 0;
    for (int row = 0; row < frame.rows; ++row) {
        const std::string want = TrimRight(frame.RowText(row, false));
        // A capture with fewer rows than the frame is compared as if the missing ones were blank,
        // so they differ only where the frame shows something. Captured rows beyond the frame are
        // not looked at.
        const std::string got =
            row < static_cast<int>(captured.size()) ? TrimRight(captured[static_cast<std::size_t>(row)]) : "";
        if (want != got) {
            // Only the first six differences are printed, but all are counted.
            if (differing < 6)
                std::fprintf(stderr, "row %d:\n  expected |%s|\n  captured |%s|\n", row + 1, want.c_str(), got.c_str());
            ++differing;
        }
    }
    std::printf("%d of %d terminal rows differ\n", differing, frame.rows);
    return differing == 0 ? 0 : 1;
}
