// The layer's SHELL: files dropped on windows that accept them.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

using HDROP = HANDLE;

// Sets or clears WS_EX_ACCEPTFILES.
void DragAcceptFiles(HWND window, BOOL accept);
// index 0xFFFF: the number of files. Otherwise copies file index (platform
// form, cut to size) and returns its length; with no buffer, the length.
UINT DragQueryFile(HDROP drop, UINT index, LPSTR file, UINT size);
// The drop point in the client coordinates of the window it was posted to;
// TRUE when it lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// Host files dropped at a screen point: WM_DROPFILES is posted to the window
// there, or its nearest ancestor, that accepts files. False when none does.
bool DropHostFiles(POINT screen, const std::vector<std::string>& hostPaths);
