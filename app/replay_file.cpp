// The binary form of a replay. Every value is written and read byte by byte,
// so the file is the same on every machine; the reader trusts nothing in the
// file: each count is checked against the bytes that are left before anything
// is allocated for it.

#include "app/replay_file.h"

#include "level/level_name.h"
#include "platform/file_sync.h"
#include "platform/regular_file.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "math/exception.h"

namespace {

// Smallest blocks the counts can stand for.
const size_t SNAPSHOT_MIN_BYTES = 16;  // time, B, M, T
const size_t HERO_BYTES = 4 + REPLAY_ENTITY_BYTES + 2;
const size_t EVENT_BYTES = 12;

void putInt(std::string& out, int32_t value)
{
    const uint32_t u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((u >> (8 * i)) & 0xff));
}

void putFloat(std::string& out, double value)
{
    const float f = static_cast<float>(value);
    uint32_t u;
    std::memcpy(&u, &f, sizeof(u));
    putInt(out, static_cast<int32_t>(u));
}

void putFlag(std::string& out, bool flag) { out.push_back(flag ? '1' : '0'); }

void putEntity(std::string& out, const CReplayEntity& e)
{
    putFloat(out, e.pos.x);
    putFloat(out, e.pos.y);
    putFloat(out, e.pos.z);
    putFloat(out, e.orientation.w);
    putFloat(out, e.orientation.x);
    putFloat(out, e.orientation.y);
    putFloat(out, e.orientation.z);
    putFloat(out, e.speed.x);
    putFloat(out, e.speed.y);
    putFloat(out, e.speed.z);
    putFlag(out, e.visible);
}

void putEntities(std::string& out, const std::vector<CReplayEntity>& list)
{
    putInt(out, static_cast<int32_t>(list.size()));
    for (const CReplayEntity& e : list)
        putEntity(out, e);
}

// Reads from the file bytes; every read that would pass the end throws.
class CReplayReader {
public:
    CReplayReader(const std::string& bytes, const char* file) : m_Bytes(bytes), m_File(file ? file : "") {}

    size_t remaining() const { return m_Bytes.size() - m_iPos; }

    [[noreturn]] void corrupt() const
    {
        throw CException("Recorder: corrupt replay file %s !", m_File.c_str());
    }

    void need(size_t n) const
    {
        if (n > remaining())
            corrupt();
    }

    int32_t getInt()
    {
        need(4);
        uint32_t u = 0;
        for (int i = 0; i < 4; ++i)
            u |= static_cast<uint32_t>(static_cast<unsigned char>(m_Bytes[m_iPos + i])) << (8 * i);
        m_iPos += 4;
        return static_cast<int32_t>(u);
    }

    // A position, angle or speed that is not a finite number has never been
    // recorded; letting it into the physics would poison every entity it meets.
    double getFloat()
    {
        const uint32_t u = static_cast<uint32_t>(getInt());
        float f;
        std::memcpy(&f, &u, sizeof(f));
        if (!std::isfinite(f))
            corrupt();
        return f;
    }

    bool getFlag()
    {
        need(1);
        return m_Bytes[m_iPos++] == '1';
    }

    // A count of blocks of at least `minBytes` each, which the rest of the
    // file must be able to hold.
    size_t getCount(size_t minBytes)
    {
        const int32_t count = getInt();
        if (count < 0 || static_cast<size_t>(count) > remaining() / minBytes)
            corrupt();
        return static_cast<size_t>(count);
    }

    void getEntity(CReplayEntity& e)
    {
        need(REPLAY_ENTITY_BYTES);
        e.pos.x = getFloat();
        e.pos.y = getFloat();
        e.pos.z = getFloat();
        e.orientation.w = getFloat();
        e.orientation.x = getFloat();
        e.orientation.y = getFloat();
        e.orientation.z = getFloat();
        e.speed.x = getFloat();
        e.speed.y = getFloat();
        e.speed.z = getFloat();
        e.visible = getFlag();
    }

    void getEntities(std::vector<CReplayEntity>& list)
    {
        list.resize(getCount(REPLAY_ENTITY_BYTES));
        for (CReplayEntity& e : list)
            getEntity(e);
    }

    void getName(std::string& name)
    {
        const size_t limit = remaining() < REPLAY_NAME_MAX ? remaining() : size_t(REPLAY_NAME_MAX);
        const char* start = m_Bytes.data() + m_iPos;
        const void* zero = std::memchr(start, 0, limit);
        if (!zero) {
            // A file that ends inside the name is cut short; a name that runs
            // on past the longest one allowed was never written by a recorder.
            if (limit < REPLAY_NAME_MAX)
                corrupt();
            throw CException("Recorder: invalid level name in replay file %s !", m_File.c_str());
        }
        const size_t length = static_cast<const char*>(zero) - start;
        name.assign(start, length);
        m_iPos += length + 1;
    }

private:
    const std::string& m_Bytes;
    std::string m_File;
    size_t m_iPos = 0;
};

}  // namespace

