// The element texts of the level file: walls, gates, triggers, vertices and
// hole polygons, written and read by CLevel's member declarations.

#include <climits>
#include <ostream>

#include "level/level.h"
#include "math/exception.h"
#include "persist/persist_number.h"

// The reader follows the stream extraction of the vertex and number texts
// (white space before every item is free, whatever follows the last item is
// ignored) but scans the characters itself: with string streams and strtod
// the walk over a large level cost as much as parsing its XML.

namespace {

// Keeps messages short whatever the file holds.
std::string excerpt(const std::string& text)
{
    const size_t MAX_EXCERPT = 60;
    if (text.size() <= MAX_EXCERPT)
        return text;
    return text.substr(0, MAX_EXCERPT) + "...";
}

class CElementText {
public:
    CElementText(const std::string& text, const char* what) : m_Text(text), m_p(text.c_str()), m_szWhat(what) {}

    CVertex vertex()
    {
        double c[3];
        const char separators[3] = {',', ',', ')'};
        bool ok = expect('(');
        for (int i = 0; i < 3 && ok; ++i)
            ok = number(c[i]) && expect(separators[i]);
        if (!ok)
            throw CPersistException("CVertex::>> syntax error !");
        return CVertex(c[0], c[1], c[2]);
    }

    long long integer(long long low, long long high)
    {
        skipSpace();
        const char* q = m_p;
        const bool negative = *q == '-';
        if (*q == '+' || *q == '-')
            ++q;
        const char* digits = q;
        // The magnitude as strtoll takes it: beyond a long long's range is
        // out of range, however many digits follow.
        const unsigned long long limit = negative ? 1ull << 63 : (1ull << 63) - 1;
        unsigned long long magnitude = 0;
        bool inRange = true;
        for (; *q >= '0' && *q <= '9'; ++q) {
            const unsigned digit = static_cast<unsigned>(*q - '0');
            if (magnitude > (limit - digit) / 10)
                inRange = false;
            else
                magnitude = magnitude * 10 + digit;
        }
        if (q == digits)
            fail("a number is missing");
        const long long value = negative ? static_cast<long long>(0 - magnitude) : static_cast<long long>(magnitude);
        if (!inRange || value < low || value > high)
            fail("a number is out of range");
        m_p = q;
        return value;
    }

    int integer() { return static_cast<int>(integer(INT_MIN, INT_MAX)); }

    bool atEnd()
    {
        skipSpace();
        return *m_p == '\0';
    }

    [[noreturn]] void fail(const char* why) const
    {
        throw CPersistException("CLevel: %s in %s element '%s'", why, m_szWhat, excerpt(m_Text).c_str());
    }

private:
    void skipSpace()
    {
        while (*m_p == ' ' || (*m_p >= '\t' && *m_p <= '\r'))
            ++m_p;
    }

    bool expect(char c)
    {
        skipSpace();
        if (*m_p != c)
            return false;
        ++m_p;
        return true;
    }

    bool number(double& value)
    {
        skipSpace();
        const char* end = persist_detail::scanDouble(m_p, value);
        if (!end)
            return false;
        m_p = end;
        return true;
    }

    const std::string& m_Text;
    const char* m_p;
    const char* m_szWhat;
};

}  // namespace

void persistWriteValue(std::ostream& out, const CVertex& v) { out << v; }

void persistReadValue(const std::string& text, CVertex& v)
{
    CElementText in(text, "vertex");
    v = in.vertex();
}

void persistWriteValue(std::ostream& out, const CBlock& block) { out << block.a << ' ' << block.b; }

void persistReadValue(const std::string& text, CBlock& block)
{
    CElementText in(text, "wall");
    const CVertex a = in.vertex();
    const CVertex b = in.vertex();
    block = CBlock(a, b);
}

void persistWriteValue(std::ostream& out, const CFence& fence)
{
    out << fence.a << ' ' << fence.b << ' ' << fence.trigger << ' ';
}

void persistReadValue(const std::string& text, CFence& fence)
{
    CElementText in(text, "fence");
    CFence f;
    f.a = in.vertex();
    f.b = in.vertex();
    f.trigger = in.integer();
    try {
        f.computeShape();
    } catch (const CException& e) {
        throw CPersistException("%s", e.getMessage());
    }
    fence = f;
}

void persistWriteValue(std::ostream& out, const CTrigger& t)
{
    out << t.a << ' ' << t.b << ' ' << t.type << ' ' << t.onTime << ' ' << t.offTime << ' ' << t.delay << ' ';
}

void persistReadValue(const std::string& text, CTrigger& t)
{
    CElementText in(text, "trigger");
    const CVertex a = in.vertex();
    const CVertex b = in.vertex();
    const int type = in.integer();
    const int onTime = in.integer();
    const int offTime = in.integer();
    const int delay = in.integer();
    t.a = a;
    t.b = b;
    t.type = type;
    t.onTime = onTime;
    t.offTime = offTime;
    t.delay = delay;
}

void persistWriteValue(std::ostream& out, const CPolygon& polygon)
{
    out << polygon.size() << ' ';
    for (const CVertex& v : polygon)
        out << v << ' ';
}

void persistReadValue(const std::string& text, CPolygon& polygon)
{
    CElementText in(text, "hole");
    const long long count = in.integer(LLONG_MIN, LLONG_MAX);
    const size_t before = polygon.size();
    try {
        // The count is only a claim of the file: the vertices are taken one by
        // one as the text holds them, never reserved up front.
        for (long long i = 0; i < count; ++i) {
            if (in.atEnd())
                throw CPersistException("CLevel: hole element announces %lld vertices but holds %lld", count, i);
            polygon.push_back(in.vertex());
        }
    } catch (...) {
        polygon.resize(before);
        throw;
    }
}

void CLevel::persistTriggers(persist_detail::CMemberIO& io)
{
    // The reader passes here for every member of the file: only its own
    // member's pass needs the copy.
    if (!io.writes() && !io.reads("m_Triggers"))
        return;
    // Through a vector, so that the sequence's text and its error reports are
    // the library's own: the writer writes the 16 triggers, the reader appends
    // what the file holds after them.
    std::vector<CTrigger> triggers(m_Triggers, m_Triggers + TRIGGER_COUNT);
    io.sequence("m_Triggers", triggers);
    // Only the persisted fields are taken: the others keep the values of the
    // level's own construction.
    for (size_t i = TRIGGER_COUNT; i < triggers.size() && i < 2 * TRIGGER_COUNT; ++i) {
        const CTrigger& from = triggers[i];
        CTrigger& t = m_Triggers[i - TRIGGER_COUNT];
        t.a = from.a;
        t.b = from.b;
        t.type = from.type;
        t.onTime = from.onTime;
        t.offTime = from.offTime;
        t.delay = from.delay;
    }
}
