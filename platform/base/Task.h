// Timed sequences as C++20 coroutines.
//
//   Task Fade(Node& n) {
//       while (...) { step(); co_await NextFrame(); }
//       co_await WaitSeconds(0.5f);
//   }
//
// The body runs at once up to its first co_await when called. Hand the Task to
// Engine::Start with its owner; the engine resumes it between frames on the main thread,
// on the game clock, and destroys it with its owner.
#pragma once

#include <cstddef>
#include <utility>

// Coroutine support lives in <coroutine>; the web build's older library still has it under
// <experimental/coroutine>, namespace std::experimental.
#if __has_include(<coroutine>)
#include <coroutine>
namespace mv::coro {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace mv::coro
#else
#include <experimental/coroutine>
namespace mv::coro {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace mv::coro
#endif

namespace mv {

// Coroutine frames come from a small free-list pool, so starting sequences during play does
// not reach the general heap once the pool has warmed up.
//
// Not under AddressSanitizer (or with the CMake option MIRVANE_TASK_POOL off): a recycled
// block still looks alive to it, so a sequence resumed after its frame was freed would go
// unnoticed. Every frame then comes from operator new and goes back at once.
#if defined(__SANITIZE_ADDRESS__)
#define MIRVANE_TASK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIRVANE_TASK_POOL_ASAN 1
#endif
#endif
#if defined(MIRVANE_TASK_POOL_ASAN) || (defined(MIRVANE_TASK_POOL) && !MIRVANE_TASK_POOL)
inline constexpr bool kTaskFramePool = false;
#else
inline constexpr bool kTaskFramePool = true;
#endif
#undef MIRVANE_TASK_POOL_ASAN

void* TaskFrameAlloc(std::size_t size);
void TaskFrameFree(void* p, std::size_t size);

class Task {
public:
    struct promise_type {
        // Resume when the game clock reaches this time; negative: next frame.
        double resumeAt = -1.0;
        bool waiting = false;
        float waitSeconds = 0.0f;

        Task get_return_object() {
            return Task(coro::coroutine_handle<promise_type>::from_promise(*this));
        }
        coro::suspend_never initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { throw; }

        static void* operator new(std::size_t size) { return TaskFrameAlloc(size); }
        static void operator delete(void* p, std::size_t size) { TaskFrameFree(p, size); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Done() const { return !handle_ || handle_.done(); }
    Handle handle() const { return handle_; }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    void Reset() {
        if (handle_)
            handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// Suspends until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) noexcept {
        h.promise().waiting = false;
        h.promise().resumeAt = -1.0;
    }
    void await_resume() const noexcept {}
};

// Suspends until `seconds` of game time have passed (at least until the next frame).
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) noexcept {
        h.promise().waiting = true;
        h.promise().waitSeconds = seconds;
        h.promise().resumeAt = -1.0;  // the scheduler fixes the deadline from its clock
    }
    void await_resume() const noexcept {}
};

}  // namespace mv
