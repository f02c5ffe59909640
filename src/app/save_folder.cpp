// The save folder's choice. Writability is asked with access(2), the test the save itself meets.
#include "app/save_folder.hpp"

#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <system_error>

#include "app/small_file.hpp"

namespace traxplot {
namespace {

namespace fs = std::filesystem;

// user-dirs.dirs is a few short lines: no more than this much of it is read.
constexpr std::size_t MaxUserDirsBytes = 65536;

// An empty variable counts as unset, and so does every variable when the context has no lookup.
// The value is copied, so it does not depend on the environment's own storage afterwards.
std::optional<std::string> Variable(const SaveFolderContext& context, const char* name) {
    if (!context.environment) return std::nullopt;
    const char* value = context.environment(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> Home(const SaveFolderContext& context) {
    const std::optional<std::string> home = Variable(context, "HOME");
    // A relative HOME would mean a different folder depending on where the program was started, so
    // it is treated as no home.
    if (!home || fs::path(*home).is_relative()) return std::nullopt;
    return fs::path(*home).lexically_normal();
}

bool WritableFolder(const fs::path& path) {
    std::error_code error;
    // Making a file in a folder takes both write and search permission. With the error argument a
    // path that cannot be examined is simply not a folder, instead of an exception.
    return fs::is_directory(path, error) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

// XDG_PICTURES_DIR="$HOME/Pictures" or ="/absolute/path" in user-dirs.dirs, as xdg-user-dirs
// writes it; a value that is the home folder itself means the user turned the folder off.
std::optional<fs::path> UserDirsPictures(const SaveFolderContext& context, const fs::path& home) {
    const std::optional<std::string> config = Variable(context, "XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored in favour of .config in the home folder.
    const fs::path config_folder = config && fs::path(*config).is_absolute() ? fs::path(*config) : home / ".config";
    const fs::path dirs = config_folder / "user-dirs.dirs";
    // Only a regular file: a FIFO there would hold the start for ever.
    std::error_code error;
    if (!fs::is_regular_file(dirs, error)) return std::nullopt;
    const std::optional<std::string> text = ReadSmallFile(dirs.c_str(), MaxUserDirsBytes);
    if (!text) return std::nullopt;
    constexpr std::string_view Key = "XDG_PICTURES_DIR=\"";
    std::optional<fs::path> found;
    ForEachLine(*text, [&](std::string_view line) {
        if (!line.starts_with(Key)) return false;
        // The key includes the opening quote, so the search starts behind it and finds the closing
        // one. A line without it names no folder.
        const std::size_t end = line.find('"', Key.size());
        if (end == std::string_view::npos) return true;
        const std::string value(line.substr(Key.size(), end - Key.size()));
        fs::path path;
        if (value.starts_with("$HOME")) {
            // The rest after $HOME starts with a slash, and appending an absolute path would
            // replace home altogether, hence relative_path: "$HOME/Pics" with home /home/u gives
            // /home/u/Pics.
            path = home / fs::path(value.substr(5)).relative_path();
        } else if (fs::path(value).is_absolute()) {
            path = value;
        } else {
            return true;
        }
        path = path.lexically_normal();
        // A bare "$HOME" comes out with a trailing slash, which compares unequal to home, so both
        // spellings are tested.
        if (path != home && path != home / "") found = path;
        return true;
    });
    return found;
}

}  // namespace

// The environment variable wins, then user-dirs.dirs, then Pictures in the home folder. The folder
// need not exist; the caller tests it or has it made.
std::optional<fs::path> PicturesFolder(const SaveFolderContext& context) {
    if (const std::optional<std::string> set = Variable(context, "XDG_PICTURES_DIR");
        set && fs::path(*set).is_absolute()) {
        return fs::path(*set).lexically_normal();
    }
    const std::optional<fs::path> home = Home(context);
    if (!home) return std::nullopt;
    if (std::optional<fs::path> named = UserDirsPictures(context, *home)) return named;
    return *home / "Pictures";
}

// The first choice that fits wins: with FromCheckoutVariable set, a traxplot folder among the
// pictures that may be made, untested here; otherwise the current folder, the pictures folder or
// home, whichever is writable first.
SaveFolder DefaultSaveFolder(const SaveFolderContext& context) {
    const fs::path current = context.current_folder.lexically_normal();
    if (Variable(context, FromCheckoutVariable)) {
        if (const std::optional<fs::path> pictures = PicturesFolder(context)) {
            return SaveFolder{*pictures / "traxplot", MissingFolder::Make};
        }
    }
    if (WritableFolder(current)) return SaveFolder{current, MissingFolder::Refuse};
    if (const std::optional<fs::path> pictures = PicturesFolder(context); pictures && WritableFolder(*pictures)) {
        return SaveFolder{*pictures, MissingFolder::Refuse};
    }
    if (const std::optional<fs::path> home = Home(context); home && WritableFolder(*home)) {
        return SaveFolder{*home, MissingFolder::Refuse};
    }
    // Nowhere to write: the saves say why when they are tried.
    return SaveFolder{current, MissingFolder::Refuse};
}

// Returns the message of the problem, or nothing on success; `folder` is assigned only on success.
std::optional<std::string> GivenSaveFolder(const std::string& given, SaveFolder& folder) {
    std::error_code error;
    // Made absolute at once, so that a later change of the current folder does not move the saves.
    const fs::path path = fs::absolute(given, error).lexically_normal();
    if (error) return "--save-dir " + given + ": " + error.message();
    if (!fs::is_directory(path, error)) {
        if (fs::exists(path, error)) return "--save-dir " + given + " is not a folder";
        return "--save-dir " + given + ": no such folder";
    }
    folder = SaveFolder{path, MissingFolder::Refuse};
    return std::nullopt;
}

SaveFolderContext ProcessSaveFolderContext() {
    SaveFolderContext context;
    context.environment = [](const char* name) -> const char* { return std::getenv(name); };
    std::error_code error;
    // On failure the path stays empty, which WritableFolder refuses, so DefaultSaveFolder goes on
    // to the next choice.
    context.current_folder = fs::current_path(error);
    return context;
}

}  // namespace traxplot
