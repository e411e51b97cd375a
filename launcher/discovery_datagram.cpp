#include "launcher/discovery_datagram.h"

#include <cstring>
#include <random>

namespace {

const std::uint8_t MAGIC[4] = {'V', 'X', 'D', 'S'};

void putHeader(std::vector<std::uint8_t>& out, std::uint8_t kind)
{
    out.insert(out.end(), MAGIC, MAGIC + 4);
    out.push_back(DISCOVERY_VERSION);
    out.push_back(kind);
    out.push_back(0);
    out.push_back(0);
    out.insert(out.end(), DISCOVERY_APPLICATION_GUID.m_aBytes, DISCOVERY_APPLICATION_GUID.m_aBytes + 16);
}

bool headerMatches(const std::uint8_t* data, std::size_t size, std::uint8_t kind)
{
    return size >= DISCOVERY_HEADER_SIZE && std::memcmp(data, MAGIC, 4) == 0 && data[4] == DISCOVERY_VERSION &&
           data[5] == kind && std::memcmp(data + 8, DISCOVERY_APPLICATION_GUID.m_aBytes, 16) == 0;
}

// Length of the UTF-8 sequence that starts with `lead`, 0 when `lead` cannot
// start one.
size_t sequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xc2 && lead <= 0xdf)
        return 2;
    if (lead >= 0xe0 && lead <= 0xef)
        return 3;
    if (lead >= 0xf0 && lead <= 0xf4)
        return 4;
    return 0;
}

}  // namespace

// GUID fields in their written order, most significant byte first.
const CGuid DISCOVERY_APPLICATION_GUID = {{0x28, 0xA0, 0x5A, 0xFB, 0x4C, 0xAA, 0x4F, 0x88, 0xAE, 0x3B, 0x4B, 0x40,
                                           0x47, 0xEE, 0x4C, 0x75}};

bool CGuid::operator==(const CGuid& other) const
{
    return std::memcmp(m_aBytes, other.m_aBytes, sizeof(m_aBytes)) == 0;
}

CGuid newInstanceId()
{
    std::random_device device;
    CGuid id;
    for (std::uint8_t& b : id.m_aBytes)
        b = static_cast<std::uint8_t>(device());
    // A version 4 (random) GUID.
    id.m_aBytes[6] = static_cast<std::uint8_t>((id.m_aBytes[6] & 0x0f) | 0x40);
    id.m_aBytes[8] = static_cast<std::uint8_t>((id.m_aBytes[8] & 0x3f) | 0x80);
    return id;
}

std::vector<std::uint8_t> encodeQuery()
{
    std::vector<std::uint8_t> out;
    putHeader(out, DISCOVERY_KIND_QUERY);
    return out;
}

bool decodeQuery(const std::uint8_t* data, std::size_t size)
{
    return size == DISCOVERY_QUERY_SIZE && headerMatches(data, size, DISCOVERY_KIND_QUERY);
}

std::vector<std::uint8_t> encodeAnswer(const CGuid& instance, const std::string& name)
{
    const std::string cut = utf8Prefix(name, DISCOVERY_NAME_MAX_CHARS);
    std::vector<std::uint8_t> out;
    putHeader(out, DISCOVERY_KIND_ANSWER);
    out.insert(out.end(), instance.m_aBytes, instance.m_aBytes + 16);
    out.push_back(static_cast<std::uint8_t>(cut.size() >> 8));
    out.push_back(static_cast<std::uint8_t>(cut.size() & 0xff));
    out.insert(out.end(), cut.begin(), cut.end());
    return out;
}

