#ifndef VORBIX_PERSIST_PERSIST_TEXTS_H
#define VORBIX_PERSIST_PERSIST_TEXTS_H

// The texts a file holds for one member, as the reader hands them to the
// member code: one for a member, one an element for a sequence, one a pointer
// for a pointer sequence. A sequence of thousands of elements costs a few
// allocations rather than a string each: a text is either where it already
// lies (in the parsed document, which outlives the list) or in one buffer
// that all the list's other texts share.

#include <cstddef>
#include <initializer_list>
#include <string>
#include <vector>

class CPersistTexts {
public:
    CPersistTexts() = default;
    CPersistTexts(std::initializer_list<std::string> texts)
    {
        for (const std::string& text : texts) {
            add(text);
        }
    }

    std::size_t size() const { return m_Texts.size(); }
    bool empty() const { return m_Texts.empty(); }

    // Text i, copied into `out`: one buffer that the caller reuses from text
    // to text.
    const std::string& get(std::size_t i, std::string& out) const
    {
        const SText& text = m_Texts[i];
        out.assign(text.m_pChars ? text.m_pChars : m_Chars.data() + text.m_Begin, text.m_Size);
        return out;
    }

    void add(const std::string& text)
    {
        open() += text;
        close();
    }
    // The next text is appended to the buffer this returns, then ended by
    // close().
    std::string& open()
    {
        m_Open = m_Chars.size();
        return m_Chars;
    }
    void close() { m_Texts.push_back({nullptr, m_Open, m_Chars.size() - m_Open}); }
    // A text that stays where it is, unchanged, for the list's life.
    void addInPlace(const char* chars, std::size_t size) { m_Texts.push_back({chars, 0, size}); }
    void reserve(std::size_t count) { m_Texts.reserve(count); }

private:
    struct SText {
        const char* m_pChars;  // null: in m_Chars from m_Begin
        std::size_t m_Begin;
        std::size_t m_Size;
    };
    std::string m_Chars;
    std::size_t m_Open = 0;
    std::vector<SText> m_Texts;
};

#endif
