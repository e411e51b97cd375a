#ifndef VORBIX_TESTS_PERSIST_PERSIST_TEST_TYPES_H
#define VORBIX_TESTS_PERSIST_PERSIST_TEST_TYPES_H

// Small persistent classes using every member kind, and helpers for files.
// The type objects are defined in fixture_types_test.cpp.

#include <filesystem>
#include <fstream>
#include <memory>
#include <iterator>
#include <random>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "persist/persist.h"

// An application value type with its own text form. Its operator<< gives a
// different text, so a file showing "x y" proves the overload won over the
// library's stream template.
struct CTestPoint {
    int x = 0;
    int y = 0;
};

inline std::ostream& operator<<(std::ostream& out, const CTestPoint& p) { return out << "(" << p.x << "," << p.y << ")"; }

inline void persistWriteValue(std::ostream& out, const CTestPoint& p) { out << p.x << " " << p.y; }

inline void persistReadValue(const std::string& text, CTestPoint& p)
{
    std::istringstream in(text);
    if (!(in >> p.x >> p.y)) {
        throw CPersistException("CTestPoint: bad text (%s)", text.c_str());
    }
}

// Counts the live objects of the class that holds one.
struct CAliveCount {
    CAliveCount() { ++s_iAlive; }
    CAliveCount(const CAliveCount&) { ++s_iAlive; }
    CAliveCount& operator=(const CAliveCount&) = default;
    ~CAliveCount() { --s_iAlive; }
    static inline int s_iAlive = 0;
};

class CTestNode : public IPersistObject {
public:
    PERSIST_ID(CTestNode)

    int m_iCount = 0;
    double m_dSize = 0.0;
    bool m_bFlag = false;
    std::string m_Name;
    CTestPoint m_Point;
    std::vector<int> m_Values;
    std::vector<CTestPoint> m_Points;
    std::vector<std::string> m_Words;
    CTestNode* m_pNext = nullptr;
    std::vector<CTestNode*> m_Children;
    std::string m_Custom;

    int m_iCreated = 0;
    int m_iLoaded = 0;
    CAliveCount m_Alive;

    void onPersistCreate() override { ++m_iCreated; }
    void onPersistLoaded() override { ++m_iLoaded; }
    void saveCustom(std::ostream& out) override { out << m_Custom; }
    void loadCustom(std::istream& in) override
    {
        m_Custom.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    PERSIST_MEMBERS_BEGIN
        PERSIST_MEMBER(m_iCount)
        PERSIST_MEMBER(m_dSize)
        PERSIST_MEMBER(m_bFlag)
        PERSIST_MEMBER(m_Name)
        PERSIST_MEMBER(m_Point)
        PERSIST_SEQUENCE(m_Values)
        PERSIST_SEQUENCE(m_Points)
        PERSIST_SEQUENCE(m_Words)
        PERSIST_POINTER(m_pNext)
        PERSIST_POINTER_SEQUENCE(m_Children)
    PERSIST_MEMBERS_END
};

// Another class, to be named where a CTestNode is expected.
class CTestOther : public IPersistObject {
public:
    PERSIST_ID(CTestOther)
    CTestOther() = default;
    explicit CTestOther(const CPersistLoadTag& tag) : IPersistObject(tag) {}
};

// Declares one pointer twice, so the loader finds two binders for it.
class CTestTwice : public IPersistObject {
public:
    PERSIST_ID(CTestTwice)
    CTestOther* m_pA = nullptr;
    PERSIST_MEMBERS_BEGIN
        PERSIST_POINTER(m_pA)
        PERSIST_POINTER(m_pA)
    PERSIST_MEMBERS_END
};

// Its custom writer fails half-way through a document.
class CTestThrowing : public IPersistObject {
public:
    PERSIST_ID(CTestThrowing)
    void saveCustom(std::ostream& out) override
    {
        out << "partial";
        throw CPersistException("CTestThrowing: disk gone");
    }
};

// Two classes registered under one name; the later registration wins.
class CTestDupFirst : public IPersistObject {
};
class CTestDupSecond : public IPersistObject {
};

// No PERSIST_ID at all.
class CTestNoType : public IPersistObject {
};

// A type hook that answers nothing.
class CTestNullType : public IPersistObject {
public:
    IPersistType* getType() override { return nullptr; }
};

// A type without a name.
class CTestNameless : public IPersistObject {
public:
    IPersistType* getType() override;
};

// A fresh directory for the test's files, removed afterwards.
class CPersistTestDir {
public:
    CPersistTestDir()
    {
        std::random_device random;
        for (;;) {
            m_Path = std::filesystem::temp_directory_path() / ("persist_test_" + std::to_string(random()));
            if (std::filesystem::create_directory(m_Path)) {
                break;
            }
        }
    }
    ~CPersistTestDir()
    {
        std::error_code ec;
        std::filesystem::permissions(m_Path, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(m_Path, ec);
    }
    std::string file(const std::string& name) const { return (m_Path / name).string(); }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(file(name), std::ios::binary);
        out << text;
    }
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Every entry's name, to find temporary files left behind.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(m_Path)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }

private:
    std::filesystem::path m_Path;
};

// The start of every file we write with application version "Test <1>".
inline std::string expectedHeader()
{
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
           "<!DOCTYPE persist SYSTEM \"persist.dtd\">\n"
           "<persist version=\"0.95\">\n"
           "<application>\n"
           "<version>Test ~1$</version>\n"
           "<comment>\n"
           "</comment>\n"
           "<type>CTestDup</type>\n"
           "<type>CTestNode</type>\n"
           "<type>CTestOther</type>\n"
           "<type>CTestThrowing</type>\n"
           "<type>CTestTwice</type>\n"
           "</application>\n";
}

// A document around body, with the header that the writer produces.
inline std::string document(const std::string& body) { return expectedHeader() + body + "</persist>\n"; }

// Leaves data mode the way the game does, by a load (here of no file).
inline void leaveDataMode()
{
    try {
        CPersistFactory::get()->load("/nonexistent/persist/file");
    } catch (const CPersistException&) {
    }
}

template <class F>
std::string messageOf(F f)
{
    try {
        f();
    } catch (const CPersistException& e) {
        return e.getMessage();
    }
    return "(no exception)";
}

#endif
