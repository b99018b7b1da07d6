// Depth ordering of the children drawn inside a node: the depth list sorted by
// nearest depth (O_DepthList, world/depth_list.h), then repaired with the
// contacts between touching objects so that an object lying behind a
// touching neighbour, as the Observer sees it, is drawn before it.
#pragma once

#include <cstdint>

class O_DepthList;
class O_RenderContext;
struct ContactRecord;

// Moves, for every entry in turn, the nearest-listed touching neighbour that
// is visible, later in the list, overlapping on screen and behind the contact
// plane as seen from the Observer to the entry's place. Sort and fix indices
// of the nodes are rewritten.
void FixDepthOrder(O_DepthList* list, O_RenderContext* context);

// 1 when the Observer is on the owner's side of the contact plane or on it.
int16_t ObserverInFrontOfContact(const O_DepthList* list, const ContactRecord* contact,
                                 const O_RenderContext* context);
