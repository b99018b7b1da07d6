// The common Open and Save As dialogs of file streams (O_FileStream::
// RunDialog and SetDialog) and the hooks of the Open dialog.
#pragma once

#include <cstdint>

#include "platform/types.h"

// Control id and text of the Open dialog's extra button.
constexpr int NEW_BUTTON_ID = 587;

// Program-wide: set only when the user pressed New in the last Open dialog
// that offered it.
extern int16_t NewPressed;

// Hook of an Open dialog that offers New: adds the New button below Cancel
// and centres the dialog; a click on New ends the dialog as cancelled with
// NewPressed set.
UINT OFNHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Hook of every other Open dialog: centres it.
UINT OFPOSITIONHOOKPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
