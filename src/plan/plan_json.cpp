// The plan as one JSON object, members in a fixed order, written as it is walked: two-space
// indents, one member a line, but a point ([x, y]) and a section on one line each; lengths
// rounded to a ten-thousandth of an inch, a number that is not finite written as null.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "plan/plan_line.hpp"
#include "plan/plan_output.hpp"
#include "plan/plan_text_chunks.hpp"

namespace traxplot {

namespace {

// Writes a length rounded to 1e-4, with no negative zero (null when it is not finite), at `at`:
// at most 32 characters. Returns the end.
char* PutLength(char* at, double value) {
    if (!std::isfinite(value)) {
        constexpr std::string_view Null = "null";
        return std::copy(Null.begin(), Null.end(), at);
    }
    const double rounded = RoundedWhole(value * 1e4) / 1e4;
    if (!(std::fabs(rounded) < 1e11)) {
        // The shortest form of a double is at most 24 characters.
        std::string exact;
        AppendJsonDouble(exact, std::isfinite(rounded) ? rounded + 0.0 : value);
        return std::copy(exact.begin(), exact.end(), at);
    }
    // Ten-thousandths below 1e11 need at most 15 digits: their shortest form is the decimal.
    std::int64_t units = RoundHalfAway(rounded * 1e4);
    if (units < 0) {
        *at++ = '-';
        units = -units;
    }
    at = std::to_chars(at, at + 16, units / 10000).ptr;
    *at++ = '.';
    const std::int64_t fraction = units % 10000;
    if (fraction == 0) {
        *at++ = '0';
        return at;
    }
    return PutDecimals(at, fraction);
}

void AppendLength(std::string& out, double value) {
    char text[32];
    out.append(text, static_cast<std::size_t>(PutLength(text, value) - text));
}

void PutLength(PlanLine& line, double value) { line.MoveTo(PutLength(line.At(), value)); }

void PutPoint(PlanLine& line, const PlanPoint& p) {
    line.Put('[');
    PutLength(line, p.x);
    line.Put(", ");
    PutLength(line, p.y);
    line.Put(']');
}

// A section on its line, as JsonOut lays out an inline object, written at once: the sections are
// nearly all of a large plan's text.
void AppendSection(std::string& out, const PlanSection& s) {
    PlanLine line;
    line.Put("{ \"Kind\": \"");
    line.Put(SectionKindName(s.kind));
    line.Put("\", \"From\": ");
    PutPoint(line, s.from);
    line.Put(", \"To\": ");
    PutPoint(line, s.to);
    if (IsCurve(s.kind)) {
        line.Put(", \"Center\": ");
        PutPoint(line, s.center);
        line.Put(", \"Radius\": ");
        PutLength(line, s.radius);
        line.Put(", \"Turn\": ");
        PutLength(line, s.turn_deg);
    }
    line.Put(" }");
    line.AppendTo(out);
}

class JsonOut {
public:
    explicit JsonOut(std::string& out) : m_out(out) {}

    void BeginObject() { Open('{', false); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('[', false); }
    void EndArray() { Close(']'); }
    // On one line, as are all the values inside: a section, a point.
    void BeginInlineObject() { Open('{', true); }
    void BeginInlineArray() { Open('[', true); }
    void Key(std::string_view key) {
        BeforeValue();
        String(key);
        m_out += ": ";
        m_after_key = true;
    }
    void Null() {
        BeforeValue();
        m_out += "null";
    }
    void Bool(bool value) {
        BeforeValue();
        m_out += value ? "true" : "false";
    }
    void Integer(std::int64_t value) {
        BeforeValue();
        char text[32];
        m_out.append(text, std::to_chars(text, text + sizeof text, value).ptr);
    }
    // Rounded to 1e-4, with no negative zero.
    void Length(double value) {
        BeforeValue();
        AppendLength(m_out, value);
    }
    // A value that `write` puts straight into the text, where the calls above would put it.
    template <typename Write>
    void Value(Write write) {
        BeforeValue();
        write(m_out);
    }
    void Exact(double value) {
        if (!std::isfinite(value)) return Null();
        BeforeValue();
        AppendJsonDouble(m_out, value);
    }
    void Text(std::string_view text) {
        BeforeValue();
        String(text);
    }
    // What Value puts before a value of the open array, laid out a value a line and empty so far:
    // before its first value, then before every other. Wrote(count) marks it as holding them.
    std::string LineLead(bool first) const {
        std::string lead = first ? "" : ",";
        lead += '\n';
        lead.append(2 * m_levels.size(), ' ');
        return lead;
    }
    void Wrote(std::size_t values) {
        if (values > 0) m_levels.back().empty = false;
    }

private:
    struct Level {
        char close;
        bool empty;
        bool inline_;
    };

