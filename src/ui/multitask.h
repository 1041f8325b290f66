// Multitaskers: found once at start-up, and given the rest of our time
// slice whenever the key reader has nothing to do.
#pragma once

#include <cstdint>

// Set by mt_detect (at most one of them).
extern uint16_t mt_windows;    // Windows in enhanced mode
extern uint16_t mt_os2;        // an OS/2 DOS box
extern uint16_t mt_desqview;   // DESQview

// Looks for Windows (INT 2Fh 1600h), OS/2 (DOS major version 20 or more)
// and DESQview (DOS 2B01h with "DESQ" in CX:DX). Returns the segment to
// write the screen to: DESQview's shadow buffer for `video_segment` under
// DESQview, else `video_segment` itself.
uint16_t mt_detect(uint16_t video_segment);

// Called on every idle poll: brings the shown screen up to date and waits
// briefly for input, so an idle program neither spins nor shows a stale
// screen; under a multitasker (unless the configuration says not to
// release idle time) also gives the time slice back.
void mt_release();

// Milliseconds one idle poll waits for input at most.
constexpr int kIdleWaitMs = 50;
