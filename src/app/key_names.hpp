#pragma once
// The one table of key names: what `{Name}` types in a key script, in the test keyboards and in
// the fuzz seeds. The named keys stand in the order of Key, which the fuzz targets' key bytes
// follow too; the function keys F1 to F10 come after them.
#include <optional>
#include <span>
#include <string_view>

#include "screen/keyboard.hpp"

namespace traxplot {

struct KeyName {
    std::string_view name;
    Keystroke key;
};

std::span<const KeyName> KeyNames();

// The key a name stands for ("Enter", "Ctrl+Left", "F10"), or nothing.
std::optional<Keystroke> KeyOfName(std::string_view name);

}  // namespace traxplot
