/*
 * Composes the screen into a spare picture, compares it with the one last shown and swaps the two,
 * so the old picture's storage serves the next frame.
 */
#include "frontends/common/frame_presenter.hpp"

#include <algorithm>
#include <utility>

namespace traxplot {

std::optional<ChangedRows> FramePresenter::Compose(const DisplaySurface& surface, CursorPhase phase, bool again) {
    if (!again && surface.Generation() == m_shown_generation && phase == m_shown_phase) return std::nullopt;
    m_shown_generation = surface.Generation();
    m_shown_phase = phase;
    ComposePicture(surface, phase, m_next);
    ChangedRows rows;
    // Pictures of different sizes have no matching rows, so the whole new one is reported, rows 0
    // to 199 for a height of 200.
    if (m_next.Width() != m_shown.Width() || m_next.Height() != m_shown.Height()) {
        rows = ChangedRows{0, m_next.Height() - 1, true};
    } else {
        rows = DifferingRows(m_shown, m_next);
    }
    std::swap(m_shown, m_next);
    return rows;
}

ChangedRows DifferingRows(const RgbImage& before, const RgbImage& after) {
    // Starts as an empty range, which equal pictures leave untouched. If only rows 3 and 9 differ
    // the result is 3 to 9, equal rows between included.
    ChangedRows rows{after.Height(), -1, false};
    for (int y = 0; y < after.Height(); ++y) {
        if (!std::ranges::equal(before.Row(y), after.Row(y))) {
            rows.first = std::min(rows.first, y);
            rows.last = y;
        }
    }
    return rows;
}

}  // namespace traxplot
