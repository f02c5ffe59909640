#pragma once
// The one PNG encoder: a picture of the screen as the bytes of an 8-bit RGB PNG file, for the
// scripted run's --screen-image and the window's screenshot alike.
#include <optional>
#include <string>

#include "screen/screen_picture.hpp"

namespace traxplot {

// The picture as PNG bytes, or nothing when it is empty or libpng fails.
std::optional<std::string> EncodePng(const RgbImage& picture);

}  // namespace traxplot
