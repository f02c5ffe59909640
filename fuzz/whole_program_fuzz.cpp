// libFuzzer entry of the whole program harness: a finding other than a crash is reported on
// standard error and stops the fuzzer, with the input kept as a crash file.
#include <cstdio>
#include <cstdlib>

#include "whole_program_harness.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (const auto problem = traxplot::fuzz::RunWholeProgram({data, size})) {
        std::fprintf(stderr, "whole_program_fuzz: %s\n", problem->c_str());
        std::abort();
    }
    return 0;
}
