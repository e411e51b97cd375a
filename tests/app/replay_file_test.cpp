// The replay file: its exact byte layout, round trips through real files, the
// replacing write, and hostile files (truncated, lying counts, unsafe level
// names), each refused with a clear error before any level is touched.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/recorder.h"
#include "app/replay_file.h"
#include "math/exception.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Bytes written out by hand, two hex digits each, spaces ignored.
std::string hex(const char* text)
{
    std::string out;
    int nibbles = 0, value = 0;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        int d;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            continue;
        value = value * 16 + d;
        if (++nibbles == 2) {
            out.push_back(static_cast<char>(value));
            nibbles = value = 0;
        }
    }
    return out;
}

CReplayEntity entity(CVertex pos, CVertex speed, bool visible, CQuaternion q = CQuaternion())
{
    CReplayEntity e;
    e.pos = pos;
    e.speed = speed;
    e.orientation = q;
    e.visible = visible;
    return e;
}

// The smallest recording that uses every field: one snapshot with one ball,
// one hero record and one kill event.
void fillTiny(CRecorder& r)
{
    CReplaySnapshot s;
    s.time = 1234;
    s.balls.push_back(entity(CVertex(1, -2, 0.5), CVertex(0, 0.5, -2), false));
    s.triggers.assign(16, 0);
    s.triggers[3] = 1;
    r.m_Snapshots.push_back(s);
    CReplayHero h;
    h.time = 40;
    h.entity = entity(CVertex(0.5, 1, 0), CVertex(), true);
    h.saved = true;
    h.danger = false;
    r.m_HeroTrack.push_back(h);
    CReplayEvent e;
    e.time = 77;
    e.type = REPLAY_EVENT_BALL_KILLED;
    e.argument = 1;
    r.m_Events.push_back(e);
}

const char* const TINY_LAYOUT =
    "61 62 00"                                   // name "ab" and its zero
    "01 00 00 00"                                // S = 1
    "D2 04 00 00"                                // snapshot time 1234
    "01 00 00 00"                                // B = 1
    "00 00 80 3F  00 00 00 C0  00 00 00 3F"      // ball position 1, -2, 0.5
    "00 00 80 3F  00 00 00 00  00 00 00 00  00 00 00 00"  // orientation 1, 0, 0, 0
    "00 00 00 00  00 00 00 3F  00 00 00 C0"      // velocity 0, 0.5, -2
    "30"                                         // not visible: '0'
    "00 00 00 00"                                // M = 0
    "10 00 00 00"                                // T = 16
    "30 30 30 31 30 30 30 30 30 30 30 30 30 30 30 30"  // trigger 3 on
    "01 00 00 00"                                // H = 1
    "28 00 00 00"                                // hero time 40
    "00 00 00 3F  00 00 80 3F  00 00 00 00"      // position 0.5, 1, 0
    "00 00 80 3F  00 00 00 00  00 00 00 00  00 00 00 00"
    "00 00 00 00  00 00 00 00  00 00 00 00"
    "31"                                         // visible
    "31 30"                                      // saved, not in danger
    "01 00 00 00"                                // E = 1
    "4D 00 00 00  00 00 00 00  01 00 00 00";     // time 77, type 0, monster 1

class ReplayFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        game = new CGame();
        game->m_LevelName = "ab";
        recorder = game->m_pRecorder;
    }
    void TearDown() override { delete game; }

    // Loading must fail with `message` and leave the level as it was, and the
    // recorder empty (a file that cannot even be opened leaves the recording
    // in memory as it was).
    void expectRefused(const std::string& file, const std::string& message, bool opened = true)
    {
        fillTiny(*recorder);
        game->m_LevelName = "untouched";
        try {
            recorder->load(file.c_str());
            ADD_FAILURE() << "accepted " << file;
        } catch (const CException& e) {
            EXPECT_EQ(std::string(e.getMessage()), message);
        }
        EXPECT_EQ(recorder->m_Snapshots.empty(), opened);
        EXPECT_EQ(recorder->m_HeroTrack.empty(), opened);
        EXPECT_EQ(recorder->m_Events.empty(), opened);
        recorder->reset();
        EXPECT_EQ(recorder->m_iMode, RECORDER_IDLE);
        EXPECT_EQ(game->m_LevelName, "untouched") << "no level may be loaded from a refused file";
    }

    CTempDir dir;
    CGame* game = nullptr;
    CRecorder* recorder = nullptr;
};

TEST_F(ReplayFileTest, SaveWritesTheLayoutByteByByte)
{
    fillTiny(*recorder);
    recorder->save("replay.vorbix");
    EXPECT_EQ(dir.read("replay.vorbix"), hex(TINY_LAYOUT));
}

TEST_F(ReplayFileTest, SaveReplacesTheFileAndLeavesNoTemporary)
{
    dir.write("replay.vorbix", std::string(5000, 'x'));
    fillTiny(*recorder);
    recorder->save("replay.vorbix");
    EXPECT_EQ(dir.read("replay.vorbix"), hex(TINY_LAYOUT)) << "nothing of the old, longer file remains";
    // Only the replay: no temporary beside it (the network log is the
    // transport's, not the recorder's).
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename() != "net.log")
            files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"replay.vorbix"});
}

