// The cost of one frame's picture: every host composes the screen into RGB when it changed (the
// window up to 60 times a second), so a whole picture should stay far below a frame's 16 ms.
#include <benchmark/benchmark.h>

#include <memory>

#include "screen/display_surface.hpp"
#include "screen/screen_picture.hpp"

namespace traxplot {
namespace {

void BM_ComposePicture(benchmark::State& state) {
    auto surface = std::make_unique<DisplaySurface>();
    surface->SetDisplayMode(static_cast<int>(state.range(0)));
    for (int x = 0; x < surface->CanvasWidth(); x += 3) surface->SetPixel(x, x % 200, 3);
    surface->PrintText("Select (1-7, else Quit) ");
    surface->SetEditCursor(EditCursor::Overwrite);
    RgbImage picture;
    for (auto _ : state) {
        ComposePicture(*surface, CursorPhase::On, picture);
        benchmark::DoNotOptimize(picture.At(0, 0));
    }
}
BENCHMARK(BM_ComposePicture)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
}  // namespace traxplot
