// The program's own resources: its cursors (10000-10015 and the busy
// cursor's frames 128-139), icons 1 and 4, bitmaps (the colour palette's
// shading pictures 128-130 and prepared charts 8131 and 8132) and sounds
// ("snd" 128 the click, 129 the bump). They are made from the sources in
// resources/ at build time and compiled into the program; start-up registers
// them once with the platform's resource table, where LoadCursor, LoadIcon,
// LoadBitmap and FindResource find them.
#pragma once

// Registers every resource (once; later calls do nothing). false when the
// table refused one.
bool RegisterProgramResources();
