// The byte layout of frames, messages and transport payloads, and the
// checks every decoder makes before a field is used.

#include <gtest/gtest.h>

#include <cstring>

#include "net/net_wire.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Pins the wire format by encoding known values, comparing them with literal bytes and decoding
// them again, then feeding the decoders sizes and prefixes they must refuse. The layers nest: a
// frame is a length followed by a message, a message is a nine-byte header followed by a payload,
// and some payloads carry transport data or a whole relayed message. Byte order differs between
// layers, so the literal arrays are the reference when an encoder changes.
TEST(CNetWire, MessageHeaderIsLittleEndianTypeAndDestThenSender)
{
    Bytes out;
    const unsigned char payload[] = {0xAA, 0xBB};
    // Type and dest take four bytes each and the sender one, so the payload starts at offset 9.
    // The dest 0x102 becomes 02 01 00 00.
    encodeMessage(0x01020304u, 0x00000102u, 7, payload, sizeof(payload), out);
    EXPECT_EQ((Bytes{0x04, 0x03, 0x02, 0x01, 0x02, 0x01, 0x00, 0x00, 0x07, 0xAA, 0xBB}), out);

    CNetMessage decoded;
    ASSERT_TRUE(decodeMessage(out.data(), out.size(), decoded));
    EXPECT_EQ(0x01020304u, decoded.type);
    EXPECT_EQ(0x102u, decoded.dest);
    EXPECT_EQ(7, decoded.sender);
    EXPECT_EQ((Bytes{0xAA, 0xBB}), decoded.payload);
}

TEST(CNetWire, MessagesShorterThanTheHeaderAreInvalidAndNineBytesHaveNoPayload)
{
    const Bytes header(NTWRK_HEADER_SIZE, 0);
    CNetMessage decoded;
    for (size_t size = 0; size < NTWRK_HEADER_SIZE; ++size)
        EXPECT_FALSE(decodeMessage(header.data(), size, decoded)) << size;
    EXPECT_FALSE(decodeMessage(nullptr, 20, decoded));
    // Filled beforehand to show that decoding a message without payload clears what an earlier
    // decode left in the object.
    decoded.payload = {1, 2, 3};
    ASSERT_TRUE(decodeMessage(header.data(), header.size(), decoded));
    EXPECT_TRUE(decoded.payload.empty());
}

TEST(CNetWire, FramesCarryABigEndianLength)
{
    CNetMessage message;
    message.type = 6;
    message.payload = {5};
    Bytes out;
    encodeMessageFrame(message, out);
    // Four length bytes, nine header bytes and one payload byte make 14. The length says 10
    // because it does not count itself.
    ASSERT_EQ(14u, out.size());
    EXPECT_EQ((Bytes{0, 0, 0, 10}), Bytes(out.begin(), out.begin() + 4));
}

TEST(CNetWire, FrameReaderReassemblesFramesFromAnyPieces)
{
    // The three frames take 7, 9 and 5 bytes, 21 in all. Pieces of 2 cut through length prefixes,
    // and pieces of 5 deliver the first prefix together with only the "a" of its frame.
    Bytes stream;
    encodeFrame("abc", 3, stream);
    encodeFrame("defgh", 5, stream);
    encodeFrame("i", 1, stream);
    // Fed in every split into one-byte pieces and as a whole.
    for (size_t piece : {size_t(1), size_t(2), size_t(5), stream.size()}) {
        // A reader keeps unfinished bytes between calls, so each piece size starts with a fresh
        // one. Completed frames are appended to the same vector over all the calls.
        CNetFrameReader reader;
        std::vector<Bytes> frames;
        for (size_t at = 0; at < stream.size(); at += piece)
            ASSERT_TRUE(reader.feed(stream.data() + at, std::min(piece, stream.size() - at), frames));
        ASSERT_EQ(3u, frames.size()) << piece;
        EXPECT_EQ((Bytes{'a', 'b', 'c'}), frames[0]);
        EXPECT_EQ((Bytes{'d', 'e', 'f', 'g', 'h'}), frames[1]);
        EXPECT_EQ((Bytes{'i'}), frames[2]);
        // Nothing may be left buffered once the last frame is complete.
        EXPECT_EQ(0u, reader.pending());
    }
}

TEST(CNetWire, FrameReaderStopsAtAZeroOrOversizedLength)
{
    // The limit is 0x00100000, or 1,048,576 bytes. A length of zero is refused just like one that
    // is too large.
    struct {
        Bytes prefix;
        bool bad;
    } const cases[] = {
        {{0, 0, 0, 0}, true},
        {{0xFF, 0xFF, 0xFF, 0xFF}, true},
        {{0x00, 0x10, 0x00, 0x01}, true},  // one byte above the limit
        {{0x00, 0x10, 0x00, 0x00}, false}, // exactly the limit
    };
    for (const auto& c : cases) {
        CNetFrameReader reader;
        std::vector<Bytes> frames;
        Bytes data = c.prefix;
        data.insert(data.end(), 100, 'x');
        // At exactly the limit feed() succeeds, yet no frame comes out, because only 100 of the
        // 1,048,576 announced bytes have arrived.
        EXPECT_EQ(!c.bad, reader.feed(data.data(), data.size(), frames));
        EXPECT_EQ(c.bad, reader.isBad());
        EXPECT_TRUE(frames.empty());
        // Nothing of the claimed length is held, only what arrived.
        EXPECT_LE(reader.pending(), data.size());
    }
    // Frames before a bad prefix stay valid.
    Bytes stream;
    encodeFrame("ok", 2, stream);
    stream.insert(stream.end(), {0, 0, 0, 0, 'z'});
    CNetFrameReader reader;
    std::vector<Bytes> frames;
    EXPECT_FALSE(reader.feed(stream.data(), stream.size(), frames));
    ASSERT_EQ(1u, frames.size());
    // The first six bytes are the valid "ok" frame (four of length, two of text), but a reader
    // that has met a bad prefix stays bad and refuses them too.
    EXPECT_FALSE(reader.feed(stream.data(), 6, frames));
    EXPECT_EQ(1u, frames.size());
}

