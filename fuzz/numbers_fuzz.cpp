// libFuzzer entry of the numbers harness: a finding other than a crash is reported on
// standard error and stops the fuzzer, with the input kept as a crash file.
#include <cstdio>
#include <cstdlib>

#include "numbers_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = traxplot::fuzz::RunNumbersInput({data, size})) {
        std::fprintf(stderr, "numbers_fuzz: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
