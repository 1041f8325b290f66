// Keyboard macros: the recorder and player that sit inside the key reader,
// and the macro files (the recorded key codes as 16-bit little-endian
// words, no header).
//
// The command keys work in every screen that reads keys in normal mode:
// Alt-6 record on/off, Alt-7 play, Alt-8 load a file and play it, Alt-9
// save, Alt-0 clear; Alt-5 while recording stores a pause point, where
// playback later waits until the user types Esc, Enter or an extended key.
// Ctrl-Q typed during playback stops it; any other typed key is thrown
// away so it cannot mix with the played keys.
#pragma once

#include <cstdint>

constexpr int kMacroKeys = 500;
constexpr int kMacroFileBytes = kMacroKeys * 2;

// Playback speed: hundredths of a second waited after each played key.
constexpr int MACRO_FAST = 0;
constexpr int MACRO_MEDIUM = 5;
constexpr int MACRO_SLOW = 10;

struct MacroState {
    int recording;
    int playing;
    int play_paused;     // playback waits for the user at a pause point
    int record_paused;   // a pause point was stored; what is typed now is not recorded
    int16_t keys[kMacroKeys];
    int count;           // keys recorded or loaded
    int position;        // next key to play
    int delay;           // MACRO_FAST, MACRO_MEDIUM or MACRO_SLOW
};

// The state, for the option dialogs and for tests.
const MacroState& mac_info();
void mac_set_delay(int hundredths);

// 1 recording, 2 playing, 0 otherwise.
int mac_state();

// Loads a macro file and starts playing it; with a null name the user is
// asked for one. Refused while recording or playing. 0 when playback
// started, 1 otherwise (refused, cancelled, a named file that cannot be
// opened, an empty file).
int mac_load(const char* name);
// Stops recording; starts playing from the first key when keys are stored.
void mac_play();
// Stops recording when on; otherwise clears the macro and starts recording.
void mac_toggle_record();
// Asks for a file name and writes the recorded keys; the macro is cleared
// afterwards. Nothing happens when no keys are left to play.
void mac_save();
// Stops recording and playback; the keys stay.
void mac_stop();
// Clears the macro: no keys, recording and playback off.
void mac_reset();

// Called by the key reader with every key typed in normal mode: runs the
// command keys (the result is then -1, the key is consumed), stores keys
// while recording, and ends pauses. Returns the key to pass on, or -1.
int mac_record_hook(int key);
// 1 when playback has a key to give. Stops at pause points, and reads and
// throws away what the user types meanwhile (Ctrl-Q stops playback).
int mac_ready();
// The next played key; playback ends after the last one. Waits the
// configured delay.
int mac_next();
