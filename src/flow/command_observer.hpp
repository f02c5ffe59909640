#pragma once
// What a front-end may want to know about the command loop: the moment the "TK" prompt is shown,
// before the command is read. A host takes it as the point a command can be taken back to. The
// loop only tells; nothing here changes the program.
#include "plot/plot_state.hpp"

namespace traxplot {

class CommandObserver {
public:
    virtual ~CommandObserver() = default;
    // "TK" stands at the prompt field and the next item is about to be read from `source`.
    virtual void CommandPromptShown(CommandSourceKind source) = 0;
};

}  // namespace traxplot
