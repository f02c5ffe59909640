// libFuzzer entry of the terminal key decoder harness: a finding other than a crash is reported
// on standard error and stops the fuzzer, with the input kept as a crash file.
#include <cstdio>
#include <cstdlib>

#include "terminal_keys_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = traxplot::fuzz::RunTerminalKeys({data, size})) {
        std::fprintf(stderr, "terminal_keys_fuzz: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
