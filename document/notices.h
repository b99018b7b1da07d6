// Change notices: (sender, type, reason, extra). Parts offer a notice upward
// with Broadcast; the document reacts to three of them itself and delivers
// every notice, synchronously, to each of its window controllers through
// Notify. Extra is 0 in every notice the program sends. Object notices
// (NotifyWindows: object, code) tell the windows that edit an object.
//
// Delivery is synchronous and re-entrant: a receiver may answer at once (the
// walk pane renders inside (5, 1017) for a pick), and notices nest. Nothing
// is ever queued.
#pragma once

#include <cstdint>

// Types.
constexpr int16_t NOTICE_TYPE_DOCUMENT = 1;    // a document or window began
constexpr int16_t NOTICE_TYPE_BEFORE = 3;      // before a layer change
constexpr int16_t NOTICE_TYPE_AFTER = 4;       // after a change; 1027 before reading
constexpr int16_t NOTICE_TYPE_VIEW = 5;        // the Observer or a view moved
constexpr int16_t NOTICE_TYPE_CONTENT = 6;     // the world or a setting changed
constexpr int16_t NOTICE_TYPE_ACTIVATION = 7;  // frames activated, menus
constexpr int16_t NOTICE_TYPE_RECORDING = 8;
constexpr int16_t NOTICE_TYPE_PATH_MODE = 9;
constexpr int16_t NOTICE_TYPE_LIGHTS = 10;     // reason: the light row, 0, -1, -2
constexpr int16_t NOTICE_TYPE_KEY = 1011;      // reason: the zoom key's character

// Reasons.
constexpr int16_t NOTICE_EDIT_PANE = 1001;
constexpr int16_t NOTICE_OBJECTS = 1002;
constexpr int16_t NOTICE_LAYERS = 1003;
constexpr int16_t NOTICE_FRAME_COMMAND = 1004;
constexpr int16_t NOTICE_COLOUR = 1006;
constexpr int16_t NOTICE_TEXTURE = 1007;
constexpr int16_t NOTICE_GROUP = 1008;
constexpr int16_t NOTICE_TRACK_POINT = 1010;
constexpr int16_t NOTICE_VIEW_2D = 1011;
constexpr int16_t NOTICE_LAYER_LIST = 1012;
constexpr int16_t NOTICE_CREATED = 1014;
constexpr int16_t NOTICE_PATH_POINT = 1015;  // the Observer moved
constexpr int16_t NOTICE_SLICE = 1016;
constexpr int16_t NOTICE_PICK = 1017;
constexpr int16_t NOTICE_PRESSED_OBJECT = 1018;
constexpr int16_t NOTICE_ORIENTATION = 1020;
constexpr int16_t NOTICE_RELEASED = 1021;
constexpr int16_t NOTICE_DESIGN_VIEW = 1024;
constexpr int16_t NOTICE_ORIGIN_MARK = 1025;
constexpr int16_t NOTICE_VUVAZU = 1026;
constexpr int16_t NOTICE_LOADED = 1027;        // (1) read; (4) about to be read
constexpr int16_t NOTICE_NEW_DOCUMENT = 1028;  // (1) initialised, or a window opened
constexpr int16_t NOTICE_DISPLAY = 1032;
constexpr int16_t NOTICE_PASTED = 1033;
constexpr int16_t NOTICE_POINT_MARK = 1034;
constexpr int16_t NOTICE_SIZE_MARK = NOTICE_FRAME_COMMAND;  // (6, 1004): a range mark moved
constexpr int16_t NOTICE_FLAG_TOOL = 1036;

// Object-notice codes (4, the object is going, is NOTIFY_OBJECT_GOING).
constexpr int16_t OBJECT_NOTICE_CHANGED = 1001;
constexpr int16_t OBJECT_NOTICE_DRAGGED = 1012;