TEST(CNetWire, VersionTagIsSevenBytesWithItsZero)
{
    EXPECT_EQ(0, std::memcmp("ZID1.0", NTWRK_VERSION_TAG, 7));
    EXPECT_TRUE(isVersionTag(NTWRK_VERSION_TAG, 7));
    // Bytes after the seventh are ignored, so a longer buffer that begins with the tag is
    // accepted; six bytes are refused because the closing zero is part of the tag.
    const unsigned char longer[] = {'Z', 'I', 'D', '1', '.', '0', 0, 'x'};
    EXPECT_TRUE(isVersionTag(longer, sizeof(longer)));
    EXPECT_FALSE(isVersionTag(NTWRK_VERSION_TAG, 6));
    const unsigned char other[] = {'Z', 'I', 'D', '1', '.', '1', 0};
    EXPECT_FALSE(isVersionTag(other, sizeof(other)));
    // 39 characters, including the trailing space, plus the closing zero.
    EXPECT_EQ(40u, sizeof(NTWRK_REFUSAL_TEXT));
    EXPECT_STREQ("Refusing connection: bad id, should be ", reinterpret_cast<const char*>(NTWRK_REFUSAL_TEXT));
}

TEST(CNetWire, TransportPayloadsHaveExactSizes)
{
    Bytes welcome;
    encodeWelcome(9, welcome);
    uint8_t id = 0;
    ASSERT_TRUE(decodeWelcome(welcome.data(), welcome.size(), id));
    EXPECT_EQ(9, id);
    const Bytes two = {1, 2};
    EXPECT_FALSE(decodeWelcome(two.data(), 2, id));
    EXPECT_FALSE(decodeWelcome(two.data(), 0, id));

    Bytes udp;
    encodeUdpPort(0x1234, 3, udp);
    // The port goes high byte first, unlike the little-endian fields of the message header; then
    // come the id and a zero byte.
    EXPECT_EQ((Bytes{0x12, 0x34, 3, 0}), udp);
    uint16_t port = 0;
    ASSERT_TRUE(decodeUdpPort(udp.data(), udp.size(), port, id));
    EXPECT_EQ(0x1234, port);
    EXPECT_EQ(3, id);
    // The size has to be exactly four: one byte less or more is refused, as is an empty payload.
    for (size_t size : {size_t(0), size_t(3), size_t(5)}) {
        const Bytes b(size, 1);
        EXPECT_FALSE(decodeUdpPort(b.data(), b.size(), port, id)) << size;
    }
}

TEST(CNetWire, ClientListIsAMultipleOfTwelveBytes)
{
    CNetClientRecord a;
    const unsigned char host[4] = {198, 18, 3, 11};
    // The address is copied as raw bytes, so it appears in the list in the same order whatever the
    // byte order of the machine.
    std::memcpy(&a.host, host, 4);
    a.port = 6334;
    a.id = 2;
    Bytes list;
    encodeClientRecord(a, list);
    // Twelve bytes per record: four of address, the port high byte first (6334 is 0x18BE), two
    // zeros, then the id in byte 8 followed by three zeros.
    EXPECT_EQ((Bytes{198, 18, 3, 11, 0x18, 0xBE, 0, 0, 2, 0, 0, 0}), list);
    CNetClientRecord b;
    b.port = 6333;
    encodeClientRecord(b, list);
    std::vector<CNetClientRecord> records;
    ASSERT_TRUE(decodeClientList(list.data(), list.size(), records));
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(0, std::memcmp(&records[0].host, host, 4));
    EXPECT_EQ(6334, records[0].port);
    EXPECT_EQ(2, records[0].id);
    EXPECT_EQ(0, records[1].id);
    // An empty list is valid and must also clear the records left by the previous decode.
    EXPECT_TRUE(decodeClientList(nullptr, 0, records));
    EXPECT_TRUE(records.empty());
    for (size_t size : {size_t(1), size_t(11), size_t(13), size_t(23)})
        EXPECT_FALSE(decodeClientList(list.data(), size, records)) << size;
}

TEST(CNetWire, StampingTheSenderReachesIntoARelay)
{
    CNetMessage inner;
    inner.type = 300;
    inner.sender = 0;
    CNetMessage relay;
    relay.type = NTWRK_MSG_RELAY;
    // The relay's payload is a complete encoded message with its own sender field. It starts as 0,
    // so the 5 decoded below can only come from stampSender() rewriting the nested bytes.
    encodeMessage(inner, relay.payload);
    stampSender(relay, 5);
    EXPECT_EQ(5, relay.sender);
    CNetMessage decoded;
    ASSERT_TRUE(decodeRelay(relay.payload.data(), relay.payload.size(), decoded));
    EXPECT_EQ(5, decoded.sender);
    // A short relay is left alone (and refused when decoded).
    CNetMessage shortRelay;
    shortRelay.type = NTWRK_MSG_RELAY;
    // Three bytes cannot hold the nine-byte header of an inner message, so there is no sender
    // field to stamp.
    shortRelay.payload = {1, 2, 3};
    stampSender(shortRelay, 5);
    EXPECT_EQ((Bytes{1, 2, 3}), shortRelay.payload);
    EXPECT_FALSE(decodeRelay(shortRelay.payload.data(), shortRelay.payload.size(), decoded));
}

}  // namespace
