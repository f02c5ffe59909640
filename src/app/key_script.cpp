// The key script parser: the text is checked to be UTF-8, then read token by token into the
// packed items (a CR LF pair or a lone CR folded into one line break). The first fault stops the
// parse, named by its line and column; nothing of a malformed script is typed.
#include "app/key_script.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>

#include "app/key_names.hpp"
#include "app/utf8.hpp"

namespace traxplot {

namespace {

struct ScriptChar {
    char32_t code = 0;
    std::size_t line = 0;
    std::size_t column = 0;
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string ScriptName(const std::string& path) { return path == "-" ? "standard input" : path; }

constexpr char32_t LineBreak = U'\n';
constexpr std::size_t MaxShownTokenLength = 40;

// Reads the script's characters one at a time with their line and column, a CR LF pair or a
// lone CR folded into one line break; the text must be valid UTF-8 (checked beforehand). It
// places a fault: the parse itself goes by bytes.
class ScriptReader {
public:
    explicit ScriptReader(std::string_view text) : m_text(text) {
        // A byte-order mark some editors put first is not a key.
        if (m_text.starts_with("\xEF\xBB\xBF")) m_pos = 3;
    }

    bool AtEnd() const { return m_pos >= m_text.size(); }
    ScriptChar Next() {
        ScriptChar here{0, m_line, m_column};
        m_pos += DecodeUtf8(m_text, m_pos, here.code);
        if (here.code == U'\r') {
            if (m_pos < m_text.size() && m_text[m_pos] == '\n') ++m_pos;
            here.code = LineBreak;
        }
        if (here.code == LineBreak) {
            ++m_line;
            m_column = 1;
        } else {
            ++m_column;
        }
        return here;
    }

    std::size_t Offset() const { return m_pos; }
    ScriptChar Place() const { return {0, m_line, m_column}; }

private:
    std::string_view m_text;
    std::size_t m_pos = 0;
    std::size_t m_line = 1;
    std::size_t m_column = 1;
};

// The first byte that is no well-formed UTF-8, as a fault at its place.
std::optional<ScriptError> CheckUtf8(std::string_view text) {
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    std::size_t line = 1;
    std::size_t column = 1;
    while (pos < text.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, pos, code);
        if (length == 0) {
            static constexpr std::array<char, 17> Hex{"0123456789ABCDEF"};
            const auto bad = static_cast<unsigned char>(text[pos]);
            std::string problem = "invalid UTF-8 (byte 0x";
            problem += Hex[bad >> 4];
            problem += Hex[bad & 0x0Fu];
            problem += ")";
            return ScriptError{line, column, std::move(problem)};
        }
        pos += length;
        if (code == U'\r' && pos < text.size() && text[pos] == '\n') ++pos;
        if (code == U'\r' || code == LineBreak) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return std::nullopt;
}

bool IsControl(char32_t code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

std::string ControlProblem(char32_t code) {
    static constexpr std::array<char, 17> Hex{"0123456789ABCDEF"};
    std::string problem = "control character U+00";
    problem += Hex[(code >> 4) & 0x0Fu];
    problem += Hex[code & 0x0Fu];
    problem += " (write named keys in braces, such as {Esc})";
    return problem;
}

// Whether the text is well-formed UTF-8, eight ASCII bytes at a time where it can; CheckUtf8
// names the place of a fault.
bool IsAllUtf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (text.size() - pos >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, text.data() + pos, sizeof word);
            if ((word & 0x8080808080808080u) == 0) {
                pos += 8;
                continue;
            }
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, pos, code);
        if (length == 0) return false;
        pos += length;
    }
    return true;
}

// The line and column of the character at byte `offset`, as the reader counts them.
ScriptChar PlaceOf(std::string_view text, std::size_t offset) {
    ScriptReader reader(text);
    ScriptChar here = reader.Place();
    while (!reader.AtEnd() && reader.Offset() < offset) {
        reader.Next();
        here = reader.Place();
    }
    return here;
}

// The token as a message shows it: braces around, control characters as "?", long ones cut.
std::string ShownToken(std::u32string_view content) {
    std::string shown = "{";
    for (std::size_t i = 0; i < content.size() && i < MaxShownTokenLength; ++i) {
        AppendUtf8(shown, IsControl(content[i]) ? U'?' : content[i]);
    }
    if (content.size() > MaxShownTokenLength) shown += "...";
    shown += "}";
    return shown;
}

// The key names are ASCII; anything else in braces is no name.
std::optional<std::string> AsciiText(std::u32string_view content) {
    std::string text;
    for (const char32_t code : content) {
        if (code >= 0x80) return std::nullopt;
        text += static_cast<char>(code);
    }
    return text;
}

// "Hold N" with exactly one space and N digits only, at most MaxHoldPolls.
std::optional<HoldTyping> ParseHold(std::string_view text) {
    constexpr std::string_view Prefix = "Hold ";
    if (!text.starts_with(Prefix) || text.size() == Prefix.size()) return std::nullopt;
    std::uint64_t polls = 0;
    for (const char digit : text.substr(Prefix.size())) {
        if (digit < '0' || digit > '9') return std::nullopt;
        polls = polls * 10 + static_cast<std::uint64_t>(digit - '0');
        if (polls > MaxHoldPolls) return std::nullopt;
    }
    return HoldTyping{static_cast<std::uint32_t>(polls)};
}

// Reads the text between a pair of braces; appends what it types or does, or returns the fault.
std::optional<std::string> ReadBraceToken(std::u32string_view content, PackedScript& items) {
    if (!content.empty() && content.front() == U'#') return std::nullopt;
    const std::optional<std::string> text = AsciiText(content);
    if (text.has_value()) {
        if (const std::optional<Keystroke> key = KeyOfName(*text)) {
            items.emplace_back(ScriptItem{*key});
            return std::nullopt;
        }
        if (*text == "Stop") {
            items.emplace_back(ScriptItem{StopRun{}});
            return std::nullopt;
        }
        if (text->starts_with("Hold")) {
            if (const std::optional<HoldTyping> hold = ParseHold(*text)) {
                items.emplace_back(ScriptItem{*hold});
                return std::nullopt;
            }
            return "bad hold " + ShownToken(content) + ": N must be a whole number from 0 to " +
                   std::to_string(MaxHoldPolls);
        }
    }
    return "unknown key " + ShownToken(content);
}

}  // namespace

