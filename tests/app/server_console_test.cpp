// The dedicated server's account: one line per event, each with its time,
// the names the players gave, and never a line that a name could start.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "app/game.h"
#include "app/server_console.h"
#include "net/network.h"
#include "tests/support/game_fixture.h"

namespace {

// Flushes what the console has written, then reads the file from its first byte, so each call
// returns the account of all events so far. It leaves the file at its end with the end-of-file
// state set.
std::string readAll(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    std::string text;
    char buffer[512];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        text.append(buffer, n);
    return text;
}

// "YYYY-MM-DD HH:MM:SS UTC  ": digits where the pattern has 9.
bool isStamp(const std::string& text)
{
    // The pattern is 25 characters long, the same 25 that the test cuts off before comparing the
    // event text.
    const std::string pattern = "9999-99-99 99:99:99 UTC  ";
    if (text.size() < pattern.size())
        return false;
    // Only the form is checked: a month of 99 would pass, and text after the stamp is ignored.
    for (size_t i = 0; i < pattern.size(); ++i)
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i])
            return false;
    return true;
}

}  // namespace

TEST(ServerConsoleTest, EachEventIsOneStampedLineWithTheNames)
{
    CGameFixture fixture("level0");
    CGame& game = fixture.game();
    CNetwork network;
    game.m_PlayerNames[1] = "uno";
    // The part after the line break has the form of a stamped kill line, so isStamp alone would
    // accept it; the exact comparison of the match end line shows that the break became "?".
    game.m_PlayerNames[2] = "dos\n2026-01-01 00:00:00 UTC  kill       forged";
    game.m_PlayerScores[1].kills = 8;
    game.m_PlayerScores[2].deaths = 8;
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    CServerConsole console(game, network, out);

    // All cases write to one file in this order. Killer 255 and a killer equal to the victim must
    // give the same text.
    struct {
        void (*act)(CServerConsole&);
        const char* line;
    } cases[] = {
        {[](CServerConsole& c) { c.onJoin(3); }, "join       client 3"},
        {[](CServerConsole& c) { c.onName(1); }, "name       client 1 is \"uno\" (1)"},
        {[](CServerConsole& c) { c.onKill(255, 1); }, "kill       \"uno\" (1) died without a killer"},
        {[](CServerConsole& c) { c.onKill(1, 1); }, "kill       \"uno\" (1) died without a killer"},
        {[](CServerConsole& c) { c.onLeave(3); }, "leave      client 3"},
        {[](CServerConsole& c) { c.onMatchEnd(1); },
         "match end  \"uno\" (1) wins; kills/deaths/suicides: \"uno\" (1) 8/0/0, "
         "\"dos?2026-01-01 00:00:00 UTC  kill       forged\" (2) 0/8/0"},
        {[](CServerConsole& c) { c.onMatchStart(); }, "match      a new match begins"},
    };
    std::string expected;
    for (const auto& c : cases) {
        c.act(console);
        const std::string text = readAll(out);
        std::fseek(out, 0, SEEK_END);
        // The search starts before the final line break, so it finds the one that ends the
        // previous line. The first event has none, and its line starts at 0.
        const size_t start = text.rfind('\n', text.size() - 2);
        const std::string last = text.substr(start == std::string::npos ? 0 : start + 1);
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(isStamp(last)) << last;
        EXPECT_EQ(last.substr(25), std::string(c.line) + "\n");
    }
    std::fclose(out);
}
