#pragma once
// The system fonts the content tool letters with, from Debian packages whose
// licences allow shipping the pictures made from them (their notices travel
// in data/licences/ and the packages). The generated content depends on the
// installed font and FreeType versions; the held package hashes say when it
// changed.
inline constexpr const char* kDejaVuSansFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr const char* kDejaVuSansBoldFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// TeX Gyre Adventor (fonts-texgyre, GUST Font License): the game's font.
inline constexpr const char* kAdventorFile = "/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreadventor-regular.otf";
