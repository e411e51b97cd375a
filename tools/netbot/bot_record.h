#ifndef VORBIX_TOOLS_NETBOT_BOT_RECORD_H
#define VORBIX_TOOLS_NETBOT_BOT_RECORD_H

// The bot's 44-byte state record (the size of a ghost master's update) and
// what a receiver keeps about each stream it hears.

#include <cstddef>
#include <cstdint>
#include <vector>

enum {
    BOT_RECORD_SIZE = 44,
    BOT_MSG_RECORD = 500,
};

struct CBotRecord {
    uint32_t sequence = 0;
    uint8_t stream = 0;  // 0 UDP, 1 TCP
    uint64_t sentNs = 0;  // monotonic clock of the sending host
};

void encodeBotRecord(const CBotRecord& record, unsigned char out[BOT_RECORD_SIZE]);
bool decodeBotRecord(const unsigned char* data, size_t size, CBotRecord& record);

// One sender's stream as a receiver sees it.
struct CBotStream {
    uint32_t received = 0;
    uint32_t expected = 0;  // the next sequence number in order
    uint32_t outOfOrder = 0;  // arrivals not equal to `expected`
    uint32_t last = 0;
    bool any = false;
    void add(uint32_t sequence);
};

// Median and 99th percentile of `values` (sorted in place); 0 when empty.
double percentile(std::vector<double>& values, double fraction);

#endif
