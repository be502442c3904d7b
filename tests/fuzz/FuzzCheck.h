#pragma once

#include <cstdio>
#include <cstdlib>

// The entry point's name: libFuzzer's own, or another one where the replay links both targets.
#ifndef VELINTO_FUZZ_ENTRY
#define VELINTO_FUZZ_ENTRY LLVMFuzzerTestOneInput
#endif

// An invariant of a fuzz target; a failure aborts so the fuzzer keeps the input.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);    \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
