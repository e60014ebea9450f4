/*
 * Hands out memory blocks and takes them back, keeping freed ones on per-size lists for reuse
 * while kTaskFramePool is on. A block must be freed with the size it was allocated with, because
 * that size alone picks its list.
 */
#include <cstddef>
#include <new>

#include "platform/base/Task.h"

namespace mv {

namespace {

// Free lists by 64-byte size class up to 2 KiB. Single-threaded, like the engine.
constexpr std::size_t kClass = 64;
constexpr std::size_t kClasses = 32;

struct FreeBlock {
    FreeBlock* next;
};

FreeBlock* g_free[kClasses] = {};

std::size_t ClassOf(std::size_t size) {
    // Rounds up: 100 bytes give (100 + 63) / 64 = 2, a block of 128 bytes.
    return (size + kClass - 1) / kClass;
}

}  // namespace

void* TaskFrameAlloc(std::size_t size) {
    if constexpr (!kTaskFramePool)
        return ::operator new(size);
    std::size_t c = ClassOf(size);
    if (c >= kClasses)
        return ::operator new(size);
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(c* kClass);
}

void TaskFrameFree(void* p, std::size_t size) {
    if constexpr (!kTaskFramePool) {
        ::operator delete(p);
        return;
    }
    std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

}  // namespace mv
