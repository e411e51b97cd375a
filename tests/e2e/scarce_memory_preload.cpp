// Preloaded into the game by the hostile-file tests: any single allocation
// through operator new above VORBIX_TEST_NEW_LIMIT bytes fails with
// std::bad_alloc, as it would in a process that has run into its memory
// limit. Smaller ones, and the whole program without the variable, are served
// by malloc as usual.

#include <cstdlib>
#include <new>

namespace {

size_t limit()
{
    static const size_t s_iLimit = [] {
        const char* text = std::getenv("VORBIX_TEST_NEW_LIMIT");
        return text ? static_cast<size_t>(std::strtoull(text, nullptr, 10)) : 0;
    }();
    return s_iLimit;
}

void* allocate(size_t size)
{
    const size_t cap = limit();
    if (cap != 0 && size > cap)
        throw std::bad_alloc();
    void* p = std::malloc(size ? size : 1);
    if (!p)
        throw std::bad_alloc();
    return p;
}

}  // namespace

void* operator new(size_t size) { return allocate(size); }
void* operator new[](size_t size) { return allocate(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    try {
        return allocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
void operator delete[](void* p, size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
