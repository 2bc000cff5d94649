// Every input is a whole container, decrypted with the password the seed
// containers were made with. Seeds that pass the password check let the
// fuzzer change the name field and the contents behind it; everything else
// exercises the refusals.
#include "container_run.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static FuzzFolder folder;
    DecryptAndCheck(folder, {reinterpret_cast<const char*>(data), size}, SeedPassword);
    return 0;
}
