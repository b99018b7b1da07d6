// The length-unit codes of the document's unit preferences, which textures
// also store for their real sizes, and what one unit measures.
#pragma once

#include <cstdint>

// Metres per unit of a length-unit code: 1 inch, 2 foot, 3 yard, 4 mile,
// 5 millimetre, 6 centimetre, 8 kilometre, 9 to 12 further fixed factors;
// 1.0 for 0, 7 and any other code.
double UnitToMetres(int16_t code);
