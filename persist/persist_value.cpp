/*
 * Turns strings, bools and numbers into element text and back. Strings pass through the format's
 * own character swap and then the XML escaping; numbers are parsed from the first character that
 * is not white space and checked against the limits the caller gives. The functions keep no state
 * between calls, and a text that cannot be read as a number leaves as a CPersistException quoting
 * at most its first 64 characters.
 */
#include "persist/persist_value.h"

#include "persist/persist_number.h"

#include <cerrno>
#include <cstdlib>

void persistWriteValue(std::ostream& out, const std::string& value)
{
    // After the swap "a<b" is "a~b", so writeEscaped finds no angle brackets left in it.
    std::string mapped(value);
    for (char& c : mapped) {
        if (c == '<') {
            c = '~';
        } else if (c == '>') {
            c = '$';
        }
    }
    persist_detail::writeEscaped(out, mapped);
}

void persistReadValue(const std::string& text, std::string& value)
{
    value += text;
    // The swap covers the whole of value, including what it held before the call, so a caller
    // wanting just the text must pass an empty string.
    for (char& c : value) {
        if (c == '$') {
            c = '>';
        } else if (c == '~') {
            c = '<';
        }
    }
}

void persistWriteValue(std::ostream& out, bool value) { out << (value ? '1' : '0'); }

void persistReadValue(const std::string& text, bool& value)
{
    // "2" is refused as out of range, and "true" as no number.
    const long long v = persist_detail::readSigned(text, 0, 1);
    value = v != 0;
}

namespace persist_detail {

void writeEscaped(std::ostream& out, const std::string& text)
{
    for (const char c : text) {
        // Where char is signed, a byte such as 0xE9 is negative and would count as a control byte
        // below 0x20.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '&') {
            out << "&amp;";
        } else if (c == '<') {
            out << "&lt;";
        } else if (c == '>') {
            out << "&gt;";
        } else if (c == '\r') {
            out << "&#13;";
        } else if (u < 0x20 && c != '\t' && c != '\n') {
            // No XML 1.0 document can hold these bytes, even as references.
            out << '?';
        } else {
            out << c;
        }
    }
}

namespace {

// Start of the number: white space skipped as stream extraction does.
const char* skipSpace(const std::string& text)
{
    const char* p = text.c_str();
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') {
        ++p;
    }
    return p;
}

[[noreturn]] void throwNotANumber(const std::string& text)
{
    throw CPersistException("PERSIST: invalid number (%.64s) !", text.c_str());
}

[[noreturn]] void throwOutOfRange(const std::string& text)
{
    throw CPersistException("PERSIST: number out of range (%.64s) !", text.c_str());
}

}  // namespace

long long readSigned(const std::string& text, long long lo, long long hi)
{
    const char* start = skipSpace(text);
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(start, &end, 10);
    if (end == start) {
        throwNotANumber(text);
    }
    // For long long the bounds alone cannot catch an overflow, since strtoll clamps to LLONG_MAX;
    // errno does.
    if (errno == ERANGE || v < lo || v > hi) {
        throwOutOfRange(text);
    }
    return v;
}

unsigned long long readUnsigned(const std::string& text, unsigned long long hi)
{
    const char* start = skipSpace(text);
    // strtoull would quietly wrap "-1" round to the largest value.
    if (*start == '-') {
        throwOutOfRange(text);
    }
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(start, &end, 10);
    if (end == start) {
        throwNotANumber(text);
    }
    if (errno == ERANGE || v > hi) {
        throwOutOfRange(text);
    }
    return v;
}

double readDouble(const std::string& text)
{
    double v = 0.0;
    bool exact = false;
    // The quick scan counts only when it reports an exact result.
    if (scanNumber(skipSpace(text), v, exact) && exact) {
        return v;
    }
    // Whatever the short form does not cover, the stream decides.
    std::istringstream in(text);
    // The classic locale keeps '.' as the decimal point whatever the global locale is.
    in.imbue(std::locale::classic());
    if (!(in >> v)) {
        throwNotANumber(text);
    }
    return v;
}

}  // namespace persist_detail