std::string ScriptError::Describe() const {
    return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + problem;
}

PackedItem::PackedItem(const ScriptItem& item) {
    if (const auto* hold = std::get_if<HoldTyping>(&item)) {
        m_word = 0x80000000u | (hold->polls & 0x7FFFFFFFu);
    } else if (std::holds_alternative<StopRun>(item)) {
        m_word = StopTag << 28;
    } else {
        const Keystroke& key = std::get<Keystroke>(item);
        if (key.key == Key::Character) {
            m_word = (CharTag << 28) | (static_cast<std::uint32_t>(key.ch) & 0x1FFFFFu);
        } else if (key.key == Key::Function) {
            m_word = (FunctionTag << 28) | (static_cast<std::uint32_t>(key.function_number) & 0xFFu);
        } else {
            m_word = (NamedTag << 28) | static_cast<std::uint32_t>(key.key);
        }
    }
}

Keystroke PackedItem::Key() const {
    const std::uint32_t low = m_word & 0x0FFFFFFFu;
    switch (Tag()) {
        case NamedTag: return Keystroke::Named(static_cast<traxplot::Key>(low));
        case FunctionTag: return Keystroke::F(static_cast<int>(low));
        default: return Keystroke::Char(static_cast<char32_t>(low));
    }
}

ScriptItem PackedItem::Unpacked() const {
    if (IsHold()) return HoldTyping{HoldPolls()};
    if (IsStop()) return StopRun{};
    return Key();
}

std::variant<PackedScript, ScriptError> ParsePackedKeyScript(std::string_view text) {
    if (!IsAllUtf8(text)) {
        if (std::optional<ScriptError> error = CheckUtf8(text)) return std::move(*error);
    }
    // At most one item a byte: reserved at once, the script never grows by copying itself.
    PackedScript items;
    items.reserve(text.size());
    const auto key = [&items](Keystroke stroke) { items.emplace_back(ScriptItem{stroke}); };
    const auto fault = [text](std::size_t token, std::string problem) {
        const ScriptChar here = PlaceOf(text, token);
        return ScriptError{here.line, here.column, std::move(problem)};
    };
    // Byte by byte: every character that has a meaning here is ASCII, and the text is valid UTF-8,
    // so a byte of 0x80 or more starts a whole character. Lines and columns are counted only for
    // a fault, from its byte's offset.
    const std::size_t size = text.size();
    std::size_t pos = text.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    while (pos < size) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        const bool doubled = pos + 1 < size && text[pos + 1] == text[pos];
        if (byte >= 0x80) {
            char32_t code = 0;
            const std::size_t length = DecodeUtf8(text, pos, code);
            if (IsControl(code)) return fault(pos, ControlProblem(code));
            key(Keystroke::Char(code));
            pos += length;
        } else if (byte == '{' && doubled) {
            key(Keystroke::Char(U'{'));
            pos += 2;
        } else if (byte == '{') {
            // The closing brace, then no line break before it (memchr runs many bytes a step).
            const char* const open_at = text.data() + pos + 1;
            const auto* const brace = static_cast<const char*>(std::memchr(open_at, '}', size - pos - 1));
            const std::size_t close = brace != nullptr ? static_cast<std::size_t>(brace - text.data()) : size;
            const std::size_t span = close - pos - 1;
            if (brace == nullptr || std::memchr(open_at, '\n', span) != nullptr ||
                std::memchr(open_at, '\r', span) != nullptr) {
                return fault(pos, "unclosed { (a key name closes with } on its line; write {{ for a literal {)");
            }
            const std::string_view inside = text.substr(pos + 1, close - pos - 1);
            // A comment keeps nothing, so its characters need no decoding.
            if (!inside.starts_with('#')) {
                std::u32string content;
                for (std::size_t at = 0; at < inside.size();) {
                    char32_t code = 0;
                    at += DecodeUtf8(inside, at, code);
                    content += code;
                }
                if (std::optional<std::string> problem = ReadBraceToken(content, items)) {
                    return fault(pos, std::move(*problem));
                }
            }
            pos = close + 1;
        } else if (byte == '}' && doubled) {
            key(Keystroke::Char(U'}'));
            pos += 2;
        } else if (byte == '}') {
            return fault(pos, "lone } (write }} for a literal })");
        } else if (byte == '\n' || byte == '\r') {
            key(Keystroke::Named(Key::Enter));
            pos += byte == '\r' && pos + 1 < size && text[pos + 1] == '\n' ? 2u : 1u;
        } else if (byte == '\t') {
            key(Keystroke::Named(Key::Tab));
            ++pos;
        } else if (IsControl(byte)) {
            return fault(pos, ControlProblem(byte));
        } else {
            key(Keystroke::Char(byte));
            ++pos;
        }
    }
    return items;
}

