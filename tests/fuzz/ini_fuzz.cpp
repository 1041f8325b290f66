// Fuzz target: the INI reader on arbitrary bytes. Each input becomes
// trux.ini in the current directory of the model, a drive held in memory
// (fuzz_input.h); start-up reads its printers and user menu, every section
// the program knows is enumerated and looked up by key, and viewers are
// looked up for a few names. Any
// crash, overread (AddressSanitizer), undefined behaviour, an entry longer
// than a key or a value, or a lookup with a result of its own is a find.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "config/startup_state.h"
#include "pc/clib/runtime.h"
#include "pc/host/backend.h"
#include "pc/bios/keyboard.h"
#include "ui/ini.h"
#include "ui/paths.h"
#include "ui/strings.h"
#include "ui/video_state.h"

#include "fuzz_input.h"

namespace {

const char kIni[] = "M:\\TRUX.INI";
int runs = 0;

void boot_machine() {
    boot_with_memory_drive();
    video_state = VideoState{};
    vid_detect();
    vid_set_layout(false);
    pc::headless()->on_starved = [] { pc::key_stuff(0x1C0D); };
    if (change_dir("M:\\") != 0) std::abort();
    rt_putenv("PATH=");
}

void check_sizes(const char* key, const char* value) {
    if (strnlen(key, kIniKeySize) >= static_cast<size_t>(kIniKeySize)) std::abort();
    if (strnlen(value, kIniValueSize) >= static_cast<size_t>(kIniValueSize)) std::abort();
}

void enumerate(const char* name) {
    for (int i = 0; i < 20000; ++i) {
        char section[kIniValueSize];
        char key[kIniKeySize] = "";
        char value[kIniValueSize];
        copy_text(section, sizeof section, name);
        int r = ini_get(section, key, value);
        if (r < INI_OK || r > INI_END_OF_FILE) std::abort();
        if (r != INI_OK) return;
        check_sizes(key, value);
    }
    std::abort();   // more entries than the input has lines
}

void lookup(const char* name, const char* k) {
    char section[kIniValueSize];
    char key[kIniKeySize];
    char value[kIniValueSize];
    copy_text(section, sizeof section, name);
    copy_text(key, sizeof key, k);
    int r = ini_get(section, key, value);
    if (r < INI_OK || r > INI_END_OF_FILE) std::abort();
    if (r == INI_OK) check_sizes(key, value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The user menu keeps its texts in the program's data segment for the
    // run; a fresh machine now and then gives it room again.
    if (runs++ % 200 == 0) boot_machine();
    put_input(kIni, data, size);
    ini_read_startup_settings();
    if (user_menu_size() < 0 || user_menu_size() > kUserMenuEntries) std::abort();
    for (int i = 0; i < user_menu_size(); ++i) {
        if (!user_menu_label(i) || !user_menu_command(i)) std::abort();
        check_sizes("", user_menu_label(i));
        check_sizes("", user_menu_command(i));
    }
    for (const auto& name : printer_names)
        if (strnlen(name, sizeof name) >= sizeof name) std::abort();
    for (const char* s : {"[Printer1]", "[User-menu]", "[External Viewers]"}) enumerate(s);
    lookup("[External Viewers]", "generic");
    lookup("[User-menu]", "program");
    for (const char* f : {"A.TXT", "README", "X.GIF", "A.HTML", "B."}) {
        char command[kIniValueSize];
        if (ini_external_viewer(f, command, sizeof command)) check_sizes("", command);
    }
    ini_close();
    return 0;
}
