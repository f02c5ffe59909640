#pragma once
// Keeps the last picture a host showed and composes the next only when the screen or the
// cursor's blink phase changed (or the host asks, after a resize or an expose), saying which
// rows differ so that a host scales and uploads those alone.
#include <cstdint>
#include <optional>

#include "screen/screen_picture.hpp"

namespace traxplot {

// Picture rows first to last (0-based) differ from the frame before; none when first > last.
// `resized`: the picture's size changed, so nothing of the frame before can be kept.
struct ChangedRows {
    int first = 0;
    int last = -1;
    bool resized = false;
    friend bool operator==(const ChangedRows&, const ChangedRows&) = default;
};

class FramePresenter {
public:
    // Composes the screen when it, or the cursor phase, changed since the last frame, or when
    // `again`; returns nothing when there is nothing new to show.
    std::optional<ChangedRows> Compose(const DisplaySurface& surface, CursorPhase phase, bool again);

    const RgbImage& Picture() const { return m_shown; }

private:
    RgbImage m_shown;
    RgbImage m_next;
    std::uint64_t m_shown_generation = ~std::uint64_t{0};
    CursorPhase m_shown_phase = CursorPhase::Off;
};

// The rows in which two pictures of the same size differ.
ChangedRows DifferingRows(const RgbImage& before, const RgbImage& after);

}  // namespace traxplot
