// Fonts and text output of the layer's GDI (included by gdi.h).
#pragma once

#include "platform/types.h"
