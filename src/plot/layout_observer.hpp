#pragma once
// What a front-end may want to know about the layout while it is built: when a layout starts,
// each section laid or removed, and each new placement of the track end, in the plotting record's
// own terms. The core only reads its record and keeps the events, while asked to, until the host
// takes them after a step; nothing here changes the program, and the core calls no observer.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plot/plot_state.hpp"
#include "screen/key_port.hpp"

namespace traxplot {

class Geometry;
struct LayoutEvent;

enum class SectionKind { FullStraight, HalfStraight, FullCurve, HalfCurve };
enum class LayAction { Lay, Remove };

// The gauge a layout is planned in, as the plotting record holds it after scaling.
struct LayoutGauge {
    std::string name;
    float straight_length = 0;  // layout units
    float section_angle = 0;    // degrees
    float curve_radius = 0;     // layout units
    float plot_scale = 0;       // layout units per length unit of the gauge table
    float screen_mode = 0;      // horizontal factor of the record's x
};

// A track end as the record holds it: the centre of curvature in the record's mixed form (x times
// ScreenMode, y upward), the heading of the radius to the end, and the sign of the direction the
// layout goes on in (+1 counter-clockwise, -1 clockwise), with a removal's inversion taken back.
// With an observer listening it also holds the end as the program computes it: the heading's radian
// as the section routines store it and the screen point at CurveRadius along it (y downward), the
// state's TrackEnd, so that a plan follows the drawn track whatever the heading.
struct TrackEndRecord {
    Point center;
    float heading = 0;
    float direction_sign = 1;
    float heading_rad = 0;
    Point point;
};

class LayoutObserver {
public:
    virtual ~LayoutObserver() = default;
    // A new layout: after the setup, before its position prompts, and at the demo's new plan.
    virtual void LayoutStarted(const LayoutGauge& gauge) = 0;
    // The track end placed anew by the position prompts or the return to the remembered centre.
    virtual void TrackEndPlaced(const TrackEndRecord& end) = 0;
    // One section laid from `from` to `to`, or removed: retraced from `from` back to `to`.
    virtual void SectionDone(SectionKind kind, LayAction action, const TrackEndRecord& from,
                             const TrackEndRecord& to) = 0;
    // The events one step kept, in order: told one by one unless the observer takes them whole.
    // The host reuses the vector, and whatever it holds afterwards is dropped.
    virtual void TellAll(std::vector<LayoutEvent>& events);
};

// One thing told of the layout, as the machine keeps it for the host.
struct LayoutEvent {
    enum class Kind { Started, Placed, Section };
    Kind kind = Kind::Started;
    LayoutGauge gauge;  // Started
    SectionKind section = SectionKind::FullStraight;
    LayAction action = LayAction::Lay;
    TrackEndRecord from;  // Section
    TrackEndRecord to;    // Placed, Section
};

// Hands one kept event to an observer: the host's side.
void Tell(LayoutObserver& observer, const LayoutEvent& event);

// The core's side: reads the record and keeps the events while recording.
class LayoutEvents {
public:
    // Past this many kept events the step ends soon, so that the host takes them.
    static constexpr std::size_t MaxKept = 4096;

    LayoutEvents(const GaugeScale& gauge, const PlotConstants& constants, const TrackPosition& track,
                 const CommandContext& command, const Geometry& geometry, KeyPort& port)
        : m_gauge(gauge), m_constants(constants), m_track(track), m_command(command), m_geometry(geometry),
          m_port(port) {}

    void Record(bool on) { m_recording = on; }
    // Moves the kept events into `into` (emptied first).
    void Take(std::vector<LayoutEvent>& into) {
        into.clear();
        into.swap(m_events);
    }
    void Forget() { m_events.clear(); }

    void LayoutStarted();
    // The track end as it stands now (an empty record when nothing records).
    TrackEndRecord TrackEnd() const;
    void TrackEndPlaced();
    // A section from `from` to the track end as it stands now.
    void SectionDone(SectionKind kind, const TrackEndRecord& from);

private:
    // A new kept event of `kind`, made in its place (one for every section of a long run), for the
    // caller to fill.
    LayoutEvent& Keep(LayoutEvent::Kind kind);
    // What the last track point was worked out from, bit for bit.
    using Cached = std::array<std::uint32_t, 5>;  // centre x and y, heading radian, radius, mode

    const GaugeScale& m_gauge;
    const PlotConstants& m_constants;
    const TrackPosition& m_track;
    const CommandContext& m_command;
    const Geometry& m_geometry;
    KeyPort& m_port;
    std::vector<LayoutEvent> m_events;
    bool m_recording = false;
    mutable std::optional<Cached> m_cached;
    mutable Point m_cached_point;
};

}  // namespace traxplot