bool decodeAnswer(const std::uint8_t* data, std::size_t size, CGuid& instance, std::string& name)
{
    if (size < DISCOVERY_ANSWER_FIXED_SIZE || size > DISCOVERY_ANSWER_MAX_SIZE ||
        !headerMatches(data, size, DISCOVERY_KIND_ANSWER))
        return false;
    const std::size_t length = (static_cast<std::size_t>(data[40]) << 8) | data[41];
    if (size != DISCOVERY_ANSWER_FIXED_SIZE + length)
        return false;
    const std::string text(reinterpret_cast<const char*>(data + DISCOVERY_ANSWER_FIXED_SIZE), length);
    // The name is shown in the host list: it must be text, of the length an
    // honest host sends, without control characters.
    if (utf8Prefix(text, DISCOVERY_NAME_MAX_CHARS).size() != text.size() || !isShowableName(text))
        return false;
    std::memcpy(instance.m_aBytes, data + DISCOVERY_HEADER_SIZE, 16);
    name = text;
    return true;
}

namespace {

// The code point of the valid sequence at `pos`, `n` bytes long.
std::uint32_t codePoint(const std::string& text, size_t pos, size_t n)
{
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    std::uint32_t c = n == 1 ? lead : lead & (0x7f >> n);
    for (size_t i = 1; i < n; ++i)
        c = (c << 6) | (static_cast<unsigned char>(text[pos + i]) & 0x3f);
    return c;
}

// Control characters (C0, DEL, C1), the format characters (Unicode's class
// Cf: soft hyphen, joiners, the bidirectional marks, embeddings, overrides
// and isolates, the byte order mark, tags...) and the line and paragraph
// separators: none of them is visible, and the direction ones reorder the
// rest of the line, so that a name could show a made-up address first.
bool isHiddenCharacter(std::uint32_t c)
{
    struct CRange {
        std::uint32_t m_uFirst, m_uLast;
    };
    static const CRange HIDDEN[] = {
        {0x0000, 0x001f}, {0x007f, 0x009f}, {0x00ad, 0x00ad}, {0x0600, 0x0605}, {0x061c, 0x061c},
        {0x06dd, 0x06dd}, {0x070f, 0x070f}, {0x08e2, 0x08e2}, {0x180e, 0x180e}, {0x200b, 0x200f},
        {0x2028, 0x202e}, {0x2060, 0x2064}, {0x2066, 0x206f}, {0xfeff, 0xfeff}, {0xfff9, 0xfffb},
        {0x110bd, 0x110bd}, {0x110cd, 0x110cd}, {0x13430, 0x1343f}, {0x1bca0, 0x1bca3}, {0x1d173, 0x1d17a},
        {0xe0001, 0xe0001}, {0xe0020, 0xe007f},
    };
    for (const CRange& r : HIDDEN)
        if (c >= r.m_uFirst && c <= r.m_uLast)
            return true;
    return false;
}

}  // namespace

bool isShowableName(const std::string& text)
{
    if (!isValidUtf8(text))
        return false;
    for (size_t pos = 0; pos < text.size();) {
        const size_t n = sequenceLength(static_cast<unsigned char>(text[pos]));
        if (isHiddenCharacter(codePoint(text, pos, n)))
            return false;
        pos += n;
    }
    return true;
}

std::string utf8Prefix(const std::string& text, std::size_t maxChars)
{
    size_t pos = 0;
    for (size_t chars = 0; chars < maxChars && pos < text.size(); ++chars) {
        const size_t n = sequenceLength(static_cast<unsigned char>(text[pos]));
        if (n == 0 || pos + n > text.size())
            break;
        pos += n;
    }
    return text.substr(0, pos);
}

bool isValidUtf8(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[pos]);
        const size_t n = sequenceLength(lead);
        if (n == 0 || pos + n > text.size())
            return false;
        for (size_t i = 1; i < n; ++i)
            if ((static_cast<unsigned char>(text[pos + i]) & 0xc0) != 0x80)
                return false;
        const unsigned char second = static_cast<unsigned char>(text[pos + 1 < text.size() ? pos + 1 : pos]);
        // Over-long forms and surrogates are not text.
        if ((lead == 0xe0 && second < 0xa0) || (lead == 0xed && second > 0x9f) || (lead == 0xf0 && second < 0x90) ||
            (lead == 0xf4 && second > 0x8f))
            return false;
        pos += n;
    }
    return true;
}
