#pragma once
// The plotting record and the command context it is worked with. The track end is not stored:
// it lies at CurveRadius from CenterPoint along Heading. CenterPoint's x is a screen x (already
// times ScreenMode), its y is upward (200 minus screen y). Every number is a float.
#include <string>

namespace traxplot {

struct Point {
    float x = 0;
    float y = 0;
};

struct PieceCounters {
    float FS = 0;  // full straights
    float HS = 0;  // half straights
    float FC = 0;  // full curves
    float HC = 0;  // half curves
};

// The parts of the plotting record, each given only to the procedures that read or write it.
// The gauge and its scale, set by the setup.
struct GaugeScale {
    float ScreenMode = 0;
    float DrawColor = 0;
    float PlotScale = 0;
    float StraightLength = 0;
    float SectionAngle = 0;
    float CurveRadius = 0;
    std::string GaugeName;
};

struct PlotConstants {
    float Pi = 0;
    float DegToRad = 0;
    float TwoPi = 0;
};

// Where the track end is, and the two remembered points.
struct TrackPosition {
    Point CenterPoint;
    float Heading = 0;
    std::string Direction;
    Point PlacementOrigin;
    Point RememberedCenter;
};

// The working values of the section routines: the radius point, the line, the arc.
struct SectionWork {
    float HeadingRad = 0;
    float DirectionSign = 0;
    float RadialDistance = 0;
    float TravelDistance = 0;
    Point TrackPoint;
    Point StartPoint;
    float SectionColor = 0;
    float NewHeading = 0;
    float ArcStart = 0;
    float ArcEnd = 0;
};

// What blanks a text slot's field (nine spaces once the setup is done).
struct PromptField {
    std::string BlankField;
};

// The whole record, its fields reached by their own names.
struct PlotState : GaugeScale, PlotConstants, TrackPosition, SectionWork, PromptField {
    PieceCounters Counters;
};

enum class CommandSourceKind { Keyboard, Demo };

// What the command loop hands to the handlers: where items come from and the command read at "TK".
struct CommandContext {
    CommandSourceKind CommandSource = CommandSourceKind::Keyboard;
    float CommandCode = 0;
    float CommandNumber = 0;
    float LayMode = 0;
};

}  // namespace traxplot
