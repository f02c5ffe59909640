#pragma once
// One element of a plan's text (a section's line, a tick) gathered in a fixed buffer and appended
// at once: the writers' loops put a dozen short pieces each, and one append costs far less than a
// dozen. The buffer's room is more than any one element takes: fixed text and at most a dozen
// numbers of at most 32 characters each.
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace traxplot {

class PlanLine {
public:
    static constexpr std::size_t Room = 512;

    void Put(std::string_view text) {
        std::memcpy(m_at, text.data(), text.size());
        m_at += text.size();
    }
    void Put(char ch) { *m_at++ = ch; }
    // For writing digits in place: where the next character goes, and then where the text ends.
    char* At() { return m_at; }
    void MoveTo(char* end) { m_at = end; }
    void AppendTo(std::string& out) const { out.append(m_text, static_cast<std::size_t>(m_at - m_text)); }

private:
    char m_text[Room];
    char* m_at = m_text;
};

}  // namespace traxplot
