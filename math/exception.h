#ifndef VORBIX_MATH_EXCEPTION_H
#define VORBIX_MATH_EXCEPTION_H

// The game's one error type. It lives at the bottom layer so that the vector
// code, which throws it, needs nothing above the standard library.
// Thrown by value, caught by reference; uncaught it ends the program through
// the entry's message box.

#include <cstdarg>
#include <cstdio>

class CException {
public:
    enum { MAX_MESSAGE = 512 };

    CException() { m_szMessage[0] = '\0'; }

    explicit CException(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        va_list args;
        va_start(args, format);
        std::vsnprintf(m_szMessage, sizeof(m_szMessage), format, args);
        va_end(args);
    }

    const char* getMessage() const { return m_szMessage; }

private:
    char m_szMessage[MAX_MESSAGE];
};

#endif
