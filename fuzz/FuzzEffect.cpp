// The effect file parser over arbitrary bytes: effects are content a mod can replace.
#include "fuzz/KFuzzTarget.h"

#include "render/effects/KEffectFile.h"

KILN_FUZZ_TARGET(Effect)
{
    KEffectDesc effect;
    std::string error;
    KParseEffect(reinterpret_cast<const char*>(data), size, effect, error);
    return 0;
}
