// libFuzzer main of one target; SPE_FUZZ_ENTRY names its entry function.
#include <cstddef>
#include <cstdint>

#include "fuzz_entries.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzing::EnsureFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A refusal is an ordinary answer; the corpus keeps refused inputs too,
    // as they reach the readers' checks.
    (void)fuzzing::SPE_FUZZ_ENTRY(data, size);
    return 0;
}
