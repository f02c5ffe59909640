#pragma once
// The whole program as one object: display, reader, plotting record and command context, with
// the procedures of the start-up, the command loop and the commands. Several can run side by
// side; each talks to its own keyboard.
#include <memory>

#include "flow/command_observer.hpp"
#include "plot/layout_observer.hpp"
#include "plot/plot_state.hpp"
#include "screen/display_surface.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class Program {
public:
    explicit Program(Keyboard& keyboard);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // Runs from the start-up until the program ends. Returns true when the program ended by
    // itself, false when the front-end stopped it (ProgramEnd with `ended` false).
    bool Run();

    DisplaySurface& Surface();
    const DisplaySurface& Surface() const;
    const PlotState& Plot() const;
    const CommandContext& Command() const;
    // Told what the track commands lay and remove; null for none (the default).
    void SetLayoutObserver(LayoutObserver* observer);
    // Told of every "TK" prompt; null for none (the default).
    void SetCommandObserver(CommandObserver* observer);

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

}  // namespace traxplot
