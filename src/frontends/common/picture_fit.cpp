// Picture placement and area resampling for the window. Integer arithmetic throughout, so the same
// window size always gives the same pixels.
#include "frontends/common/picture_fit.hpp"

#include <algorithm>

namespace traxplot {

PictureRect FitPicture(int output_width, int output_height) {
    if (output_width <= 0 || output_height <= 0) return PictureRect{};
    // The tallest picture whose width, 4/3 of its height rounded to nearest, fits across.
    const int fit_height = std::min(output_height, (output_width * 3 + 1) / 4);
    // Whole multiples of 200 lines keep the lines even; a window too small even for 200 lines
    // gets what fits.
    const int height = fit_height >= PictureLines ? fit_height / PictureLines * PictureLines : fit_height;
    const int width = std::min(output_width, (height * 4 + 1) / 3);
    return PictureRect{(output_width - width) / 2, (output_height - height) / 2, width, height};
}

int FirstPictureHeight(int usable_width, int usable_height) {
    // Room for the window frame and the desktop's panels: at most 85 % of the usable area.
    const int room = std::min(usable_height * 85 / 100, usable_width * 85 / 100 * 3 / 4);
    return std::max(room / PictureLines, 2) * PictureLines;
}

WindowSize FirstWindowSize(int usable_width, int usable_height) {
    const int height = FirstPictureHeight(usable_width, usable_height);
    return WindowSize{(height * 4 + 1) / 3, height};
}

AxisMap MapAxis(int source_length, int output_length) {
    AxisMap map;
    if (source_length <= 0 || output_length <= 0) {
        map.first.assign(1, 0);
        return map;
    }
    map.first.reserve(static_cast<std::size_t>(output_length) + 1);
    // Output pixel i covers [i * source, (i + 1) * source) and source pixel j covers
    // [j * output, (j + 1) * output), both in units of 1 / (source * output) of the picture.
    const long long source = source_length;
    const long long output = output_length;
    for (long long i = 0; i < output; ++i) {
        map.first.push_back(static_cast<int>(map.taps.size()));
        const long long begin = i * source;
        const long long end = begin + source;
        const std::size_t own_first = map.taps.size();
        int given = 0;
        for (long long j = begin / output; j * output < end && j < source; ++j) {
            const long long overlap = std::min(end, (j + 1) * output) - std::max(begin, j * output);
            const int weight = static_cast<int>(overlap * 256 / source);
            map.taps.push_back(AxisTap{static_cast<int>(j), weight});
            given += weight;
        }
        // What the rounding down left over goes to the largest share, so the weights add up.
        auto largest = std::max_element(map.taps.begin() + static_cast<std::ptrdiff_t>(own_first), map.taps.end(),
                                        [](const AxisTap& a, const AxisTap& b) { return a.weight < b.weight; });
        largest->weight += 256 - given;
    }
    map.first.push_back(static_cast<int>(map.taps.size()));
    return map;
}

namespace {

struct Channels {
    int red = 0;
    int green = 0;
    int blue = 0;

    void Add(std::uint32_t pixel, int weight) {
        red += static_cast<int>((pixel >> 16) & 0xff) * weight;
        green += static_cast<int>((pixel >> 8) & 0xff) * weight;
        blue += static_cast<int>(pixel & 0xff) * weight;
    }
    // The sum of weights was `scale`; rounds to nearest.
    std::uint32_t Pixel(int scale) const {
        const auto channel = [scale](int sum) { return static_cast<std::uint32_t>((sum + scale / 2) / scale); };
        return (channel(red) << 16) | (channel(green) << 8) | channel(blue);
    }
};

// One source row resampled across into `out` (output width entries).
void ScaleAcross(const RgbImage& source, int row, const AxisMap& across, std::uint32_t* out) {
    const RgbColour* line = source.Row(row).data();
    for (int x = 0; x < across.OutputLength(); ++x) {
        const int first = across.first[static_cast<std::size_t>(x)];
        const int last = across.first[static_cast<std::size_t>(x) + 1];
        if (last - first == 1) {
            out[x] = line[across.taps[static_cast<std::size_t>(first)].source];
            continue;
        }
        Channels sum;
        for (int t = first; t < last; ++t) {
            const AxisTap& tap = across.taps[static_cast<std::size_t>(t)];
            sum.Add(line[tap.source], tap.weight);
        }
        out[x] = sum.Pixel(256);
    }
}

}  // namespace

PictureRect ShotPlace(const PictureRect& place) {
    if (place.width <= 0 || place.height <= 0) return UnshownPlace;
    if (place.height > MaxShownLines) return FitPicture((MaxShownLines * 4 + 1) / 3, MaxShownLines);
    return place;
}

RgbImage PictureAsShown(const RgbImage& picture, const PictureRect& place) {
    const PictureRect shown = ShotPlace(place);
    RgbImage output(shown.width, shown.height);
    if (picture.Width() <= 0 || picture.Height() <= 0) return output;
    ScaleRows(picture, MapAxis(picture.Width(), shown.width), MapAxis(picture.Height(), shown.height), 0,
              picture.Height() - 1, output);
    return output;
}

void ScaleRows(const RgbImage& source, const AxisMap& across, const AxisMap& down, int first_row, int last_row,
               RgbImage& output) {
    const int width = across.OutputLength();
    std::vector<std::uint32_t> scratch(static_cast<std::size_t>(width));
    // Output rows that repeat one source row are copied from the row above.
    int copied_source = -1;
    for (int y = 0; y < down.OutputLength(); ++y) {
        const int first = down.first[static_cast<std::size_t>(y)];
        const int last = down.first[static_cast<std::size_t>(y) + 1];
        const bool touched = std::any_of(down.taps.begin() + first, down.taps.begin() + last, [&](const AxisTap& tap) {
            return tap.source >= first_row && tap.source <= last_row;
        });
        if (!touched) {
            copied_source = -1;
            continue;
        }
        RgbColour* out = output.Row(y).data();
        if (last - first == 1) {
            const int source_row = down.taps[static_cast<std::size_t>(first)].source;
            if (source_row == copied_source) {
                std::copy_n(output.Row(y - 1).data(), width, out);
            } else {
                ScaleAcross(source, source_row, across, out);
                copied_source = source_row;
            }
            continue;
        }
        copied_source = -1;
        std::vector<Channels> sums(static_cast<std::size_t>(width));
        for (int t = first; t < last; ++t) {
            const AxisTap& tap = down.taps[static_cast<std::size_t>(t)];
            ScaleAcross(source, tap.source, across, scratch.data());
            for (int x = 0; x < width; ++x)
                sums[static_cast<std::size_t>(x)].Add(scratch[static_cast<std::size_t>(x)], tap.weight);
        }
        for (int x = 0; x < width; ++x) out[x] = sums[static_cast<std::size_t>(x)].Pixel(256);
    }
}

}  // namespace traxplot
