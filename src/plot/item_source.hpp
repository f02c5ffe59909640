#pragma once
// Where the track commands get their further values (counts, coordinates, headings, directions):
// the keyboard or the demo script, behind one operation.
#include <string>

namespace traxplot {

// One item as read: its text and its number.
struct CommandItem {
    std::string ItemText;
    float ItemValue = 0;
};

class ItemSource {
public:
    virtual ~ItemSource() = default;
    // Returns the next item, or restarts the program.
    virtual CommandItem ReadCommandItem() = 0;
};

}  // namespace traxplot