    void Indent(std::size_t depth) {
        m_out += '\n';
        m_out.append(2 * depth, ' ');
    }
    void BeforeValue() {
        if (m_after_key) {
            m_after_key = false;
            return;
        }
        if (m_levels.empty()) return;
        Level& level = m_levels.back();
        if (!level.empty) m_out += level.inline_ ? ", " : ",";
        const bool first = level.empty;
        level.empty = false;
        if (!level.inline_) {
            Indent(m_levels.size());
        } else if (first && level.close == '}') {
            m_out += ' ';
        }
    }
    void Open(char open, bool inline_) {
        BeforeValue();
        m_out += open;
        const bool within_inline = !m_levels.empty() && m_levels.back().inline_;
        m_levels.push_back({open == '{' ? '}' : ']', true, inline_ || within_inline});
    }
    void Close(char close) {
        const Level level = m_levels.back();
        m_levels.pop_back();
        if (!level.empty && !level.inline_) Indent(m_levels.size());
        if (!level.empty && level.inline_ && close == '}') m_out += ' ';
        m_out += close;
    }
    void String(std::string_view text) {
        m_out += '"';
        const bool plain = std::all_of(text.begin(), text.end(), [](char ch) {
            return ch != '"' && ch != '\\' && static_cast<unsigned char>(ch) >= 0x20 &&
                   static_cast<unsigned char>(ch) < 0x80;
        });
        if (plain) {
            m_out += text;
            m_out += '"';
            return;
        }
        for (const char ch : text) {
            switch (ch) {
                case '"': m_out += "\\\""; break;
                case '\\': m_out += "\\\\"; break;
                case '\n': m_out += "\\n"; break;
                case '\t': m_out += "\\t"; break;
                case '\r': m_out += "\\r"; break;
                case '\b': m_out += "\\b"; break;
                case '\f': m_out += "\\f"; break;
                default:
                    if (static_cast<unsigned char>(ch) < 0x20) {
                        constexpr char Hex[] = "0123456789abcdef";
                        m_out += "\\u00";
                        m_out += Hex[static_cast<unsigned char>(ch) >> 4];
                        m_out += Hex[static_cast<unsigned char>(ch) & 15];
                    } else if (static_cast<unsigned char>(ch) >= 0x80) {
                        // Names come from the gauge table, plain ASCII; anything else is replaced.
                        m_out += "\\ufffd";
                    } else {
                        m_out += ch;
                    }
            }
        }
        m_out += '"';
    }

    std::string& m_out;
    std::vector<Level> m_levels;
    bool m_after_key = false;
};

void PointOut(JsonOut& json, const PlanPoint& p) {
    json.BeginInlineArray();
    json.Length(p.x);
    json.Length(p.y);
    json.EndArray();
}

void EndOut(JsonOut& json, const std::optional<PlanEnd>& end) {
    if (!end) return json.Null();
    json.BeginObject();
    json.Key("Point");
    PointOut(json, end->point);
    json.Key("Heading");
    json.Length(end->heading_deg);
    json.EndObject();
}

}  // namespace

void AppendJsonDouble(std::string& out, double value) {
    // The fewest digits that read back as the same double, then laid out as "ddd.0", "d.dd",
    // "0.000dd" or "d.ddde+XX". (printf and strtod, which every library the plan is built with has.)
    char text[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision - 1, value);
        if (std::strtod(text, nullptr) == value) break;
    }
    std::string_view written(text);
    if (written.front() == '-') {
        out += '-';
        written.remove_prefix(1);
    }
    const std::size_t e = written.find('e');
    std::string digits;
    for (const char ch : written.substr(0, e)) {
        if (ch != '.') digits += ch;
    }
    const int exponent = std::atoi(written.data() + e + 1);
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;  // the value is 0.digits times 10^n
    constexpr int MinExponent = -4;
    constexpr int MaxExponent = 15;
    if (k <= n && n <= MaxExponent) {
        out += digits;
        out.append(static_cast<std::size_t>(n - k), '0');
        out += ".0";
    } else if (0 < n && n <= MaxExponent) {
        out.append(digits, 0, static_cast<std::size_t>(n));
        out += '.';
        out.append(digits, static_cast<std::size_t>(n));
    } else if (MinExponent < n && n <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out.append(digits, 1);
        }
        const int shown = n - 1;
        out += shown < 0 ? "e-" : "e+";
        const int magnitude = shown < 0 ? -shown : shown;
        if (magnitude < 10) out += '0';
        out += std::to_string(magnitude);
    }
}

