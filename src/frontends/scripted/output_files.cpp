// Temporary files are opened exclusively under a hidden name beside their target (so the rename
// stays within one file system) and written with plain POSIX calls, whose every failure is seen.
#include "frontends/scripted/output_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace traxplot {

namespace {

constexpr int MaxNameAttempts = 100;

std::string Failure(const std::string& path, int error_number) {
    return "cannot write " + path + ": " + std::strerror(error_number);
}

// "dir/.name.tmp-PID-N" beside "dir/name".
std::string TemporaryPath(const std::string& path, int attempt) {
    const std::filesystem::path target(path);
    std::string name(".");
    name += target.filename().string();
    name += ".tmp-";
    name += std::to_string(::getpid());
    name += '-';
    name += std::to_string(attempt);
    return (target.parent_path() / name).string();
}

bool WriteAll(int fd, const std::string& contents) {
    std::size_t done = 0;
    while (done < contents.size()) {
        const ssize_t written = ::write(fd, contents.data() + done, contents.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Creates and fills a new temporary for `file`; its path, or the message.
std::optional<std::string> WriteTemporary(const OutputFile& file, std::string& message) {
    if (file.path.empty() || std::filesystem::path(file.path).filename().empty()) {
        message = "cannot write '" + file.path + "': not a file name";
        return std::nullopt;
    }
    for (int attempt = 0; attempt < MaxNameAttempts; ++attempt) {
        std::string temporary = TemporaryPath(file.path, attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            message = Failure(file.path, errno);
            return std::nullopt;
        }
        const bool written = WriteAll(fd, file.contents);
        const int write_error = errno;
        const bool closed = ::close(fd) == 0;
        if (written && closed) return temporary;
        message = Failure(file.path, written ? errno : write_error);
        ::unlink(temporary.c_str());
        return std::nullopt;
    }
    message = Failure(file.path, EEXIST);
    return std::nullopt;
}

// Where an output lands. A symbolic link is followed, so the file it names is replaced and the
// link stays. An existing pipe, terminal or other device (/dev/stdout) is written straight
// through: a rename would put a plain file in its place.
struct Landing {
    std::string path;
    bool direct = false;
};

Landing LandingOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::file_status target = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(target)) return {path, false};
    if (!std::filesystem::is_regular_file(target)) return {path, true};
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) {
        const std::filesystem::path resolved = std::filesystem::canonical(path, error);
        if (!error) return {resolved.string(), false};
    }
    return {path, false};
}

std::optional<std::string> WriteDirect(const OutputFile& file) {
    const int fd = ::open(file.path.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0) return Failure(file.path, errno);
    const bool written = WriteAll(fd, file.contents);
    const int write_error = errno;
    const bool closed = ::close(fd) == 0;
    if (written && closed) return std::nullopt;
    return Failure(file.path, written ? errno : write_error);
}

}  // namespace

std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files) {
    std::vector<Landing> landings;
    for (const OutputFile& file : files) landings.push_back(LandingOf(file.path));
    std::vector<std::string> temporaries;  // empty for an output written straight through
    std::optional<std::string> problem;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (landings[i].direct) {
            temporaries.emplace_back();
            continue;
        }
        std::string message;
        std::optional<std::string> temporary = WriteTemporary({landings[i].path, files[i].contents}, message);
        if (!temporary) {
            problem = message;
            break;
        }
        temporaries.push_back(std::move(*temporary));
    }
    for (std::size_t i = 0; !problem && i < files.size(); ++i) {
        if (landings[i].direct) problem = WriteDirect(files[i]);
    }
    std::size_t renamed = 0;
    while (!problem && renamed < temporaries.size()) {
        if (!landings[renamed].direct &&
            std::rename(temporaries[renamed].c_str(), landings[renamed].path.c_str()) != 0) {
            problem = Failure(files[renamed].path, errno);
        } else {
            ++renamed;
        }
    }
    if (!problem) return std::nullopt;
    for (std::size_t i = 0; i < temporaries.size(); ++i) {
        if (landings[i].direct) continue;
        ::unlink(i < renamed ? landings[i].path.c_str() : temporaries[i].c_str());
    }
    return problem;
}

}  // namespace traxplot
