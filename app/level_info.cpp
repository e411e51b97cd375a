/*
 * Adds an attempt's counters to a level's totals and turns such a record into one line of save
 * text and back, numbers first and name last.
 */
#include "app/level_info.h"

#include <ostream>
#include <sstream>

#include "persist/persist.h"

bool CLevelInfo::merge(const CLevelInfo& attempt)
{
    bool record = false;
    // Below 1 means no time yet: a total of 0 takes 900, then 850 replaces it, while 0 or a second
    // 850 changes nothing.
    if (attempt.m_iBestTime >= 1 && (m_iBestTime < 1 || attempt.m_iBestTime < m_iBestTime)) {
        m_iBestTime = attempt.m_iBestTime;
        record = true;
    }
    m_iAdrenalineUsed += attempt.m_iAdrenalineUsed;
    m_iAdrenalineGained += attempt.m_iAdrenalineGained;
    m_iDeaths += attempt.m_iDeaths;
    m_iVictories += attempt.m_iVictories;
    return record;
}

// An empty or all-blank name gives an empty key.
std::string levelInfoKey(const std::string& name)
{
    std::istringstream in(name);
    std::string word;
    in >> word;
    return word;
}

void persistWriteValue(std::ostream& out, const CLevelInfo& info)
{
    out << info.m_iAdrenalineGained << ' ' << info.m_iAdrenalineUsed << ' ' << info.m_iDeaths << ' '
        << info.m_iVictories << ' ' << info.m_iBestTime << ' ' << info.m_Name;
}

void persistReadValue(const std::string& text, CLevelInfo& info)
{
    std::istringstream in(text);
    CLevelInfo read;
    in >> read.m_iAdrenalineGained >> read.m_iAdrenalineUsed >> read.m_iDeaths >> read.m_iVictories >>
        read.m_iBestTime;
    if (!in)
        throw CPersistException("CLevelInfo: bad statistics record (%.200s)", text.c_str());
    // The name is one word; a record without one keeps an empty name.
    in >> read.m_Name;
    // The text holds no index. Assigning info last leaves it untouched when the numbers fail to
    // parse.
    read.m_iIndex = -1;
    info = read;
}
