#include "ui/macro.h"

#include "pc/bios/keyboard.h"
#include "pc/dos/dos_files.h"
#include "pc/host/backend.h"
#include "pc/machine.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

MacroState mac = {};
// A new machine starts without a macro.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { mac = MacroState{}; });

// BIOS word of Ctrl-Q: typed during playback, it stops the macro.
constexpr uint16_t kBiosCtrlQ = 0x1011;

void clear_macro() {
    mac.count = 0;
    mac.position = 0;
    mac.recording = 0;
    mac.playing = 0;
    mac.play_paused = 0;
    mac.record_paused = 0;
}

bool ends_pause(int key) { return key == KEY_ESC || key == KEY_ENTER || key >= 0x100; }

// The file-name dialogs: a three-row window at the top of the screen with
// the prompt on its frame. `attempt` tries the entered name and says
// whether it worked; a failure puts `failure` in the prompt's place and
// asks again. 0 when a name worked, 1 when the user gave up with Esc.
constexpr int kDialogFill = 0x70;
constexpr int kDialogText = 0x0F;
constexpr int kNameLength = 80;

template <typename Attempt>
int name_dialog(const char* prompt, const char* failure, Attempt attempt) {
    uint8_t saved[3 * 160];
    scr_get_rect(1, 0, 3, 79, saved);
    win_open(1, 2, 3, 78, kDialogFill, kDialogFill, video_state.win_style_base, nullptr,
             "PRESS ENTER TO SAVE -- OR ESC TO CANCEL SAVE");
    char name[kNameLength + 1] = "";
    const char* line = prompt;
    int result;
    for (;;) {
        scr_puts(1, 4, kDialogText, line);
        int key = edit_field(2, 3, name, kNameLength, kDialogText, 75);
        if (key == KEY_ESC) {
            result = 1;
            break;
        }
        if (key != KEY_ENTER) continue;
        if (attempt(name)) {
            result = 0;
            break;
        }
        line = failure;
    }
    scr_put_rect(1, 0, 3, 79, saved);
    return result;
}

bool load_file(const char* name) {
    uint16_t handle = 0;
    if (dos_open(name, OPEN_READ, handle) != 0) return false;
    uint8_t bytes[kMacroFileBytes];
    uint16_t done = 0;
    uint16_t err = dos_read(handle, bytes, kMacroFileBytes, done);
    (void)dos_close(handle);  // only read from: its close has nothing to report
    if (err != 0) return false;
    if (done > kMacroFileBytes) done = kMacroFileBytes;
    mac.count = done / 2;
    for (int i = 0; i < mac.count; ++i)
        mac.keys[i] = static_cast<int16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    mac.position = 0;
    mac.play_paused = 0;
    mac.playing = mac.count > 0;
    return true;
}

bool save_file(const char* name) {
    uint16_t handle = 0;
    if (dos_create(name, 0, handle) != 0) return false;
    uint8_t bytes[kMacroFileBytes];
    int n = mac.count;
    if (n > kMacroKeys) n = kMacroKeys;
    for (int i = 0; i < n; ++i) {
        uint16_t k = static_cast<uint16_t>(mac.keys[i]);
        bytes[2 * i] = static_cast<uint8_t>(k);
        bytes[2 * i + 1] = static_cast<uint8_t>(k >> 8);
    }
    uint16_t want = static_cast<uint16_t>(n * 2);
    uint16_t done = 0;
    uint16_t err = dos_write(handle, bytes, want, done);
    // The writes went to the host file as made: its close has nothing left to fail on.
    (void)dos_close(handle);
    if (err != 0 || done != want) {
        // A macro file cut short would play the wrong keys later.
        (void)dos_delete(name);  // the save is reported as failed either way
        return false;
    }
    return true;
}

}  // namespace

const MacroState& mac_info() {
    return mac;
}

void mac_set_delay(int hundredths) {
    mac.delay = hundredths;
}

int mac_state() {
    if (mac.recording) return 1;
    if (mac.playing) return 2;
    return 0;
}

int mac_load(const char* name) {
    if (mac.recording || mac.playing) return 1;
    if (name) return load_file(name) && mac.playing ? 0 : 1;
    int r = name_dialog("ENTER FULL FILENAME OF MACRO TO LOAD AND EXECUTE:",
                        "UNABLE TO OPEN FILE - PLEASE RE-ENTER            ",
                        [](const char* n) { return load_file(n); });
    return r == 0 && mac.playing ? 0 : 1;
}

void mac_play() {
    if (mac.recording) {
        mac.recording = 0;
        mac.record_paused = 0;
    }
    if (mac.count > 0) {
        mac.playing = 1;
        mac.play_paused = 0;
        mac.position = 0;
    }
}

void mac_toggle_record() {
    if (mac.recording) {
        mac.recording = 0;
        mac.record_paused = 0;
        return;
    }
    clear_macro();
    mac.recording = 1;
}

void mac_save() {
    // The name typed into the dialog is not part of the macro.
    mac.recording = 0;
    mac.record_paused = 0;
    if (mac.count == 0 || mac.position >= mac.count) return;
    int r = name_dialog("ENTER FULL FILENAME TO SAVE RECORDED MACRO AS:",
                        "UNABLE TO OPEN FILE - PLEASE RE-ENTER         ",
                        [](const char* n) { return save_file(n); });
    if (r == 0) clear_macro();
}

void mac_stop() {
    mac.recording = 0;
    mac.record_paused = 0;
    mac.playing = 0;
    mac.play_paused = 0;
}

void mac_reset() {
    clear_macro();
}

int mac_record_hook(int key) {
    if (mac.playing && mac.play_paused && ends_pause(key)) mac.play_paused = 0;
    switch (key) {
    case KEY_ALT_6: mac_toggle_record(); return KEY_NONE;
    case KEY_ALT_7: mac_play(); return KEY_NONE;
    case KEY_ALT_8: mac_load(nullptr); return KEY_NONE;
    case KEY_ALT_9: mac_save(); return KEY_NONE;
    case KEY_ALT_0: mac_reset(); return KEY_NONE;
    default: break;
    }
    if (!mac.recording) return key;
    if (mac.record_paused) {
        if (ends_pause(key)) mac.record_paused = 0;
        return key;
    }
    pc::backend().beep(20, 1);
    if (mac.count < kMacroKeys) {
        mac.keys[mac.count++] = static_cast<int16_t>(key);
        if (key == KEY_ALT_5) {
            mac.record_paused = 1;
            return KEY_NONE;
        }
    }
    return key;
}

int mac_ready() {
    if (!mac.playing || mac.recording || mac.play_paused) return 0;
    if (mac.position >= mac.count) {
        mac.playing = 0;
        return 0;
    }
    if (mac.keys[mac.position] == KEY_ALT_5) {
        mac.play_paused = 1;
        ++mac.position;
        if (mac.position >= mac.count) clear_macro();
        return 0;
    }
    uint16_t typed = 0;
    if (bios_peek_key(typed)) {
        bios_read_key();
        bios_shift_flags();
        if (typed == kBiosCtrlQ) {
            mac.playing = 0;
            mac.play_paused = 0;
            return 0;
        }
    }
    return 1;
}

int mac_next() {
    if (!mac.playing || mac.position >= mac.count) {
        mac.playing = 0;
        return KEY_NONE;
    }
    int key = mac.keys[mac.position++];
    if (mac.position >= mac.count) mac.playing = 0;
    if (mac.delay > 0) delay_cs(mac.delay);
    return key;
}
