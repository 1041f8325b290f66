// Framed windows: double lines across, single lines down, an optional
// "[title]" on the top row and "[footer]" on the bottom row, an optional
// shadow and an optional growing ("exploding") opening.
#pragma once

enum WinStyle {
    WIN_FRAME = 0,
    WIN_FRAME_SHADOW = 1,
    WIN_EXPLODE = 10,
    WIN_EXPLODE_SHADOW = 11,
    WIN_PLAIN = 20,          // no frame: the whole rectangle cleared
    WIN_PLAIN_SHADOW = 21,
};

// Clears the inside with `fill` and draws the frame in `frame`.
void win_frame(int top, int left, int bottom, int right, int fill, int frame);
// Any style other than those above draws as WIN_FRAME. Title and footer may
// be null; one that does not fit inside the frame is left out.
void win_open(int top, int left, int bottom, int right, int fill, int frame, int style,
              const char* title, const char* footer);
// The growing animation, ending with the full frame.
void win_explode(int top, int left, int bottom, int right, int fill, int frame);
// Attribute 0x07 below and right of the window (characters stay). 0, or 1
// when it does not fit on the screen or the window has no inside row.
int win_shadow(int top, int left, int bottom, int right);

constexpr int kShadowAttr = 0x07;
