#pragma once
// Where the track commands get their further values (counts, coordinates, headings, directions):
// the keyboard or the demo script, behind one operation.
#include <string>

#include "screen/task.hpp"

namespace traxplot {

// One item as read: its text and its number.
struct CommandItem {
    std::string ItemText;
    float ItemValue = 0;
};

class ItemSource {
public:
    virtual ~ItemSource() = default;
    // The next item; or the program restarts, and the awaiting procedure is never resumed.
    virtual Task<CommandItem> ReadCommandItem() = 0;
};

}  // namespace traxplot
