// libFuzzer entry of the command-line harness: a finding is reported on standard error and stops
// the fuzzer, with the input kept as a crash file.
#include <cstdio>
#include <cstdlib>

#include "command_line_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = traxplot::fuzz::RunCommandLine({data, size})) {
        std::fprintf(stderr, "command_line_fuzz: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
