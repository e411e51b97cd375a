/*
 * Converts a record to and from a fixed-size tagged byte block, tallies arriving sequence numbers,
 * and picks percentiles from samples.
 */
#include "tools/netbot/bot_record.h"

#include <algorithm>
#include <cstring>

void encodeBotRecord(const CBotRecord& record, unsigned char out[BOT_RECORD_SIZE])
{
    // Bytes 5 to 7 are never written below, so this keeps them zero.
    std::memset(out, 0, BOT_RECORD_SIZE);
    std::memcpy(out, "NBOT", 4);
    out[4] = record.stream;
    std::memcpy(out + 8, &record.sequence, 4);
    std::memcpy(out + 12, &record.sentNs, 8);
}

bool decodeBotRecord(const unsigned char* data, size_t size, CBotRecord& record)
{
    if (!data || size != BOT_RECORD_SIZE || std::memcmp(data, "NBOT", 4) != 0)
        return false;
    record.stream = data[4];
    std::memcpy(&record.sequence, data + 8, 4);
    std::memcpy(&record.sentNs, data + 12, 8);
    return true;
}

void CBotStream::add(uint32_t sequence)
{
    ++received;
    // One late arrival can count three times: expecting 5, the run 6, 5, 7 mismatches at every
    // step.
    if (sequence != expected)
        ++outOfOrder;
    expected = sequence + 1;
    last = any ? std::max(last, sequence) : sequence;
    any = true;
}

double percentile(std::vector<double>& values, double fraction)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // Of four values, 0.5 picks index 2; 1.0 gives 4, clamped to 3.
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    return values[at];
}
