#pragma once
// Runs whole programs in a test: keys are typed ahead from a text ('\n' is Enter, '\b'
// Backspace), the run ends when the program ends or waits for a key that is not there.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/machine_driver.hpp"
#include "flow/machine.hpp"
#include "screen/keyboard.hpp"

namespace traxplot::test {

class TypedKeyboard : public RunHost {
public:
    explicit TypedKeyboard(std::string_view typed) { Type(typed); }

    void Type(std::string_view typed) {
        for (char ch : typed) {
            if (ch == '\n') {
                m_queue.push_back(Keystroke::Named(Key::Enter));
            } else if (ch == '\b') {
                m_queue.push_back(Keystroke::Named(Key::Backspace));
            } else {
                m_queue.push_back(Keystroke::Char(static_cast<unsigned char>(ch)));
            }
        }
    }
    void Press(Keystroke key) { m_queue.push_back(key); }

    std::optional<Keystroke> WaitKey() override {
        if (m_queue.empty()) return std::nullopt;
        Keystroke key = m_queue.front();
        m_queue.pop_front();
        return key;
    }
    std::optional<Keystroke> PollKey() override {
        ++polls;
        if (on_poll) on_poll(polls);
        std::optional<Keystroke> key;
        if (!m_queue.empty()) {
            key = m_queue.front();
            m_queue.pop_front();
        }
        // Typed just after this poll, so the next poll is the first that can find them.
        if (polls == press_at_poll) Type(keys_at_poll);
        return key;
    }
    void Beep() override { ++beeps; }
    std::uint64_t Budget() override { return budget; }
    void Worked(std::uint64_t work_units, std::uint64_t pause_passes) override {
        if (on_step) on_step(work_units, pause_passes);
    }

    std::size_t Waiting() const { return m_queue.size(); }

    int polls = 0;
    int beeps = 0;
    // Typed right after the demo's key poll has run this often (0: never).
    int press_at_poll = 0;
    std::string keys_at_poll;
    // Called at every poll, before it looks at the queue.
    std::function<void(int)> on_poll;
    // Called after every step of the machine with its work; the steps are of `budget` work units.
    std::function<void(std::uint64_t, std::uint64_t)> on_step;
    std::uint64_t budget = Machine::Unlimited;

private:
    std::deque<Keystroke> m_queue;
};

struct ProgramRun {
    explicit ProgramRun(std::string_view typed) : keyboard(typed) {}
    bool Go() {
        ended = RunMachine(program, keyboard, layout) == RunEnd::Ended;
        return ended;
    }
    const PlotState& Plot() const { return program.Plot(); }
    const CommandContext& Command() const { return program.Command(); }
    const DisplaySurface& Surface() const { return program.Surface(); }

    // The text of a row, columns `first` to `last` (1-based, inclusive).
    std::string Row(int row, int first = 1, int last = 0) const {
        const DisplaySurface& s = program.Surface();
        if (last == 0) last = s.Columns();
        std::string text;
        for (int c = first; c <= last; ++c) text += s.CharAt(row, c);
        return text;
    }

    TypedKeyboard keyboard;
    Machine program;
    // Told what the track commands lay and remove; null for none.
    LayoutObserver* layout = nullptr;
    bool ended = false;
};

// The text of a row of `surface`.
inline std::string RowOf(const DisplaySurface& surface, int row) {
    std::string text;
    for (int c = 1; c <= surface.Columns(); ++c) text += surface.CharAt(row, c);
    return text;
}

inline std::unique_ptr<ProgramRun> RunKeys(std::string_view typed) {
    auto run = std::make_unique<ProgramRun>(typed);
    run->Go();
    return run;
}

}  // namespace traxplot::test
