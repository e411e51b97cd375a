#ifndef VORBIX_APP_LEVEL_INFO_H
#define VORBIX_APP_LEVEL_INFO_H

#include <iosfwd>
#include <string>

// Statistics of one level: in m_LevelInfos the totals over all attempts, in
// m_CurrentInfo the attempt under way.
struct CLevelInfo {
    int m_iIndex = -1;
    int m_iBestTime = 0;
    int m_iLastTime = 0;
    int m_iAdrenalineUsed = 0;
    int m_iAdrenalineGained = 0;
    int m_iDeaths = 0;
    int m_iVictories = 0;
    std::string m_Name;

    // total <- attempt: adds the counters; true when the attempt set a new best
    // time (an equal time is not a record).
    bool merge(const CLevelInfo& attempt);
};

// What identifies a record: the name as the save file gives it back, its
// first white-space-delimited word.
std::string levelInfoKey(const std::string& name);

// Save-file element text: gained, used, deaths, victories, best time, then the
// name as one word.
void persistWriteValue(std::ostream& out, const CLevelInfo& info);
void persistReadValue(const std::string& text, CLevelInfo& info);

#endif
