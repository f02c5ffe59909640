#pragma once
// Where the picture goes in the window and how it is scaled: always 4:3, its height a whole
// multiple of 200 lines where the window allows (every line equally thick), and resampled across
// by area, so a column edge inside a window pixel mixes there and nowhere else.
#include <vector>

#include "screen/screen_picture.hpp"

namespace traxplot {

struct PictureRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const PictureRect&, const PictureRect&) = default;
};

inline constexpr int PictureLines = 200;

// The 4:3 picture centred in an output of the given size (in pixels).
PictureRect FitPicture(int output_width, int output_height);

// The picture height for a first window on a screen whose usable area is given: the largest
// whole number of 200 lines that, at 4:3, leaves some room around the window.
int FirstPictureHeight(int usable_width, int usable_height);

// The size of the first window: the first picture height, 4:3 across (rounded to nearest).
struct WindowSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
WindowSize FirstWindowSize(int usable_width, int usable_height);

// The source pixels one output pixel takes, with weights in 256ths that add up to 256.
struct AxisTap {
    int source = 0;
    int weight = 0;
};
struct AxisMap {
    std::vector<int> first;  // for each output pixel, its first tap; one entry more at the end
    std::vector<AxisTap> taps;

    int OutputLength() const { return static_cast<int>(first.size()) - 1; }
};
AxisMap MapAxis(int source_length, int output_length);

// Scales `source` into `output` (already sized to the maps' output lengths), recomputing only the
// output rows that depend on source rows first_row to last_row.
void ScaleRows(const RgbImage& source, const AxisMap& across, const AxisMap& down, int first_row, int last_row,
               RgbImage& output);

// A place with no room to show anything (a minimised window, a page not laid out yet) is saved
// as if it were this big.
inline constexpr PictureRect UnshownPlace{0, 0, 800, 600};
// The tallest screenshot: more than any screen shows (an 8K screen shows 4200 lines), so that a
// page that claims a canvas of a million pixels does not make a picture of terabytes.
inline constexpr int MaxShownLines = 4800;

// The size a screenshot of the picture shown in `place` gets: that of the place, UnshownPlace for
// an empty one, and at most MaxShownLines tall (still 4:3, in whole multiples of 200 lines).
PictureRect ShotPlace(const PictureRect& place);

// The picture as a host shows it in `place` (as FitPicture gives it): scaled whole to the size
// ShotPlace gives, pixel for pixel what the window draws, for a screenshot of what the user saw.
RgbImage PictureAsShown(const RgbImage& picture, const PictureRect& place);

}  // namespace traxplot