std::string encodeReplay(const std::string& levelName, const CReplaySnapshots& snapshots,
                         const CReplayHeroTrack& heroTrack, const CReplayEvents& events)
{
    std::string out;
    out.append(levelName.c_str());  // up to the first zero, as a C string
    out.push_back('\0');
    putInt(out, static_cast<int32_t>(snapshots.size()));
    for (const CReplaySnapshot& s : snapshots) {
        putInt(out, s.time);
        putEntities(out, s.balls);
        putEntities(out, s.monsters);
        putInt(out, static_cast<int32_t>(s.triggers.size()));
        for (unsigned char t : s.triggers)
            putFlag(out, t != 0);
    }
    putInt(out, static_cast<int32_t>(heroTrack.size()));
    for (const CReplayHero& h : heroTrack) {
        putInt(out, h.time);
        putEntity(out, h.entity);
        putFlag(out, h.saved);
        putFlag(out, h.danger);
    }
    putInt(out, static_cast<int32_t>(events.size()));
    for (const CReplayEvent& e : events) {
        putInt(out, e.time);
        putInt(out, e.type);
        putInt(out, e.argument);
    }
    return out;
}

void decodeReplay(const std::string& bytes, const char* file, CReplayData& out)
{
    CReplayReader in(bytes, file);
    CReplayData data;
    in.getName(data.levelName);
    if (!isValidLevelName(data.levelName))
        throw CException("Recorder: invalid level name in replay file %s !", file ? file : "");

    const size_t snapshots = in.getCount(SNAPSHOT_MIN_BYTES);
    for (size_t i = 0; i < snapshots; ++i) {
        data.snapshots.emplace_back();
        CReplaySnapshot& s = data.snapshots.back();
        s.time = in.getInt();
        in.getEntities(s.balls);
        in.getEntities(s.monsters);
        s.triggers.resize(in.getCount(1));
        for (unsigned char& t : s.triggers)
            t = in.getFlag() ? 1 : 0;
    }

    const size_t heroes = in.getCount(HERO_BYTES);
    for (size_t i = 0; i < heroes; ++i) {
        data.heroTrack.emplace_back();
        CReplayHero& h = data.heroTrack.back();
        h.time = in.getInt();
        in.getEntity(h.entity);
        h.saved = in.getFlag();
        h.danger = in.getFlag();
    }

    const size_t events = in.getCount(EVENT_BYTES);
    for (size_t i = 0; i < events; ++i) {
        CReplayEvent e;
        e.time = in.getInt();
        e.type = in.getInt();
        e.argument = in.getInt();
        data.events.push_back(e);
    }
    out = std::move(data);
}

void readReplayFile(const char* file, std::string& bytes)
{
    const char* name = file ? file : "";
    // A FIFO or a device would block the game until someone writes to it,
    // or never end.
    std::string refusal;
    std::FILE* f = openRegularFile(name, refusal);
    if (!f && refusal == NOT_A_REGULAR_FILE)
        throw CException("Recorder: cannot open file %s ! (not a regular file)", name);
    if (!f)
        throw CException("Recorder: cannot open file %s !", name);
    // A folder opens on some systems and fails on the first read.
    char probe;
    if (std::fread(&probe, 1, 1, f) != 1 && std::ferror(f)) {
        std::fclose(f);
        throw CException("Recorder: cannot open file %s !", name);
    }
    // A regular file tells its size up front: refuse a huge one unread.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        if (size > long(REPLAY_FILE_MAX)) {
            std::fclose(f);
            throw CException("Recorder: corrupt replay file %s ! (larger than %d bytes)", name,
                             int(REPLAY_FILE_MAX));
        }
    }
    std::rewind(f);
    std::string data;
    char chunk[65536];
    bool failed = false;
    bool tooLarge = false;
    for (;;) {
        const size_t n = std::fread(chunk, 1, sizeof(chunk), f);
        if (n > 0) {
            if (data.size() + n > size_t(REPLAY_FILE_MAX)) {
                tooLarge = true;
                break;
            }
            data.append(chunk, n);
        }
        if (n < sizeof(chunk)) {
            failed = std::ferror(f) != 0;
            break;
        }
    }
    std::fclose(f);
    if (failed)
        throw CException("Recorder: cannot open file %s !", name);
    if (tooLarge)
        throw CException("Recorder: corrupt replay file %s ! (larger than %d bytes)", name, int(REPLAY_FILE_MAX));
    bytes.swap(data);
}

bool writeReplayFile(const char* file, const std::string& bytes, std::string& error)
{
    if (!file || !*file) {
        error = "no file name";
        return false;
    }
    return replaceFileAtomically(file, bytes, error);
}

bool writeReplayFile(const char* file, const std::string& bytes)
{
    std::string error;
    return writeReplayFile(file, bytes, error);
}
