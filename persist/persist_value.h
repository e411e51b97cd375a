#ifndef VORBIX_PERSIST_PERSIST_VALUE_H
#define VORBIX_PERSIST_PERSIST_VALUE_H

// Text forms of member values. Generated member code calls these two names
// unqualified, so an application type gets its own form by declaring
// non-template overloads (they win over the templates below):
//   void persistWriteValue(std::ostream&, const CMyType&);
//   void persistReadValue(const std::string& text, CMyType&);
// A text that does not parse throws CPersistException.

#include <limits>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>

#include "persist/persist_exception.h"

// '<' and '>' become '~' and '$' (the format's own string form), then the
// text is escaped as every element text is (persist_detail::writeEscaped).
void persistWriteValue(std::ostream& out, const std::string& value);
// Appends the text to value, then turns every '$' into '>' and '~' into '<'.
void persistReadValue(const std::string& text, std::string& value);

void persistWriteValue(std::ostream& out, bool value);
void persistReadValue(const std::string& text, bool& value);

namespace persist_detail {
// Writes a text so that the document stays well-formed XML whatever it
// holds: '&', '<' and '>' as entities, CR as a character reference (the
// parser would fold it into LF), and the control bytes that no XML 1.0
// document can carry, even as references, as '?'. The reader gets back
// every other byte unchanged.
void writeEscaped(std::ostream& out, const std::string& text);

// Stream extraction rules: leading white space skipped, anything after the
// number ignored; no number at all, or one out of range, throws.
long long readSigned(const std::string& text, long long lo, long long hi);
unsigned long long readUnsigned(const std::string& text, unsigned long long hi);
double readDouble(const std::string& text);
}

template <class T>
void persistWriteValue(std::ostream& out, const T& value)
{
    if constexpr (std::is_enum_v<T>) {
        persistWriteValue(out, static_cast<std::underlying_type_t<T>>(value));
    } else if constexpr (std::is_integral_v<T> && sizeof(T) == 1) {
        out << static_cast<int>(value);  // a number, not a character
    } else {
        out << value;
    }
}

template <class T>
void persistReadValue(const std::string& text, T& value)
{
    if constexpr (std::is_enum_v<T>) {
        std::underlying_type_t<T> raw{};
        persistReadValue(text, raw);
        value = static_cast<T>(raw);
    } else if constexpr (std::is_integral_v<T> && std::is_signed_v<T>) {
        value = static_cast<T>(persist_detail::readSigned(text, std::numeric_limits<T>::min(),
                                                          std::numeric_limits<T>::max()));
    } else if constexpr (std::is_integral_v<T>) {
        value = static_cast<T>(persist_detail::readUnsigned(text, std::numeric_limits<T>::max()));
    } else if constexpr (std::is_floating_point_v<T>) {
        value = static_cast<T>(persist_detail::readDouble(text));
    } else {
        std::istringstream in(text);
        in.imbue(std::locale::classic());
        T parsed{};
        if (!(in >> parsed)) {
            throw CPersistException("PERSIST: unreadable value (%.64s) !", text.c_str());
        }
        value = parsed;
    }
}

#endif
