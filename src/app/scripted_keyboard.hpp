#pragma once
// The keyboard of a scripted run: the script is typed into the queue up to its first hold at
// once; a hold pauses typing until the program has polled N more times, or until it waits for
// a key with nothing queued. Reaching {Stop}, or waiting with nothing left, stops the run.
// The queue is the stretch of the packed script between the next key to take and the typing
// position, so typing copies nothing.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/key_script.hpp"
#include "app/machine_driver.hpp"
#include "screen/keyboard.hpp"

namespace traxplot {

class ScriptedKeyboard final : public RunHost {
public:
    explicit ScriptedKeyboard(PackedScript script);
    explicit ScriptedKeyboard(const std::vector<ScriptItem>& script);

    // Takes the first queued key; with none queued a pause ends at once. With nothing queued
    // and nothing left to type it gives nothing, and so it does on reaching {Stop}: the run stops.
    std::optional<Keystroke> WaitKey() override;
    // Takes the first queued key (or nothing) and counts one poll of the hold in force; the poll
    // that releases a hold does not see the keys it releases. A poll that reaches {Stop} stops
    // the run before its key is seen.
    std::optional<Keystroke> PollKey() override;
    bool Stopping() const override { return m_stopped; }

    // True once typing has reached {Stop}; right after construction it means that the script
    // stops before the program may run at all.
    bool Stopped() const { return m_stopped; }

    // What WaitKey does, but a session's replay goes on at the real keyboard when it gives
    // nothing (and the script has not stopped).
    std::optional<Keystroke> TakeWaiting();
    // Nothing queued, nothing left to type and no hold in force: every poll and wait from here on
    // would end the run.
    bool Finished() const;
    // The script position just past the last key taken (0 before the first).
    std::size_t TakenPosition() const { return m_last_taken_end; }

private:
    // Types from the current script position up to a hold that still needs polls, a {Stop}
    // or the end.
    void TypeOn();
    // The first queued key, taken; nothing when the queue is empty.
    std::optional<Keystroke> TakeQueued();

    PackedScript m_script;
    std::size_t m_taken = 0;  // keys before it are taken (or are no keys)
    std::size_t m_next = 0;   // typing position: items before it are typed
    std::size_t m_last_taken_end = 0;
    std::uint32_t m_polls_left = 0;  // nonzero while typing is paused
    bool m_stopped = false;
};

}  // namespace traxplot
