#pragma once
// The sounds of the machines beyond the first, each in a tempo, key, set of instruments and groove
// of its own: a music loop of a minute or more in sections, the jingle as a line win starts to
// count (over the coin count, so kept in the middle of the range and short), and the fanfare under
// the big-win banner. They come back as rendered; renderAll levels and writes them.
#include "soundgen/synth.h"

namespace soundgen {

struct MachineSounds {
    const char* prefix;  // the files are <prefix>_music, <prefix>_win and <prefix>_big_win
    Buffer (*music)();
    Buffer (*win)();
    Buffer (*bigWin)();
};

MachineSounds cherryNights();
MachineSounds barRoyale();
MachineSounds luckySevens();
MachineSounds starJackpot();

}  // namespace soundgen
