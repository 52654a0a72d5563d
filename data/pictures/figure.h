// Drawing of the game's people: heroine busts in one consistent style.
#pragma once

#include "canvas.h"

namespace art {

enum class HairStyle { Long, TwinTails, Bob, Ponytail, Short };
enum class Mouth { Smile, Open, Calm, Grin };
enum class Fringe { Locks, Straight, Swept };
enum class Neckwear { None, Pendant, RibbonTie, Brooch, Scarf };

// Palette-9 colour indices for one person.
struct Look {
    HairStyle style = HairStyle::Long;
    int hair = 6, hair_light = 7, hair_dark = 13;   // hair base, highlight and shadow
    int eye = 1, eye_light = 5;                      // iris and its lower glow
    int cloth = 2, cloth_light = 7, cloth_dark = 14;
    int accent = 7;                                  // ribbon, collar trim
    Mouth mouth = Mouth::Smile;
    bool wink = false;        // right eye closed
    bool ribbon = false;      // a bow on the head
    bool bunny_ears = false;
    bool hairband = false;
    bool tilt_left = false;   // head turned slightly
    Neckwear neckwear = Neckwear::None;
    Fringe fringe = Fringe::Locks;
    int ink = 9;              // outline
};

// A bust in a 192 x 158 area with its top-left corner at ox, oy; colour 0 is left around it.
void draw_bust(Canvas& c, const Look& look, int ox, int oy);

}  // namespace art