std::string PlanJson(const Plan& plan) {
    PlanText whole;
    // Some 80 bytes a straight and 180 a curve, and the members around them: enough that the text
    // is never moved to grow (reserved memory that is not written costs nothing).
    whole.text.reserve(4096 + plan.sections.size() * 240 +
                       (plan.joints.open_ends.size() + plan.joints.turnouts.size() + plan.joints.crossings.size()) *
                           120);
    WritePlanJson(plan, whole);
    return std::move(whole.text);
}

void WritePlanJson(const Plan& plan, PlanText& text) {
    // A piece and the longest element that can follow it.
    if (text.put) text.text.reserve(2 * PlanText::PieceBytes);
    std::string& out = text.text;
    JsonOut json(out);
    json.BeginObject();
    json.Key("Gauge");
    if (plan.started) {
        json.Text(plan.gauge);
    } else {
        json.Null();
    }
    json.Key("Unit");
    json.Text("in");
    json.Key("Sections");
    json.BeginArray();
    const std::string first_lead = json.LineLead(true);
    const std::string lead = json.LineLead(false);
    Workers pool;
    WriteInChunks(text, pool, plan.sections.size(), [&](std::size_t begin, std::size_t end, std::string& chunk) {
        for (std::size_t i = begin; i < end; ++i) {
            chunk += i == 0 ? first_lead : lead;
            AppendSection(chunk, plan.sections[i]);
        }
    });
    json.Wrote(plan.sections.size());
    json.EndArray();
    text.AwaitJoints();
    json.Key("Parts");
    json.BeginObject();
    for (std::size_t kind = 0; kind < SectionKinds; ++kind) {
        json.Key(SectionKindName(static_cast<SectionKind>(kind)));
        json.Integer(plan.parts[kind]);
    }
    json.Key("left turnout");
    json.Integer(plan.Turnouts(TurnoutHand::Left));
    json.Key("right turnout");
    json.Integer(plan.Turnouts(TurnoutHand::Right));
    json.Key("crossing");
    json.Integer(static_cast<std::int64_t>(plan.joints.crossings.size()));
    json.EndObject();
    json.Key("Extent");
    json.BeginObject();
    json.Key("Left");
    json.Length(plan.extent.left);
    json.Key("Top");
    json.Length(plan.extent.top);
    json.Key("Width");
    json.Length(plan.extent.width);
    json.Key("Height");
    json.Length(plan.extent.height);
    json.EndObject();
    json.Key("Start");
    EndOut(json, plan.start);
    json.Key("End");
    EndOut(json, plan.end);
    json.Key("Closure");
    if (plan.closure) {
        json.BeginObject();
        json.Key("Gap");
        json.Length(plan.closure->gap_in);
        json.Key("Angle");
        json.Length(plan.closure->angle_deg);
        json.Key("Closed");
        json.Bool(plan.closed);
        json.Key("OpenEnds");
        json.BeginArray();
        for (const PlanEnd& e : plan.joints.open_ends) {
            EndOut(json, e);
            text.Spill();
        }
        json.EndArray();
        json.EndObject();
    } else {
        json.Null();
    }
    json.Key("Turnouts");
    json.BeginArray();
    for (const PlanTurnout& t : plan.joints.turnouts) {
        json.BeginObject();
        json.Key("Point");
        PointOut(json, t.point);
        json.Key("Heading");
        json.Length(t.heading_deg);
        json.Key("Hand");
        json.Text(t.hand == TurnoutHand::Left ? "left" : "right");
        json.EndObject();
        text.Spill();
    }
    json.EndArray();
    json.Key("Crossings");
    json.BeginArray();
    for (const PlanCrossing& c : plan.joints.crossings) {
        json.BeginObject();
        json.Key("Point");
        PointOut(json, c.point);
        json.Key("Angle");
        json.Length(c.angle_deg);
        json.EndObject();
        text.Spill();
    }
    json.EndArray();
    json.Key("Truncated");
    json.Bool(plan.truncated);
    json.Key("Fit");
    if (plan.table && plan.fit) {
        json.BeginObject();
        json.Key("Table");
        json.BeginArray();
        json.Exact(plan.table->width_in);
        json.Exact(plan.table->length_in);
        json.EndArray();
        json.Key("Rotated");
        json.Bool(plan.fit->rotated);
        json.Key("Fits");
        json.Bool(plan.fit->fits);
        json.Key(plan.fit->fits ? "Spare" : "Over");
        json.Exact(plan.fit->fits ? plan.fit->spare_in : plan.fit->over_in);
        json.Key("TrackWidth");
        json.Exact(plan.track_width_in);
        json.EndObject();
    } else {
        json.Null();
    }
    json.EndObject();
    out += '\n';
    text.Flush();
}

}  // namespace traxplot
