#ifndef VORBIX_PERSIST_PERSIST_MEMBERS_H
#define VORBIX_PERSIST_PERSIST_MEMBERS_H

// Member declarations. Written in the class body, they generate the class's
// persistMembers():
//   PERSIST_MEMBERS_BEGIN
//       PERSIST_MEMBER(m_iCurrentLevel)
//       PERSIST_SEQUENCE(m_LevelFiles)          // std::vector<T>
//       PERSIST_POINTER(m_pOther)               // T*, T derived from IPersistObject
//       PERSIST_POINTER_SEQUENCE(m_Others)      // std::vector<T*>
//   PERSIST_MEMBERS_END
// The name written into files is the member's identifier, so renaming a
// persistent member changes the file format.

#include <list>
#include <memory>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "persist/persist_object.h"
#include "persist/persist_texts.h"
#include "persist/persist_value.h"

namespace persist_detail {

// The writer's side of pointers: gives the target its id in the current save
// (queueing an instance to be written) and writes the element.
void writePointer(std::ostream& out, const char* member, IPersistObject* target);
void writePointerSequenceBegin(std::ostream& out, const char* member, std::size_t size);
void writePointerElement(std::ostream& out, IPersistObject* target);
void writePointerSequenceEnd(std::ostream& out);
[[noreturn]] void throwPointerMismatch(const char* member);
[[noreturn]] void rethrowForMember(const char* member, const CPersistException& e);
// A value or element that does not parse: during a whole-file load that
// skips damaged records, it is reported to the factory and true is
// returned (the caller goes on without it); otherwise it throws.
bool skipDamaged(const char* member, const std::string& text, const CPersistException& e);

// Every element text goes through the writer's escaping, whatever the
// value type's own text form puts into it (a level name with '&' in a
// statistics record, for one).
template <class T>
void writeText(std::ostream& out, const T& value)
{
    if constexpr (std::is_same_v<T, std::string>) {
        persistWriteValue(out, value);
    } else {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        persistWriteValue(text, value);
        writeEscaped(out, text.str());
    }
}

template <class T>
class CPointerBinder : public IPersistPointer {
public:
    CPointerBinder(const char* member, T*& target) : m_szMember(member), m_Target(target) {}
    void set(IPersistObject* object) override { m_Target = cast(m_szMember, object); }

    static T* cast(const char* member, IPersistObject* object)
    {
        if (!object) {
            return nullptr;
        }
        // A file may name an object of another class; never store it blindly.
        T* typed = dynamic_cast<T*>(object);
        if (!typed) {
            throwPointerMismatch(member);
        }
        return typed;
    }

private:
    const char* m_szMember;
    T*& m_Target;
};

// Binds by index: the vector may grow (and move) before a pending pointer
// is filled.
template <class T>
class CPointerElementBinder : public IPersistPointer {
public:
    CPointerElementBinder(const char* member, std::vector<T*>& target, std::size_t index)
        : m_szMember(member), m_Target(target), m_Index(index)
    {
    }
    void set(IPersistObject* object) override
    {
        if (m_Index < m_Target.size()) {
            m_Target[m_Index] = CPointerBinder<T>::cast(m_szMember, object);
        }
    }

private:
    const char* m_szMember;
    std::vector<T*>& m_Target;
    std::size_t m_Index;
};

class CMemberIO {
public:
    CMemberIO(const char* name, const CPersistTexts& values, std::ostream* out)
        : m_szName(name), m_Values(values), m_pOut(out)
    {
    }

    template <class T>
    void value(const char* member, T& target)
    {
        if (m_pOut) {
            *m_pOut << "    <member name=\"" << member << "\">";
            writeText(*m_pOut, static_cast<const T&>(target));
            *m_pOut << "</member>\n";
        } else if (matches(member) && !m_Values.empty()) {
            std::string text;
            m_Values.get(0, text);
            // Parsed aside: a damaged value leaves the member as it was.
            T parsed(target);
            try {
                persistReadValue(text, parsed);
            } catch (const CPersistException& e) {
                if (skipDamaged(member, text, e))
                    return;
                rethrowForMember(member, e);
            }
            target = std::move(parsed);
        }
    }

