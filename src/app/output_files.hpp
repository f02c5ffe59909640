#pragma once
// The one way traxplot writes an output file. A set of named outputs is written all or none: a
// regular file is replaced atomically (a temporary beside it, renamed over it, its mode kept and
// through its symbolic link when it is one); a pipe, a device or one of the process's own open
// descriptors ("-" for standard output, /dev/stdout, /proc/self/fd/N) is written straight through.
// A folder, a dangling link, a link loop, two outputs that are one file and an output that is one
// of the run's inputs are refused before anything is made; every temporary is removed on failure.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace traxplot {

// The output path that stands for standard output.
inline constexpr std::string_view StandardOutputPath = "-";

// Hands one piece of an output's contents on to where it is written.
using OutputPut = std::function<void(std::string_view)>;
// Makes an output's contents piece by piece, handing each to `put` as it goes, so that a large
// output is never held whole. It is called once, while the output is written.
using OutputProducer = std::function<void(const OutputPut& put)>;

struct OutputFile {
    OutputFile(std::string path_, std::string contents_) : path(std::move(path_)), contents(std::move(contents_)) {}
    OutputFile(std::string path_, OutputProducer produce_) : path(std::move(path_)), produce(std::move(produce_)) {}

    std::string path;  // "-": standard output
    std::string contents;
    OutputProducer produce;  // when set, the contents come from it instead
};

// A file the run reads, which no output may overwrite.
struct OutputInput {
    std::string path;  // "-": standard input
    std::string what;  // as a message names it: "the key script"
};

// What becomes of a file already at an output's path.
enum class ExistingFiles {
    Replace,  // replaced atomically, its mode kept
    Keep,     // never touched: the output fails with "File exists", also when the file appears
              // while the output is being written (a screenshot that must not overwrite)
};

struct OutputWriteOptions {
    std::vector<OutputInput> inputs;
    ExistingFiles existing = ExistingFiles::Replace;
    // For tests: called once every temporary is written, right before they are renamed into place.
    std::function<void()> before_landing;
    // No wait goes past it: a FIFO is opened without waiting for its reader and a stream written
    // with poll() up to it (past it, as long as it takes the bytes at once). A wait cut short by it
    // leaves every file as it was; regular files are written whatever the time, since they never
    // wait on anyone.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    // Set, when given, to whether the deadline is what stopped the writing.
    bool* deadline_passed = nullptr;
    // Set, when given, to whether running out of memory stopped it (everything taken back).
    bool* out_of_memory = nullptr;
};

// Removes the hidden temporaries and second names of `path` that a process now gone left behind
// (it was killed while writing): the names this writer gives, with a process number that no
// process has any more.
void RemoveStaleTemporaries(const std::string& path);

// Checks where the outputs would land without making anything; the message of the first problem.
// Worth calling before a long run, so that a mistyped path fails at once.
std::optional<std::string> CheckOutputPaths(const std::vector<std::string>& paths,
                                            const std::vector<OutputInput>& inputs = {});

// Starts `work` in a thread that never takes the signals the writer holds while it replaces
// files (SIGINT, SIGTERM, SIGHUP, SIGQUIT): a thread that may still run then (the plan's joint
// search, which the outputs wait for) would otherwise end the process with a temporary left
// behind. The threads it starts hold them too. Throws as std::thread does.
std::thread StartThreadHoldingSignals(std::function<void()> work);

// Writes every output, or none of them: on a failure no file is changed or left behind (an
// output written straight through cannot be taken back; those are written after every temporary
// exists and before any is renamed). Returns the message naming the file and the problem.
// INT, TERM, HUP and QUIT are held while files are being replaced, and then take effect. Out of
// memory, nothing is changed either, and the message says so.
std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files,
                                            const OutputWriteOptions& options = {});

}  // namespace traxplot
