#pragma once
// KSettingRange: the values a number setting accepts.
//
// A number from Config.ini or the console reaches frame timing, the camera,
// the mixer and the window before anything else looks at it; one infinite
// mouse speed turns the whole scene to NaN. So every number setting carries a
// range: a value inside it is taken, one outside it is refused when typed and
// brought to the nearest accepted value when read from the file (a stored
// value is the player's, and the nearest sound one keeps its intent). A value
// that is not finite is never inside a range and has no nearest value.
//
// Some settings use 0 for "off" below their smallest working value (a fixed
// frame rate of 0 is no fixed rate); such a range accepts exactly 0 too, and
// brings values between 0 and its minimum up to the minimum, and values
// below 0 to 0.
#include <limits>
#include <string>

struct KSettingRange {
    double Min = -std::numeric_limits<double>::max();
    double Max = std::numeric_limits<double>::max();
    bool ZeroIsOff = false;

    static constexpr KSettingRange Between(double min, double max) { return {min, max, false}; }
    static constexpr KSettingRange OffOrBetween(double min, double max) { return {min, max, true}; }
    static constexpr KSettingRange AtLeast(double min) { return {min, std::numeric_limits<double>::max(), false}; }

    bool Contains(double value) const;
    // The accepted value nearest to a finite value.
    double Nearest(double value) const;
    // "-5 to 5", "0 (off) or 1 to 1000", "at least 320".
    std::string Describe() const;
};
