#pragma once
// The procedures that read a key or a line are coroutines of this type, so they stay straight-line
// code: `co_await` a procedure runs it at once, and a suspension deep inside returns control to
// the machine's Step. A task owns its frame; destroying the outermost one ends every procedure it
// waits in (that is how a restart and an end work). No symmetric transfer (the web build has no
// tail calls): a task that finishes at once lets its caller go on without suspending; one that
// finishes later, resumed by the machine, resumes its caller. The stack unwinds at every
// suspension, so it stays as deep as the procedures nest.
#include <exception>
#include <optional>
#include <utility>

#include "screen/coroutine.hpp"

namespace traxplot {

template <typename T>
class Task;

namespace task_detail {

struct PromiseBase {
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    // Set while the caller's await runs the task: the caller goes on by itself once it is done.
    bool inline_start = false;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <typename Promise>
        void await_suspend(std::coroutine_handle<Promise> done) noexcept {
            // The outermost task has no caller: control goes back to whoever resumed it.
            PromiseBase& promise = done.promise();
            if (!promise.inline_start && promise.continuation) promise.continuation.resume();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { error = std::current_exception(); }
};

template <typename T>
struct Promise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() noexcept;
    template <typename U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
    T Take() {
        if (error) std::rethrow_exception(error);
        return std::move(*value);
    }
};

template <>
struct Promise<void> : PromiseBase {
    Task<void> get_return_object() noexcept;
    void return_void() noexcept {}
    void Take() const {
        if (error) std::rethrow_exception(error);
    }
};

}  // namespace task_detail

template <typename T = void>
class [[nodiscard]] Task {
public:
    using promise_type = task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle handle) noexcept : m_handle(handle) {}
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Reset();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    void Reset() noexcept {
        if (m_handle) m_handle.destroy();
        m_handle = {};
    }
    bool Valid() const noexcept { return static_cast<bool>(m_handle); }
    bool Done() const noexcept { return m_handle && m_handle.done(); }
    // For the outermost task: starts it, or goes on where it began.
    void Start() { m_handle.resume(); }
    // The result or the exception of a finished task.
    T Result() { return m_handle.promise().Take(); }

    // Awaiting a task starts it with the awaiting coroutine as its continuation.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle handle;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<> caller) noexcept {
                handle.promise().continuation = caller;
                handle.promise().inline_start = true;
                handle.resume();
                if (handle.done()) return false;
                handle.promise().inline_start = false;
                return true;
            }
            T await_resume() { return handle.promise().Take(); }
        };
        return Awaiter{m_handle};
    }

private:
    Handle m_handle;
};

namespace task_detail {
template <typename T>
Task<T> Promise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}
inline Task<void> Promise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}
}  // namespace task_detail

}  // namespace traxplot
