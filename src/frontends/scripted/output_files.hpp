#pragma once
// Writing the outputs of a run so that none is ever left half-written: each goes to a temporary
// file in its own folder, and the temporaries are renamed into place only when all of them were
// written. On a failure every file this call made is removed again. A symbolic link is followed;
// a pipe or device that is already there (/dev/stdout) is written straight through.
#include <optional>
#include <string>
#include <vector>

namespace traxplot {

struct OutputFile {
    std::string path;
    std::string contents;
};

// Returns the message naming the file and the problem when an output cannot be written.
std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files);

}  // namespace traxplot
