#pragma once
// A scripted keyboard for the line editor and line input tests: keys written as text, named keys
// in braces as key scripts name them ("12{Home}{Ins}3", a line feed is Enter). Like a front-end
// whose script ran out, it stops the run when a key is waited for and none is left. RunTask steps
// one procedure of the line input with it, as the machine would.
#include <deque>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/key_names.hpp"
#include "app/machine_driver.hpp"
#include "screen/key_port.hpp"
#include "screen/keyboard.hpp"
#include "screen/task.hpp"

namespace traxplot::test {

inline std::vector<Keystroke> Keys(std::string_view script) {
    std::vector<Keystroke> keys;
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (script[i] == '\n') {
            keys.push_back(Keystroke::Named(Key::Enter));
        } else if (script[i] == '{') {
            const std::size_t close = script.find('}', i);
            if (close == std::string_view::npos) throw std::invalid_argument("bad key token");
            const std::optional<Keystroke> key = KeyOfName(script.substr(i + 1, close - i - 1));
            if (!key) throw std::invalid_argument("bad key token");
            keys.push_back(*key);
            i = close;
        } else {
            keys.push_back(Keystroke::Char(static_cast<unsigned char>(script[i])));
        }
    }
    return keys;
}

class FakeKeyboard : public RunHost {
public:
    FakeKeyboard() = default;
    explicit FakeKeyboard(std::string_view script) { Type(script); }

    void Type(std::string_view script) {
        for (const Keystroke& key : Keys(script)) m_queue.push_back(key);
    }
    void Type(const Keystroke& key) { m_queue.push_back(key); }

    std::optional<Keystroke> WaitKey() override {
        if (m_queue.empty()) return std::nullopt;
        const Keystroke key = m_queue.front();
        m_queue.pop_front();
        return key;
    }
    std::optional<Keystroke> PollKey() override { return WaitKey(); }

    std::size_t Waiting() const { return m_queue.size(); }

private:
    std::deque<Keystroke> m_queue;
};

// How a procedure run by RunTask came to its end.
struct TaskEnd {
    bool finished = false;       // it returned
    bool keys_ran_out = false;   // it waited for a key that was not there
    std::optional<Need> left;    // Ended or Restart: it ended the program or restarted it
    EndKind end = EndKind::Own;  // with Ended
};

// Steps `task` with the keys of `keyboard` through `port`, as the machine does.
template <typename T>
std::optional<T> RunTask(Task<T> task, KeyPort& port, FakeKeyboard& keyboard, TaskEnd* how = nullptr) {
    TaskEnd ended;
    port.BeginStep(~std::uint64_t{0});
    task.Start();
    while (!task.Done()) {
        const Need need = port.Needs();
        if (need == Need::Key) {
            const std::optional<Keystroke> key = keyboard.WaitKey();
            if (!key) {
                ended.keys_ran_out = true;
                break;
            }
            port.Feed(*key);
        } else if (need == Need::Poll) {
            if (const std::optional<Keystroke> key = keyboard.PollKey()) port.Feed(*key);
        } else if (need != Need::Time) {
            ended.left = need;
            ended.end = port.EndOf();
            break;
        }
        const std::coroutine_handle<> waiting = port.Waiting();
        port.BeginStep(~std::uint64_t{0});
        waiting.resume();
    }
    std::optional<T> result;
    if (task.Done()) {
        ended.finished = true;
        result = task.Result();
    }
    if (how != nullptr) *how = ended;
    return result;
}

}  // namespace traxplot::test
