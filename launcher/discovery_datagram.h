#ifndef VORBIX_LAUNCHER_DISCOVERY_DATAGRAM_H
#define VORBIX_LAUNCHER_DISCOVERY_DATAGRAM_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The two datagrams of server discovery (docs/DISCOVERY.md has the layout):
// a search sends a query, a hosting launcher answers with its instance id
// and advertised name. Pure functions over buffers; every decode checks the
// size and the application GUID before it reads a field.
enum {
    DISCOVERY_PORT = 2603,
    DISCOVERY_VERSION = 1,
    DISCOVERY_KIND_QUERY = 1,
    DISCOVERY_KIND_ANSWER = 2,
    DISCOVERY_HEADER_SIZE = 24,
    DISCOVERY_QUERY_SIZE = DISCOVERY_HEADER_SIZE,
    DISCOVERY_ANSWER_FIXED_SIZE = DISCOVERY_HEADER_SIZE + 16 + 2,
    DISCOVERY_NAME_MAX_CHARS = 128,
    // 128 characters of UTF-8.
    DISCOVERY_NAME_MAX_BYTES = 4 * DISCOVERY_NAME_MAX_CHARS,
    DISCOVERY_ANSWER_MAX_SIZE = DISCOVERY_ANSWER_FIXED_SIZE + DISCOVERY_NAME_MAX_BYTES
};

struct CGuid {
    std::uint8_t m_aBytes[16];
    bool operator==(const CGuid& other) const;
    bool operator!=(const CGuid& other) const { return !(*this == other); }
};

// {28A05AFB-4CAA-4F88-AE3B-4B4047EE4C75}: hosting advertises it, a search
// asks only for it and accepts only answers that carry it.
extern const CGuid DISCOVERY_APPLICATION_GUID;

// A fresh random id for one hosted session.
CGuid newInstanceId();

std::vector<std::uint8_t> encodeQuery();
bool decodeQuery(const std::uint8_t* data, std::size_t size);

// The name is cut to DISCOVERY_NAME_MAX_CHARS characters first.
std::vector<std::uint8_t> encodeAnswer(const CGuid& instance, const std::string& name);
bool decodeAnswer(const std::uint8_t* data, std::size_t size, CGuid& instance, std::string& name);

// The first `maxChars` characters of a UTF-8 text (never half a character).
std::string utf8Prefix(const std::string& text, std::size_t maxChars);
bool isValidUtf8(const std::string& text);
// A server name the host list can show as it stands: valid UTF-8 without any
// control, format or bidirectional character (C0, C1, U+200E/F,
// U+202A-202E, U+2066-2069 and the rest of their kind). Right-to-left
// letters are text like any other.
bool isShowableName(const std::string& text);

#endif
