#pragma once
// Which rows of the scaled picture (the window's texture) the changed rows of the screen's
// picture reach, so that only those are uploaded.
#include "frontends/common/picture_fit.hpp"

namespace traxplot {

// Output rows top to bottom (0-based); none when top > bottom.
struct OutputRows {
    int top = 0;
    int bottom = -1;
    friend bool operator==(const OutputRows&, const OutputRows&) = default;
};

// The output rows of `down` that take any source row from first_row to last_row.
OutputRows RowsReached(const AxisMap& down, int first_row, int last_row);

}  // namespace traxplot
