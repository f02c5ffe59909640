#pragma once
// Where the track commands get their further values (counts, coordinates, headings, directions):
// the keyboard or the demo script, behind one operation.

namespace traxplot {

class ItemSource {
public:
    virtual ~ItemSource() = default;
    // Leaves the new item in CommandContext's ItemText and ItemValue, or restarts the program.
    virtual void ReadCommandItem() = 0;
};

}  // namespace traxplot
