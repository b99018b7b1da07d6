/*
 * Looks up metres per unit in a table indexed by code; codes outside it count as metres.
 */
#include "core/length_units.h"

double UnitToMetres(int16_t code) {
    static const double metres[] = {1.0,    0.0254, 0.3048, 0.9144,      1609.344,    0.001, 0.01,
                                    1.0,    1000.0, 0.002116667, 0.000352778, 1e-10, 3.084e16};
    if (code < 0 || code >= int16_t(sizeof metres / sizeof metres[0])) return 1.0;
    return metres[code];
}
