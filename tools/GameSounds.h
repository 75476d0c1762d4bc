#pragma once
// The game's sound effects and music, synthesised. Each function is a
// generator of the content tool's table. Effects are 44.1 kHz mono 16-bit WAV
// files with the 44-byte header; the music is a stereo Ogg Vorbis loop.
#include "tools/ContentRandom.h"

#include <cstdint>
#include <string>
#include <vector>

// "menu.wav": a short rising blip.
bool GenerateMenuBlip(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "lazar.wav": a falling laser zap.
bool GenerateLazarZap(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "yesomg.wav": a short cheer: a crowd's noise under a rising major arpeggio.
bool GenerateYesOmgCheer(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "boom.wav": an explosion: a falling thump under rumbling noise.
bool GenerateBoomExplosion(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "coin.wav": the two-note coin chime.
bool GenerateCoinChime(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// "wither.wav": a wavering falling tone.
bool GenerateWitherTone(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);

// "helixneb.ogg": one minute at 44.1 kHz stereo whose last sample leads into
// its first: every oscillator completes a whole number of cycles in the loop
// and every note and chord fade lies inside it or wraps around its end.
bool GenerateHelixnebMusic(ContentRandom& random, std::vector<uint8_t>& bytes, std::string& error);
// The music's samples before encoding (interleaved stereo), for tests.
std::vector<int16_t> SynthesizeHelixneb();
