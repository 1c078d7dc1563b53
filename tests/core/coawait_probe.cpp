// Built (and run) at configure time by tests/core/CMakeLists.txt, outside the suites: each
// probe is a fault that cannot live inside a suite, because on the faulty compiler the code
// is rejected (QV_PROBE_BRACED_LIST) or the coroutine's frame is corrupt (QV_PROBE_CONDITION).
#include <coroutine>
#include <initializer_list>

namespace {

std::coroutine_handle<> pending;
int reached = 0;

struct Gate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept { pending = h; }
    bool await_resume() const noexcept { return true; }
};
Gate gate;

struct Eager {
    struct promise_type {
        Eager get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() {}
    };
};

Gate after(std::initializer_list<int> list)
{
    reached += int(list.size());
    return gate;
}

#if defined(QV_PROBE_BRACED_LIST)
// A braced list (what a braced JSON initialiser is made of) inside the co_await operand.
Eager probe()
{
    co_await after({1});
}
#elif defined(QV_PROBE_CONDITION)
// An await in a condition, in a body with no local variable of its own.
Eager probe()
{
    if (co_await gate)
        ++reached;
}
#else
#error "Pick a probe"
#endif

} // namespace

int main()
{
    probe();
    if (pending)
        pending.resume();
    return reached == 1 ? 0 : 1;
}
