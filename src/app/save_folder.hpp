#pragma once
// Where F2 and F12 put their files: the folder given with --save-dir, else one chosen once at
// start so that a user finds the files and the source checkout never fills with them by surprise.
// The choice reads the environment through a lookup it is given, so it is tested without
// touching the real one.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace traxplot {

// Set (to anything not empty) by ./run, which starts the program from the checkout: files then go
// to the pictures folder's traxplot subfolder instead of the current folder.
inline constexpr const char* FromCheckoutVariable = "TRAXPLOT_FROM_CHECKOUT";

enum class MissingFolder {
    Refuse,  // a save into a folder that is not there fails and says so
    Make,    // the folder (and those above it) is made at the first save
};

struct SaveFolder {
    std::filesystem::path path;  // absolute
    MissingFolder missing = MissingFolder::Refuse;
    friend bool operator==(const SaveFolder&, const SaveFolder&) = default;
};

// What the choice depends on: the environment (null for a variable that is not set) and the
// current folder.
struct SaveFolderContext {
    std::function<const char*(const char*)> environment;
    std::filesystem::path current_folder;
};

// The user's pictures folder: XDG_PICTURES_DIR, else the one named in user-dirs.dirs
// ($XDG_CONFIG_HOME or ~/.config), else ~/Pictures; nothing without a home to put it in.
std::optional<std::filesystem::path> PicturesFolder(const SaveFolderContext& context);

// The folder when none is given: from the checkout, the pictures folder's "traxplot" subfolder
// (made when needed); otherwise the current folder when it can be written, else the pictures
// folder when it is there and can be written, else the home folder, else the current folder.
SaveFolder DefaultSaveFolder(const SaveFolderContext& context);

// The folder of --save-dir: it must be a folder that is there; the problem when not.
std::optional<std::string> GivenSaveFolder(const std::string& given, SaveFolder& folder);

// The context of this process: its environment and its current folder.
SaveFolderContext ProcessSaveFolderContext();

}  // namespace traxplot