std::variant<std::vector<ScriptItem>, ScriptError> ParseKeyScript(std::string_view text) {
    auto packed = ParsePackedKeyScript(text);
    if (auto* error = std::get_if<ScriptError>(&packed)) return std::move(*error);
    std::vector<ScriptItem> items;
    for (const PackedItem& item : std::get<PackedScript>(packed)) items.push_back(item.Unpacked());
    return items;
}

std::optional<std::string> ReadKeyScriptText(const std::string& path, std::string& message) {
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = stdin;
    if (path != "-") {
        opened.reset(std::fopen(path.c_str(), "rb"));
        if (!opened) {
            message = "cannot read key script " + path + ": " + std::strerror(errno);
            return std::nullopt;
        }
        file = opened.get();
    }
    std::string text;
    // A file's own size reserved at once, so reading never copies the text to grow it.
    struct stat status {};
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        text.reserve(std::min(static_cast<std::size_t>(status.st_size), MaxKeyScriptBytes) + 1);
    }
    // Left uninitialised: fread fills what it returns, and a short script touches one page of it.
    constexpr std::size_t BufferBytes = std::size_t{1} << 16;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    for (;;) {
        const std::size_t got = std::fread(buffer.get(), 1, BufferBytes, file);
        text.append(buffer.get(), got);
        if (text.size() > MaxKeyScriptBytes) {
            message = "key script " + ScriptName(path) + " is longer than " + std::to_string(MaxKeyScriptBytes >> 20) +
                      " MiB, the most a key script may hold";
            return std::nullopt;
        }
        if (got < BufferBytes) break;
    }
    if (std::ferror(file) != 0) {
        message = "cannot read key script " + ScriptName(path) + ": " + std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> ReadKeyScriptTextBy(const std::string& path, std::chrono::steady_clock::time_point deadline,
                                               std::string& message, bool& timed_out) {
    using Clock = std::chrono::steady_clock;
    timed_out = false;
    const auto fail = [&](const std::string& what) {
        message = what + ": " + std::strerror(errno);
        return std::nullopt;
    };
    int fd = STDIN_FILENO;
    struct Closer {
        int fd = -1;
        ~Closer() {
            if (fd >= 0) ::close(fd);
        }
    } opened;
    if (path != "-") {
        // Opened without waiting for a FIFO's writer; the waiting is poll's, bounded by the deadline.
        // Only this descriptor is made blocking again: standard input's flags are the shell's.
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return fail("cannot read key script " + path);
        opened.fd = fd;
        // A folder opens, but is no key script: refused at once, whatever the deadline, as the
        // read without one refuses it.
        struct stat kind {};
        if (::fstat(fd, &kind) != 0) return fail("cannot read key script " + path);
        if (S_ISDIR(kind.st_mode)) {
            errno = EISDIR;
            return fail("cannot read key script " + path);
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail("cannot read key script " + path);
    }
    std::string text;
    constexpr std::size_t BufferBytes = std::size_t{1} << 16;
    const std::unique_ptr<char[]> buffer(new char[BufferBytes]);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            timed_out = true;
            return std::nullopt;
        }
        pollfd wanted{fd, POLLIN, 0};
        const int ready = ::poll(&wanted, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready < 0) {
            if (errno == EINTR) continue;
            return fail("cannot read key script " + ScriptName(path));
        }
        if (ready == 0) continue;
        // Readable (or at its end): one read takes what is there without waiting.
        const ssize_t got = ::read(fd, buffer.get(), BufferBytes);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return fail("cannot read key script " + ScriptName(path));
        }
        if (got == 0) return text;
        text.append(buffer.get(), static_cast<std::size_t>(got));
        if (text.size() > MaxKeyScriptBytes) {
            message = "key script " + ScriptName(path) + " is longer than " + std::to_string(MaxKeyScriptBytes >> 20) +
                      " MiB, the most a key script may hold";
            return std::nullopt;
        }
    }
}

}  // namespace traxplot
