// A TCP byte stream as a peer sends it: cut into frames (the input's first
// byte sets the piece size, so that frames arrive split), every frame
// decoded as a message and its transport payload; whatever decodes encodes
// back to the same bytes.

#include <cstdint>
#include <vector>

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
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    CNetFrameReader reader(4096);
    std::vector<std::vector<unsigned char>> frames;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = at + piece <= size ? piece : size - at;
        const bool good = reader.feed(data + at, n, frames);
        fuzz::check(good == !reader.isBad(), "feed and isBad disagree");
        fuzz::check(reader.pending() <= 4 + 4096, "the reader holds more than one frame");
        if (!good)
            break;
    }
    for (const std::vector<unsigned char>& frame : frames) {
        fuzz::check(!frame.empty() && frame.size() <= 4096, "a frame outside the limit");
        std::vector<unsigned char> framed;
        encodeFrame(frame.data(), frame.size(), framed);
        CNetFrameReader again(4096);
        std::vector<std::vector<unsigned char>> back;
        fuzz::check(again.feed(framed.data(), framed.size(), back) && back.size() == 1 && back[0] == frame,
                    "a frame changed on a round trip");
        isVersionTag(frame.data(), frame.size());
        checkMessage(frame.data(), frame.size());
    }
    return 0;
}
