// Temporary files are opened exclusively under a hidden name beside their target (so the rename
// stays within one file system) and written with plain POSIX calls, whose every failure is seen.
#include "frontends/scripted/output_files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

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

}  // namespace

std::optional<std::string> WriteOutputFiles(const std::vector<OutputFile>& files) {
    std::vector<std::string> temporaries;
    std::optional<std::string> problem;
    for (const OutputFile& file : files) {
        std::string message;
        std::optional<std::string> temporary = WriteTemporary(file, message);
        if (!temporary) {
            problem = message;
            break;
        }
        temporaries.push_back(std::move(*temporary));
    }
    std::size_t renamed = 0;
    while (!problem && renamed < temporaries.size()) {
        if (std::rename(temporaries[renamed].c_str(), files[renamed].path.c_str()) != 0) {
            problem = Failure(files[renamed].path, errno);
        } else {
            ++renamed;
        }
    }
    if (!problem) return std::nullopt;
    for (std::size_t i = 0; i < temporaries.size(); ++i) {
        ::unlink(i < renamed ? files[i].path.c_str() : temporaries[i].c_str());
    }
    return problem;
}

}  // namespace traxplot
