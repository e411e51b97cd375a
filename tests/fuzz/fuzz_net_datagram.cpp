// A UDP datagram as the transport receives it (at most 1024 bytes): decoded
// as a message and its transport payload; whatever decodes encodes back to
// the same bytes, and the game's handlers get every message that decodes.

#include <cstdint>

#include "net/net_wire.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/net_checks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    createNetFuzzGame();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > NTWRK_UDP_LIMIT)
        return 0;
    checkMessage(data, size);
    return 0;
}
