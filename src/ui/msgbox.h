// The standard pop-ups: the error box for a failed external program, the
// two-line error and information boxes, the question box, and the yes/no
// reader for prompts the caller has written. Each saves the screen it
// covers and puts it and the cursor back when it ends.
#pragma once

#include <cstdint>

constexpr int kErrorColour = 0x4F;

// Reports an external program's error code ("ERROR CODE=%d"; for -1, the
// program could not be started, also the system's reason). Returns the
// code, or 0 when nothing is shown (code 1 while an LZH archive is open).
int msg_error_code(int code, const char* program);
// "ERROR MESSAGE" with two centred lines; waits for a key. Returns 0.
int msg_error(const char* line1, const char* line2);
// "INFO/WARNING MESSAGE" in the message colour, with the caller's footer
// (null: none). With seconds != 0 it stays that long and reads no key
// (returns 0); otherwise returns the key pressed.
int msg_info(const char* line1, const char* line2, const char* footer, int seconds);
// The question box: the question as title, the text, and the default's
// first character after the text. With answer keys, keys are read until
// one of them (letters upper-cased; Enter gives the default); without, the
// first key is the answer. Returns the answer, Esc as 0x1B.
int msg_ask(const char* title, const char* text, const char* keys, const char* default_answer);
// Reads Y, N or Esc for a prompt already on the screen, with the cursor at
// (row, col): 0 for Y, 1 for N, 0x1B for Esc. Every other key is ignored.
int msg_yes_no(int row, int col);

// Set while msg_yes_no waits; the mouse bar offers [Y] and [N] then.
extern uint16_t yes_no_prompt_active;

// The question box's answer-line attribute: foreground and background
// swapped, intensity and blink bits kept.
int msg_swap_attr(int attr);

// Clears the screen and reports the memory shortage, waits for a key and
// returns; the callers then end the program with rt_exit(0).
void out_of_memory_report();
