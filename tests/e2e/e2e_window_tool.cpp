// The window check's hands: takes a picture of a window as X shows it, asks a window to close as
// its close button would, and compares the picture inside a window's screenshot with a scripted
// run's 1:1 screen, undoing the scaling by sampling each canvas pixel at its centre.
//   e2e_window_tool shot WINDOW OUT.png
//   e2e_window_tool close WINDOW
//   e2e_window_tool compare SHOT.png EXPECTED.png STATE.json ACTUAL.png
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "e2e_files.hpp"
#include "frontends/common/picture_fit.hpp"

namespace {

using traxplot::e2e::Picture;

// Counts the zero bits below a channel's mask: 0xff0000 gives 16, 0xff00 gives 8, 0xff gives 0.
// The test for a zero mask is what ends the loop for one, with 0.
int Shift(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

// Grabs the window's whole area from the X server named by DISPLAY and saves it as PNG. Returns 0
// only when the file was written.
int Shot(Window window, const std::string& out) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) {
        std::fprintf(stderr, "no such window\n");
        return 1;
    }
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        std::fprintf(stderr, "cannot read the window\n");
        return 1;
    }
    Picture picture;
    picture.width = attributes.width;
    picture.height = attributes.height;
    picture.pixels.resize(static_cast<std::size_t>(picture.width * picture.height));
    const int red = Shift(image->red_mask);
    const int green = Shift(image->green_mask);
    const int blue = Shift(image->blue_mask);
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            // The masks come from the image, so the channel order of the display does not matter.
            // Each channel is moved down to bit 0 and then to its place in 0x00RRGGBB; values are
            // not rescaled, so this holds for channels of eight bits.
            picture.pixels[static_cast<std::size_t>(y * picture.width + x)] = static_cast<std::uint32_t>(
                (((pixel & image->red_mask) >> red) << 16) | (((pixel & image->green_mask) >> green) << 8) |
                ((pixel & image->blue_mask) >> blue));
        }
    }
    // Frees the pixel data along with the image, so it has to follow the last XGetPixel.
    XDestroyImage(image);
    XCloseDisplay(display);
    return traxplot::e2e::WritePng(picture, out) ? 0 : 1;
}

// Only asks: the program owning the window decides what to do with the message. A result of 0
// therefore means that the request was sent, not that the window is gone.
int Close(Window window) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask X delivers the event to the client that created the window,
    // whatever events it has selected.
    XSendEvent(display, window, False, NoEventMask, &event);
    XFlush(display);
    XCloseDisplay(display);
    return 0;
}

// Returns 0 for a match, 1 for differing pixels or a border that is not black, and 2 when an input
// cannot be read. The position of the picture is computed from the screenshot's size alone, so a
// picture drawn elsewhere in the window shows up as mismatches.
int Compare(const std::string& shot_path, const std::string& expected_path, const std::string& state_path,
            const std::string& actual_path) {
    const auto shot = traxplot::e2e::ReadPng(shot_path);
    const auto expected = traxplot::e2e::ReadPng(expected_path);
    const auto state = traxplot::e2e::ReadText(state_path);
    if (!shot || !expected || !state) {
        std::fprintf(stderr, "cannot read the screenshot, the expected picture or the state\n");
        return 2;
    }
    const traxplot::PictureRect place = traxplot::FitPicture(shot->width, shot->height);
    // The blinking cursor is the front-end's, not the canvas's: its cell is left out.
    const int cursor_row = traxplot::e2e::StateNumber(*state, "CursorRow").value_or(0);
    const int cursor_column = traxplot::e2e::StateNumber(*state, "CursorColumn").value_or(0);
    const int columns = expected->width / 8;
    // Cells are 8 by 8 pixels and count from 1: pixel (17, 9) lies in column 3 of row 2. If the
    // state has neither cursor number, both are 0 and no cell is left out.
    const auto is_cursor_cell = [&](int x, int y) {
        const int row = y / 8 + 1;
        const int column = x / 8 + 1;
        // The cursor can stand one past the last column. For a picture 320 wide, that is column 41
        // of 40; both the first cell of the next row and the last cell of this row are then left
        // out.
        if (cursor_column > columns) {
            return (row == cursor_row + 1 && column == 1) || (row == cursor_row && column == columns);
        }
        return row == cursor_row && column == cursor_column;
    };
    Picture actual;
    actual.width = expected->width;
    actual.height = expected->height;
    actual.pixels.resize(expected->pixels.size());
    int mismatches = 0;
    for (int y = 0; y < expected->height; ++y) {
        for (int x = 0; x < expected->width; ++x) {
            // This is (x + 1/2) * place.width / expected->width, doubled to stay in whole numbers.
            // With 320 pixels shown 800 wide, x = 0 samples offset 1, x = 1 offset 3 and x = 319
            // offset 798, so the last sample still falls inside the picture.
            const int sx = place.x + static_cast<int>((2LL * x + 1) * place.width / (2LL * expected->width));
            const int sy = place.y + static_cast<int>((2LL * y + 1) * place.height / (2LL * expected->height));
            const std::uint32_t seen = shot->At(sx, sy);
            // Stored before the comparison, so the saved picture also shows the cursor cell that
            // the count ignores.
            actual.pixels[static_cast<std::size_t>(y * actual.width + x)] = seen;
            if (seen != expected->At(x, y) && !is_cursor_cell(x, y)) {
                if (mismatches < 5) {
                    std::fprintf(stderr, "canvas pixel (%d, %d): window shows %06x, scripted run %06x\n", x, y,
                                 static_cast<unsigned>(seen), static_cast<unsigned>(expected->At(x, y)));
                }
                ++mismatches;
            }
        }
    }
    // The borders around the picture are black.
    int border = 0;
    // Looks at every seventh pixel each way, so the count is one of samples and not of the whole
    // border.
    for (int y = 0; y < shot->height; y += 7) {
        for (int x = 0; x < shot->width; x += 7) {
            const bool inside = x >= place.x && x < place.x + place.width && y >= place.y && y < place.y + place.height;
            if (!inside && shot->At(x, y) != 0) ++border;
        }
    }
    // Written for a match as well as a mismatch, in the expected picture's size, so that the two
    // can be laid side by side.
    traxplot::e2e::WritePng(actual, actual_path);
    std::printf("window %dx%d, picture at %d,%d size %dx%d: %d canvas pixels differ, %d border pixels not black\n",
                shot->width, shot->height, place.x, place.y, place.width, place.height, mismatches, border);
    return mismatches == 0 && border == 0 ? 0 : 1;
}

}  // namespace

// Base 0 lets the window be given in decimal or as 0x hexadecimal. An unknown command or a wrong
// number of arguments ends with 2.
int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "shot" && argc == 4) return Shot(std::strtoul(argv[2], nullptr, 0), argv[3]);
    if (command == "close" && argc == 3) return Close(std::strtoul(argv[2], nullptr, 0));
    if (command == "compare" && argc == 6) return Compare(argv[2], argv[3], argv[4], argv[5]);
    std::fprintf(stderr,
                 "usage: e2e_window_tool shot WINDOW OUT.png | close WINDOW | compare SHOT EXPECTED STATE ACTUAL\n");
    return 2;
}