    template <class T>
    void sequence(const char* member, std::vector<T>& target)
    {
        if (m_pOut) {
            *m_pOut << "    <sequence name=\"" << member << "\" size=\"" << target.size() << "\">\n";
            for (const T& element : target) {
                *m_pOut << "      <element>";
                writeText(*m_pOut, element);
                *m_pOut << "</element>\n";
            }
            *m_pOut << "    </sequence>\n";
        } else if (matches(member)) {
            // Room for the elements the file holds (never for what its size
            // attribute claims, so of the order of the document already in
            // memory, a node or two per element): one allocation instead of
            // a growing vector's many.
            target.reserve(target.size() + m_Values.size());
            std::string text;
            for (std::size_t i = 0; i < m_Values.size(); ++i) {
                m_Values.get(i, text);
                // Parsed aside and then appended: a text that fails adds
                // nothing, and vector<bool> has no element to parse into.
                T element{};
                try {
                    persistReadValue(text, element);
                } catch (const CPersistException& e) {
                    if (skipDamaged(member, text, e))
                        continue;
                    rethrowForMember(member, e);
                }
                target.push_back(std::move(element));
            }
        }
    }

    template <class T>
    void pointer(const char* member, T*& target)
    {
        if (m_pOut) {
            writePointer(*m_pOut, member, target);
        } else if (matches(member)) {
            m_Binders.push_back(std::make_unique<CPointerBinder<T>>(member, target));
        }
    }

    template <class T>
    void pointerSequence(const char* member, std::vector<T*>& target)
    {
        if (m_pOut) {
            writePointerSequenceBegin(*m_pOut, member, target.size());
            for (T* element : target) {
                writePointerElement(*m_pOut, element);
            }
            writePointerSequenceEnd(*m_pOut);
        } else if (matches(member)) {
            for (std::size_t i = 0; i < m_Values.size(); ++i) {
                target.push_back(nullptr);
                m_Binders.push_back(
                    std::make_unique<CPointerElementBinder<T>>(member, target, target.size() - 1));
            }
        }
    }

    std::list<IPersistPointer*> release()
    {
        std::list<IPersistPointer*> binders;
        for (auto& binder : m_Binders) {
            binders.push_back(binder.release());
        }
        m_Binders.clear();
        return binders;
    }

    // This pass reads the named member from a file (it is present there).
    bool reads(const char* member) const { return !m_pOut && matches(member); }
    bool writes() const { return m_pOut != nullptr; }

private:
    // Asked of every declared member for every member the file holds: a
    // loop the compiler keeps here rather than a call.
    bool matches(const char* member) const
    {
        if (!m_szName) {
            return false;
        }
        const char* a = m_szName;
        while (*a && *a == *member) {
            ++a;
            ++member;
        }
        return *a == *member;
    }

    const char* m_szName;
    const CPersistTexts& m_Values;
    std::ostream* m_pOut;
    std::vector<std::unique_ptr<IPersistPointer>> m_Binders;
};

}  // namespace persist_detail

#define PERSIST_MEMBERS_BEGIN                                                                       \
    std::list<IPersistPointer*> persistMembers(const char* persistName_,                           \
                                               const CPersistTexts& persistValues_,                \
                                               std::ostream* persistOut_) override                 \
    {                                                                                               \
        persist_detail::CMemberIO persistIO_(persistName_, persistValues_, persistOut_);

#define PERSIST_MEMBER(member) persistIO_.value(#member, member);
#define PERSIST_SEQUENCE(member) persistIO_.sequence(#member, member);
#define PERSIST_POINTER(member) persistIO_.pointer(#member, member);
#define PERSIST_POINTER_SEQUENCE(member) persistIO_.pointerSequence(#member, member);

#define PERSIST_MEMBERS_END      \
        return persistIO_.release(); \
    }

#endif