TEST_F(ReplayFileTest, SaveReportsAFileItCannotWrite)
{
    fillTiny(*recorder);
    testing::internal::CaptureStderr();
    recorder->save("no-such-folder/replay.vorbix");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Recorder: cannot write no-such-folder/replay.vorbix"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists("no-such-folder"));
}

TEST_F(ReplayFileTest, DecodeGivesBackWhatWasEncodedNarrowedToFloat)
{
    CReplaySnapshots snapshots;
    CReplayHeroTrack track;
    CReplayEvents events;
    for (int i = 0; i < 5; ++i) {
        CReplaySnapshot s;
        s.time = 51 * i + 3;
        for (int m = 0; m < i % 3; ++m)
            s.monsters.push_back(entity(CVertex(0.1 * m, -1.3 + i, 0.2), CVertex(1e-3 * i, 0.7, 0), true,
                                        CQuaternion(0.9, 0.1 * i, -0.3, 0.2)));
        for (int b = 0; b < i; ++b)
            s.balls.push_back(entity(CVertex(2.2 - b, 0.33, 0.1), CVertex(-0.01, 0.02 * b, 0), b % 2 == 0));
        s.triggers.assign(16, 0);
        s.triggers[i] = 1;
        snapshots.push_back(s);
        CReplayHero h;
        h.time = 31 * i;
        h.entity = entity(CVertex(0.123456789, -2.5, 0.15), CVertex(0.3, 0.1 * i, 0), i != 2,
                          CQuaternion(0.5, 0.5, -0.5, 0.5));
        h.saved = i == 1;
        h.danger = i >= 3;
        track.push_back(h);
        events.push_back(CReplayEvent{40 * i, i % 3, i == 0 ? 7 : 0});
    }
    CReplayData back;
    decodeReplay(encodeReplay("level3", snapshots, track, events), "mem", back);
    EXPECT_EQ(back.levelName, "level3");

    auto same = [](const CReplayEntity& a, const CReplayEntity& b) {
        const auto f = [](double v) { return static_cast<double>(static_cast<float>(v)); };
        return f(a.pos.x) == b.pos.x && f(a.pos.y) == b.pos.y && f(a.pos.z) == b.pos.z &&
               f(a.speed.x) == b.speed.x && f(a.speed.y) == b.speed.y && f(a.speed.z) == b.speed.z &&
               f(a.orientation.w) == b.orientation.w && f(a.orientation.x) == b.orientation.x &&
               f(a.orientation.y) == b.orientation.y && f(a.orientation.z) == b.orientation.z &&
               a.visible == b.visible;
    };
    ASSERT_EQ(back.snapshots.size(), snapshots.size());
    auto s = back.snapshots.begin();
    for (const CReplaySnapshot& want : snapshots) {
        EXPECT_EQ(s->time, want.time);
        ASSERT_EQ(s->monsters.size(), want.monsters.size());
        ASSERT_EQ(s->balls.size(), want.balls.size());
        for (size_t i = 0; i < want.monsters.size(); ++i)
            EXPECT_TRUE(same(want.monsters[i], s->monsters[i])) << "snapshot " << want.time << " monster " << i;
        for (size_t i = 0; i < want.balls.size(); ++i)
            EXPECT_TRUE(same(want.balls[i], s->balls[i])) << "snapshot " << want.time << " ball " << i;
        EXPECT_EQ(s->triggers, want.triggers);
        ++s;
    }
    ASSERT_EQ(back.heroTrack.size(), track.size());
    auto h = back.heroTrack.begin();
    for (const CReplayHero& want : track) {
        EXPECT_EQ(h->time, want.time);
        EXPECT_TRUE(same(want.entity, h->entity));
        EXPECT_EQ(h->saved, want.saved);
        EXPECT_EQ(h->danger, want.danger);
        ++h;
    }
    ASSERT_EQ(back.events.size(), events.size());
    auto e = back.events.begin();
    for (const CReplayEvent& want : events) {
        EXPECT_EQ(e->time, want.time);
        EXPECT_EQ(e->type, want.type);
        EXPECT_EQ(e->argument, want.argument);
        ++e;
    }
}

TEST_F(ReplayFileTest, OnlyTheCharacterOneIsTrue)
{
    std::string bytes = hex(TINY_LAYOUT);
    // The ball's visible flag (after name, S, time, B and ten floats) and the
    // first trigger byte become characters other than '0' and '1'.
    const size_t visibleAt = 3 + 4 + 4 + 4 + 40;
    bytes[visibleAt] = 'Y';
    bytes[visibleAt + 1 + 4 + 4] = 1;
    CReplayData back;
    decodeReplay(bytes, "mem", back);
    EXPECT_FALSE(back.snapshots.front().balls[0].visible);
    EXPECT_EQ(back.snapshots.front().triggers[0], 0);
    EXPECT_EQ(back.snapshots.front().triggers[3], 1);
}

