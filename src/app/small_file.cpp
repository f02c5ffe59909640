// A small file read whole with open(2) and read(2).
#include "app/small_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace traxplot {

std::optional<std::string> ReadSmallFile(const char* path, std::size_t max_bytes) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string text;
    std::size_t done = 0;
    bool failed = false;
    while (done < max_bytes) {
        // Files under /proc say they are empty: grow as the reads go.
        if (done == text.size()) text.resize(std::min(max_bytes, std::max<std::size_t>(4096, 2 * text.size())));
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (failed) return std::nullopt;
    text.resize(done);
    return text;
}

}  // namespace traxplot
