#ifndef VORBIX_PERSIST_PERSIST_EXCEPTION_H
#define VORBIX_PERSIST_PERSIST_EXCEPTION_H

// The persistence library's one error type. Deliberately not the game's
// CException: the library stands alone, and callers that load or save files
// catch it themselves. Thrown by value, caught by reference.

#include <cstdarg>
#include <cstdio>

class CPersistException {
public:
    enum { MAX_MESSAGE = 512 };

    CPersistException() { m_szMessage[0] = '\0'; }

    explicit CPersistException(const char* format, ...) __attribute__((format(printf, 2, 3)))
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
