#pragma once
#include <cmath>

// sin(2 pi k / 256) for k = 0..255, read with linear interpolation: 8192 stars
// each need a few sines and cosines every frame, and the wobble is a look,
// not a measurement.
class SineTable {
public:
    static constexpr int Size = 256;

    SineTable()
    {
        for (int k = 0; k < Size; ++k)
            Values[k] = std::sin(6.2831853f * float(k) / float(Size));
    }

    float Sin(float angle) const
    {
        float index = angle * (float(Size) / 6.2831853f);
        index -= float(Size) * std::floor(index / float(Size));
        int i = int(index);
        const float t = index - float(i);
        i &= Size - 1; // an index that rounded up to Size wraps to 0
        return Values[i] + (Values[(i + 1) & (Size - 1)] - Values[i]) * t;
    }
    float Cos(float angle) const { return Sin(angle + 1.5707963f); }

private:
    float Values[Size];
};
