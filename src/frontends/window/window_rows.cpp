/*
 * Finds the span of scaled rows affected by a change, by checking which source rows each output
 * row's taps read.
 */
#include "frontends/window/window_rows.hpp"

#include <algorithm>
#include <cstddef>

namespace traxplot {

OutputRows RowsReached(const AxisMap& down, int first_row, int last_row) {
    // Starts as an empty span, so when no tap matches, top stays above bottom.
    OutputRows rows{down.OutputLength(), -1};
    for (int y = 0; y < down.OutputLength(); ++y) {
        const int first = down.first[static_cast<std::size_t>(y)];
        const int last = down.first[static_cast<std::size_t>(y) + 1];
        for (int t = first; t < last; ++t) {
            const int source = down.taps[static_cast<std::size_t>(t)].source;
            if (source >= first_row && source <= last_row) {
                rows.top = std::min(rows.top, y);
                rows.bottom = y;
            }
        }
    }
    return rows;
}

}  // namespace traxplot