TEST_F(ReplayFileTest, MissingFileCannotBeOpened)
{
    expectRefused("no-such.vorbix", "Recorder: cannot open file no-such.vorbix !", false);
    fs::create_directory("folder.vorbix");
    expectRefused("folder.vorbix", "Recorder: cannot open file folder.vorbix ! (not a regular file)", false);
    // A FIFO would block the reader until a writer comes.
    ASSERT_EQ(mkfifo("pipe.vorbix", 0600), 0);
    expectRefused("pipe.vorbix", "Recorder: cannot open file pipe.vorbix ! (not a regular file)", false);
}

// Every cut of a good file, at every byte, is refused as corrupt: the reader
// never reads past the end and never keeps part of a recording.
TEST_F(ReplayFileTest, EveryTruncationIsRefused)
{
    const std::string bytes = hex(TINY_LAYOUT);
    for (size_t n = 0; n < bytes.size(); ++n) {
        SCOPED_TRACE("cut at " + std::to_string(n));
        dir.write("cut.vorbix", bytes.substr(0, n));
        expectRefused("cut.vorbix", "Recorder: corrupt replay file cut.vorbix !");
    }
}

TEST_F(ReplayFileTest, LyingCountsAreRefusedBeforeAnythingIsAllocated)
{
    // The counts of the tiny file (S, B, M, T, H, E): where they are and the
    // fewest bytes one block of theirs takes.
    const struct {
        size_t at;
        int32_t blockBytes;
    } counts[] = {{3, 16}, {11, 41}, {56, 41}, {60, 1}, {80, 47}, {131, 12}};
    const std::string good = hex(TINY_LAYOUT);
    ASSERT_EQ(good.size(), 147u);
    for (const auto& c : counts) {
        const size_t at = c.at;
        // One block more than the rest of the file could hold.
        const int32_t oneTooMany = static_cast<int32_t>((good.size() - at - 4) / c.blockBytes + 1);
        for (int32_t value : {-1, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(),
                              0x10000000, oneTooMany}) {
            SCOPED_TRACE("count at " + std::to_string(at) + " = " + std::to_string(value));
            std::string bytes = good;
            const uint32_t u = static_cast<uint32_t>(value);
            for (int i = 0; i < 4; ++i)
                bytes[at + i] = static_cast<char>((u >> (8 * i)) & 0xff);
            dir.write("count.vorbix", bytes);
            expectRefused("count.vorbix", "Recorder: corrupt replay file count.vorbix !");
        }
    }
}

TEST_F(ReplayFileTest, NonFiniteNumbersAreRefused)
{
    for (const char* pattern : {"00 00 C0 7F", "00 00 80 7F", "00 00 80 FF"}) {
        std::string bytes = hex(TINY_LAYOUT);
        bytes.replace(15, 4, hex(pattern));  // the ball's x
        dir.write("nan.vorbix", bytes);
        expectRefused("nan.vorbix", "Recorder: corrupt replay file nan.vorbix !");
    }
}

TEST_F(ReplayFileTest, UnsafeLevelNamesAreRefusedBeforeLoading)
{
    const std::string records = hex(TINY_LAYOUT).substr(3);  // all after "ab\0"
    const std::string longName(255, 'n');
    const struct {
        std::string name;
        const char* why;
    } cases[] = {
        {std::string("\0", 1), "empty"},
        {std::string("../save\0", 8), "parent folder"},
        {std::string("..\0", 3), "dot dot"},
        {std::string(".\0", 2), "dot"},
        {std::string("/etc/passwd\0", 12), "absolute"},
        {std::string("sub//level0\0", 12), "empty folder name"},
        {std::string("sub/../../x\0", 12), "climbing out of a sub-folder"},
        {std::string("..\\level0\0", 10), "backslash"},
        {std::string("c:level0\0", 9), "drive"},
        {longName, "no zero within 255 bytes"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        dir.write("name.vorbix", c.name + records);
        expectRefused("name.vorbix", "Recorder: invalid level name in replay file name.vorbix !");
    }
    // 254 characters and the zero are the longest name a file can hold.
    CReplayData back;
    decodeReplay(std::string(254, 'n') + std::string(1, '\0') + records, "mem", back);
    EXPECT_EQ(back.levelName.size(), 254u);
}

TEST_F(ReplayFileTest, HugeFilesAreRefusedUnread)
{
    {
        std::FILE* f = std::fopen("huge.vorbix", "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    fs::resize_file("huge.vorbix", std::uintmax_t(REPLAY_FILE_MAX) + 1);  // sparse
    fillTiny(*recorder);
    try {
        recorder->load("huge.vorbix");
        ADD_FAILURE() << "accepted";
    } catch (const CException& e) {
        EXPECT_EQ(std::string(e.getMessage()).rfind("Recorder: corrupt replay file huge.vorbix !", 0), 0u)
            << e.getMessage();
    }
}

}  // namespace
