/*
 * Runs the pull-down menu bars on row 0 and carries out the item picked. The constant tables are
 * turned once per boot, on first use, into far-addressed title and item records, with a code
 * address for each action. menu_run saves the reader's state, draws a bar and reads keys;
 * menu_drop opens one title's box and reports how it was left. The result is an item address,
 * which menu_perform turns into an action call or a key pushed for the next reader. The bar and
 * its boxes share one mouse region table and one save buffer.
 */
#include "ui/menu.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_memory.h"
#include "pc/interrupts.h"
#include "pc/machine.h"
#include "ui/cursor.h"
#include "ui/kbd.h"
#include "ui/mouse_regions.h"
#include "ui/msgbox.h"
#include "ui/not_available.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

namespace {

// ---- The bars as written here; made into records in the data segment ----------
//
// In the texts "|" stands for the 0xB3 line between key label and
// description.

constexpr int kNoAction = -1;

// An item that runs its own dialog names the help topic for it; the other
// items show their title's topic (the bar's keys) while highlighted.
struct ItemDef {
    // Shown after "|" has been replaced; menu_item_description later takes the part behind that
    // line as the description.
    const char* text;
    // The key code that menu_perform pushes when the item has no action; 0 pushes nothing.
    uint16_t key;
    // An index into statics.action_address, or kNoAction. An item with an action runs it, and its
    // key is then not pushed.
    int action;
    const char* help = nullptr;
};

struct TitleDef {
    const char* text;
    const char* help;
    const ItemDef* items;
    size_t count;
    bool user;   // the user-program drop-down, filled from the user menu
};

// The codes are those of kbd.h: 0x45 is a capital E, 0x112 is Alt-E and 0x5 is Ctrl-E. Picking
// such an item has the same effect as typing the key, provided the next reader takes keys from the
// pending stack.
const ItemDef arc_ext[] = {
    {"E   |Extract highlighted file", 0x45, kNoAction},
    {"~-E |Prompt for files to extract", 0x112, kNoAction},
    {"^-E |Extract tagged files", 0x5, kNoAction},
    {"~-X |Extract all files", 0x12D, kNoAction},
    {"~-N |Extract all/tagged NEWER", 0x131, kNoAction},
    {"^-Y |Copy tagged to another arc", 0x19, kNoAction},
    {"~-P |Enter Extract Path", 0x119, kNoAction},
    {"~-F2|Smart Extract Tagged", 0x169, kNoAction},
};
const ItemDef arc_up[] = {
    {"A  |Prompt/file(s) to add", 0x41, kNoAction},
    {"M  |               to move", 0x4D, kNoAction},
    {"U  |               to update", 0x55, kNoAction},
    {"F  |               to freshen", 0x46, kNoAction},
    {"~-A|Add file(s) from list", 0x11E, kNoAction},
    {"~-U|Update file(s) from list", 0x116, kNoAction},
    {"~-M|Move file(s) from list", 0x132, kNoAction},
    {"~-F|Freshen file(s) from list", 0x121, kNoAction},
    {"~-R|Rename highlighted file", 0x113, kNoAction},
    {"$  |Add volume label", 0x24, kNoAction},
    {"~-I|optImize UC2 archive", 0x117, kNoAction},
};
const ItemDef arc_del[] = {
    {"D  |Delete current file", 0x44, kNoAction},
    {"DEL|Delete current/tag file(s)", 0x153, kNoAction},
    {"^-D|Delete tagged file(s)", 0x4, kNoAction},
    {"~-D|Delete extracted file(s)", 0x120, kNoAction},
};
// The two file-comment items differ only in case: 0x73 is a lower-case s and 0x53 a capital S, so
// the code that reads the pushed key has to tell them apart.
const ItemDef arc_misc[] = {
    {"I      |Show COMPR file info", 0x49, kNoAction},
    {"O      |Toggle overwrite mode", 0x4F, kNoAction},
    {"T      |Test is COMPR FILE OK", 0x54, kNoAction},
    {"V      |View a file", 0x56, kNoAction},
    {"^-Q    |QuickView a file", 0x11, kNoAction},
    {"^-ENTER|Alternate File Viewer", 0x10A, kNoAction},
    {"Z      |Specify file mask", 0x5A, kNoAction},
    {"~-S    |Speed search", 0x11F, kNoAction},
    {"^-T    |Upd COMPR file time&date", 0x14, kNoAction},
    {"F8     |Edit Highlighted file", 0x142, kNoAction},
    {"F9     |Sort COMPR file", 0x143, kNoAction},
    {"~-F9   |Sort COMPR file ORDER", 0x170, kNoAction},
    {"R      |Execute highlighted file", 0x52, kNoAction},
    {"~-C    |Add cmnts to COMPR file", 0x12E, kNoAction},
    {"G      |Password for COMPR file", 0x47, kNoAction},
    {"~-V    |View archive cmnt records", 0x12F, kNoAction},
    {"S      |File comments-Highlighted", 0x73, kNoAction},
    {"S-S    |File comments-All", 0x53, kNoAction},
    {"~-Z    |Check for Viruses", 0x12C, kNoAction},
    {"P      |Set Path Options", 0x50, kNoAction},
    {"~-1    |Toggle Authenticity mode", 0x178, kNoAction},
};
// The list mixes both kinds of item: those with a key code hand the work to the screen behind the
// menu, those with key 0 run an action from here. Texts without a "|" have no key label, and their
// leading blanks only line them up with the others.
const ItemDef arc_other[] = {
    {"~-B  |Browse any file", 0x130, kNoAction},
    {"F7   |Create a new COMPRESSED file", 0x141, kNoAction},
    {"F2   |Look at another DIR or COMPR file", 0x13C, kNoAction},
    {"F10  |Temporary Exit to DOS", 0x144, kNoAction},
    {"~-F10|Temp Exit to DOS to Ext. Dir", 0x171, kNoAction},
    {"~-T  |Toggle Tagged file status line", 0x114, kNoAction},
    {"~-4  |Toggle Volume Label Processing", 0, MENU_ACT_VOLUME_LABEL, "vol"},
    {"~-G  |Search for STRING in file(s)", 0, MENU_ACT_TEXT_SEARCH, "altg"},
    {"~-Y  |Run PGM against tagged files(s)", 0, MENU_ACT_RUN_ON_TAGGED, "alty"},
    {"TAB  |Open/close second file window", 0, MENU_ACT_SECOND_WINDOW, "tab"},
    {"^-S  |Strip Comments from ZIP/ARJ", 0, MENU_ACT_STRIP_COMMENTS, "ctls"},
    {"~-0  |fOrmat floppy disk", 0, MENU_ACT_FORMAT_FLOPPY, "alto"},
    {"     Set Virus Scan Options", 0, MENU_ACT_SCAN_OPTIONS, "scanopt"},
    {"     Set Paging option for DOS and EDIT", 0, MENU_ACT_PAGING_DOS, "pagd"},
    {"     Set Paging option for EXTERNAL VIEWER", 0, MENU_ACT_PAGING_VIEWER, "pagv"},
    {"     Set ZIP Compression Method", 0, MENU_ACT_ZIP_METHOD, "cmethod"},
    {"     Set ARJ Compression Method", 0, MENU_ACT_ARJ_METHOD, "cmethod"},
    {"     Set UC2 Compression Method", 0, MENU_ACT_UC2_METHOD, "cmethod"},
    {"     Set RAR Compression Method", 0, MENU_ACT_RAR_METHOD, "cmethod"},
    {"     Reset Mouse speed", 0, MENU_ACT_MOUSE_SPEED, "mouse"},
    {"     FULL UC2 Config", 0, MENU_ACT_UC2_CONFIG, "uc2cfg"},
};
const ItemDef arc_prt[] = {
    {"^-P|Setup & Print current file", 0, MENU_ACT_PRINT_FILE, "print"},
    {"    Print dir of compressed file", 0, MENU_ACT_PRINT_DIRECTORY, "print"},
};
const ItemDef arc_cnvt[] = {
    {"^-V |Convert SFX back to normal", 0x16, kNoAction},
    {"    |Convert to another format", 0, MENU_ACT_CONVERT, "malt-v"},
    {"A-F8|UUENCODE hilighted file", 0, MENU_ACT_UUENCODE, "uue"},
    {"C-F8|UUDECODE hilighted file", 0, MENU_ACT_UUDECODE, "uue"},
};
const ItemDef arc_mac[] = {
    {"Macro HELP", 0, MENU_ACT_MACRO_HELP, "macro"},
    {"Set Macro Playback Speed", 0, MENU_ACT_MACRO_SPEED, "macro"},
};
const ItemDef arc_tag[] = {
    {"^-U    |Untag all files", 0x15, kNoAction},
    {"^-SPACE|Tag all files", 0x139, kNoAction},
    {"SPACE  |Toggle tag status", 0x20, kNoAction},
    {"+      |Tag highlighted file", 0x2B, kNoAction},
    {"-      |Untag highlighted file", 0x2D, kNoAction},
};
// The Esc item has neither key nor action, so menu_perform does nothing for it and choosing it
// just closes the menu.
const ItemDef arc_quit[] = {
    {"ESC|Exit Menu", 0, kNoAction},
    {"~-Q|Exit Program", 0, MENU_ACT_QUIT, "q"},
    {"^-X|Exit To XTRACT DIR", 0, MENU_ACT_QUIT_TO_EXTRACT_DIR, "ctlx"},
};
const ItemDef file_view[] = {
    {"F3     |View the highlighted file", 0x13D, kNoAction},
    {"^-Q    |QuickView highlighted file", 0x11, kNoAction},
    {"^-ENTER|Alternate File Viewer", 0x10A, kNoAction},
};
const ItemDef file_cnvt[] = {
    {"~-V |Convert the highlighted file", 0x12F, kNoAction},
    {"^-V |Convert all Tagged files", 0x16, kNoAction},
    {"F8  |CVT highlighted file to SFX", 0x142, kNoAction},
    {"S-F8|CVT tagged file(s) to SFX", 0x15B, kNoAction},
    {"A-F8|UUENCODE hilighted file", 0x16F, kNoAction},
    {"C-F8|UUDECODE hilighted file", 0x165, kNoAction},
};
const ItemDef file_misc[] = {
    {"~-P    |Enter Extract Path", 0x119, kNoAction},
    {"F2     |Look at another DIR", 0x13C, kNoAction},
    {"~-A    |Show/Change file ATTRIBS", 0x11E, kNoAction},
    {"F9     |Sort file list", 0x143, kNoAction},
    {"~-F9   |Sort file list ORDER", 0x170, kNoAction},
    {"F7     |Create new COMPRESS file", 0x141, kNoAction},
    {"~-R    |Reread the Directory", 0x113, kNoAction},
    {"SPACE  |Tag,Untag file", 0x20, kNoAction},
    {"^-U    |Untag all files", 0x15, kNoAction},
    {"^-SPACE|Tag all files", 0x139, kNoAction},
    {"^-T    |Tag all files", 0x14, kNoAction},
    {"F10    |Temporary exit to DOS", 0x144, kNoAction},
    {"~-F10  |Exit to DOS to EXT DIR", 0x171, kNoAction},
    {"~-W    |Write out cfg file", 0x111, kNoAction},
    {"~-C    |Add/update file comments", 0x12E, kNoAction},
    {"~-Z    |Virus chk tagged files", 0x12C, kNoAction},
    {"^-Z    |ALT-Z plus strip comnts", 0x1A, kNoAction},
    {"~-1    |Toggle Authenticity mode", 0x178, kNoAction},
    {"~-O    |fOrmat floppy disk", 0, MENU_ACT_FORMAT_FLOPPY, "alto"},
    {"F6     |Toggle $.$ and *.*", 0x140, kNoAction},
};
const ItemDef file_file[] = {
    {"^-F2|Copy current file", 0x15F, kNoAction},
    {"^-F3|Move current file", 0x160, kNoAction},
    {"^-F6|Rene current file", 0x163, kNoAction},
    {"F4  |Del  current item", 0x13E, kNoAction},
    {"DEL |Del  current/tagged item", 0x153, kNoAction},
    {"~-E |Edit current file", 0x112, kNoAction},
    {"~-F2|Smart Copy tagged files", 0x169, kNoAction},
    {"~-F3|Smart Move tagged files", 0x16A, kNoAction},
    {"S-F2|Copy tagged files", 0x155, kNoAction},
    {"S-F3|Move tagged files", 0x156, kNoAction},
    {"S-F6|Rename tagged files", 0x159, kNoAction},
    {"S-F4|Delete tagged files", 0x157, kNoAction},
    {"~-B |Browse any file", 0x130, kNoAction},
    {"TAB |Open/close 2nd file win", 0x9, kNoAction},
    {"~-F |PKZIPFIX on current file", 0x121, kNoAction},
    {"F5  |Execute current file", 0x13F, kNoAction},
    {"^-S |Strip Comts from ZIP/ARJ", 0x13, kNoAction},
    {"~-F1|View FILE_ID.DIZ", 0x168, kNoAction},
    {"+   |Tag highlighted file", 0x2B, kNoAction},
    {"-   |Untag highlighted file", 0x2D, kNoAction},
    {"~-X |Extract current/tagged", 0x12D, kNoAction},
};
const ItemDef file_dirs[] = {
    {"^-F4|Create directory", 0x161, kNoAction},
    {"DEL |Delete highlighted/tagged DIR", 0x153, kNoAction},
    {"^-F5|Kill highlighted DIR FILES", 0x162, kNoAction},
    {"~-S |Scan DIR for Viruses", 0x11F, kNoAction},
};
const ItemDef file_mac[] = {
    {"Macro HELP", 0, MENU_ACT_MACRO_HELP, "macro"},
    {"Set Macro Playback Speed", 0, MENU_ACT_MACRO_SPEED, "macro"},
};
const ItemDef file_opts[] = {
    {"~-4|Toggle Volume Label Processing", 0x17B, kNoAction},
    {"~-M|Zoom/Unzoom window", 0x132, kNoAction},
    {"   Set ZIP Compression Method", 0, MENU_ACT_ZIP_METHOD, "cmethod"},
    {"   Set ARJ Compression Method", 0, MENU_ACT_ARJ_METHOD, "cmethod"},
    {"   Set UC2 Compression Method", 0, MENU_ACT_UC2_METHOD, "cmethod"},
    {"   Set RAR Compression Method", 0, MENU_ACT_RAR_METHOD, "cmethod"},
    {"   Set Virus Scan Options", 0, MENU_ACT_SCAN_OPTIONS, "scanopt"},
    {"   Set Paging option for DOS and EDIT", 0, MENU_ACT_PAGING_DOS, "pagd"},
    {"   Set Paging option for EXTERNAL VIEWER", 0, MENU_ACT_PAGING_VIEWER, "pagv"},
    {"   Reset Mouse speed", 0, MENU_ACT_MOUSE_SPEED, "mouse"},
    {"   FULL UC2 Config", 0, MENU_ACT_UC2_CONFIG, "uc2cfg"},
};
const ItemDef file_prt[] = {
    {"^-P|Setup & Print highlighted file", 0x10, kNoAction},
};
const ItemDef file_4dos[] = {
    {"~-D  |View 4/NDOS descriptions", 0x120, kNoAction},
    {"~-U  |Update/ADD 4/NDOS desc.", 0x116, kNoAction},
    {"^-F1 |Update 4DOS desc. from FILEID:", 0x15E, kNoAction},
    {"~-F4 |Add FILE_ID.DIZ from 4dos DESC", 0x16B, kNoAction},
};
// Here quitting goes through pushed keys, 0x110 for Alt-Q and 0x18 for Ctrl-X, while the archive
// bar's Quit list uses actions for the same two items.
const ItemDef file_quit[] = {
    {"ESC|Exit Menu", 0, kNoAction},
    {"~-Q|Exit Program", 0x110, kNoAction},
    {"^-X|Exit To XTRACT DIR", 0x18, kNoAction},
};
// The odd capitals matter: hot_key_of takes the first capital or digit, so "mAc" opens with A
// because M belongs to Misc, and "uSer" with S because U belongs to Up. A new title needs a letter
// not yet used on its bar, since the search stops at the first match.
const TitleDef arc_titles[] = {
    {"Ext", "pmenu2", arc_ext, std::size(arc_ext), false},
    {"Up", "pmenu2", arc_up, std::size(arc_up), false},
    {"Del", "pmenu2", arc_del, std::size(arc_del), false},
    {"Misc", "pmenu2", arc_misc, std::size(arc_misc), false},
    {"Other", "pmenu2", arc_other, std::size(arc_other), false},
    {"Prt", "pmenu2", arc_prt, std::size(arc_prt), false},
    {"Cnvt", "pmenu2", arc_cnvt, std::size(arc_cnvt), false},
    {"mAc", "pmenu2", arc_mac, std::size(arc_mac), false},
    {"Tag", "pmenu2", arc_tag, std::size(arc_tag), false},
    {"uSer", "pmenu2", nullptr, 0, true},
    {"Quit", "pmenu2", arc_quit, std::size(arc_quit), false},
};
const TitleDef file_titles[] = {
    {"View", "pmenu1", file_view, std::size(file_view), false},
    {"Cnvt", "pmenu1", file_cnvt, std::size(file_cnvt), false},
    {"Misc", "pmenu1", file_misc, std::size(file_misc), false},
    {"File", "pmenu1", file_file, std::size(file_file), false},
    {"Dirs", "pmenu1", file_dirs, std::size(file_dirs), false},
    {"mAc", "pmenu1", file_mac, std::size(file_mac), false},
    {"Opts", "pmenu1", file_opts, std::size(file_opts), false},
    {"Prt", "pmenu1", file_prt, std::size(file_prt), false},
    {"uSer", "user", nullptr, 0, true},
    {"4dos", "pmenu1", file_4dos, std::size(file_4dos), false},
    {"Quit", "pmenu1", file_quit, std::size(file_quit), false},
};

// Also the size of Bar::shown, so draw_bar must stop counting here even when no end record has
// been met.
constexpr int kBarTitlesMax = 40;        // titles looked at on a bar
constexpr int kDropItemsMax = 200;       // items looked at in a drop-down
constexpr int kUserItems = kUserMenuEntries;
// Both bars have 11 titles, which with the drop-down and the end marker take 13 of the 15 slots.
constexpr int kRegionSlots = 15;         // the bar's titles, one drop-down, the end
// Room for 24 full rows of 80 cells at 2 bytes each. place_drop limits the item lines so that the
// box and its shadow fit.
constexpr uint32_t kDropSaveBytes = 3840;
// One letter for each of the first 25 items. Later items show a blank and are reached with the
// arrow keys.
constexpr char kSelectionLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXY";
constexpr int kSelectionLetterCount = 25;

// What the data segment holds for the current boot.
struct Statics {
    bool made = false;
    // Index 0 is the archive bar, 1 the file bar; user_items uses the same order. An entry stays
    // null when its block could not be made, and menu_run returns null for a null bar.
    FarPtr bars[2];
    FarPtr user_items[2];
    FarPtr regions;
    FarPtr action_address[MENU_ACT_COUNT];
};
Statics statics;

// The functions installed behind the actions; they outlive a boot.
MenuActionFn action_functions[MENU_ACT_COUNT];

// While menu_run runs: its region table use and the drop-down save buffer.
int bar_region_count = 0;
// Null outside menu_run, which tells menu_drop to allocate a buffer of its own.
FarPtr drop_buffer;

// A new machine keeps nothing of the old one's data segment and heap; the
// statics are made again on first use.
[[maybe_unused]] const bool reset_registered = pc::on_boot([] {
    statics = Statics{};
    drop_buffer = FarPtr();
});

int menu_colour() { return colour_attr(cfg().menu_colour); }

// A bump allocator over one block of the data segment.
struct Arena {
    // Nothing is given back piece by piece, and take does not compare the request with the block's
    // size. The block must therefore be at least as large as the sum of all takes, which bar_bytes
    // works out beforehand.
    FarPtr base;
    uint32_t used = 0;
    FarPtr take(uint32_t bytes) {
        FarPtr p = FarPtr::from_linear(base.linear() + used);
        used += bytes;
        return p;
    }
    // Copies the text with its closing zero and swaps each "|" for 0xB3. The length does not
    // change, so strlen of the source is the right size to reserve.
    FarPtr string(const char* s) {
        size_t n = std::strlen(s);
        FarPtr p = take(static_cast<uint32_t>(n + 1));
        char* d = p.str();
        for (size_t i = 0; i < n; ++i) d[i] = s[i] == '|' ? static_cast<char>(0xB3) : s[i];
        d[n] = 0;
        return p;
    }
};

// Must add up exactly what make_bar takes, so a change to one needs the same change in the other.
// Each array gets one record more than its entries, for the end mark. The title "Prt" with topic
// "pmenu2" adds 3 + 6 + 2 = 11 bytes of text.
uint32_t bar_bytes(const TitleDef* titles, size_t n) {
    uint32_t bytes = static_cast<uint32_t>((n + 1) * sizeof(MenuTitle));
    for (size_t t = 0; t < n; ++t) {
        bytes += static_cast<uint32_t>(std::strlen(titles[t].text) + std::strlen(titles[t].help) + 2);
        // A user drop-down reserves its full number of records but no text, because its items
        // point at the names held by the user menu.
        size_t items = titles[t].user ? kUserItems : titles[t].count;
        bytes += static_cast<uint32_t>((items + 1) * sizeof(MenuItem));
        if (!titles[t].user)
            for (size_t i = 0; i < titles[t].count; ++i) {
                const ItemDef& item = titles[t].items[i];
                bytes += static_cast<uint32_t>(std::strlen(item.text) + 1);
                if (item.help) bytes += static_cast<uint32_t>(std::strlen(item.help) + 1);
            }
    }
    return bytes;
}

// The first capital or digit in the text: "mAc" gives A, "4dos" gives 4, and a text with neither
// gives 0.
int hot_key_of(const char* text) {
    for (const char* p = text; *p; ++p)
        if ((*p >= 'A' && *p <= 'Z') || (*p >= '0' && *p <= '9')) return *p;
    return 0;
}

FarPtr make_bar(const TitleDef* titles, size_t n, FarPtr& user_items) {
    uint32_t bytes = bar_bytes(titles, n);
    // The allocator is given a 16-bit size; a larger total would be cut by the cast and the
    // records would run past the block.
    if (bytes > 0xFFF0u) return FarPtr();
    Arena arena{pc::static_alloc(static_cast<uint16_t>(bytes))};
    if (arena.base.is_null()) return FarPtr();
    // Taken first, so the address of the bar is also the start of the block. The loop below fills
    // n of the n + 1 records; readers stop at a null text in the last one, so the block has to
    // arrive zeroed.
    FarPtr bar = arena.take(static_cast<uint32_t>((n + 1) * sizeof(MenuTitle)));
    MenuTitle* out = dos_ref<MenuTitle>(bar);
    for (size_t t = 0; t < n; ++t) {
        const TitleDef& def = titles[t];
        out[t].text = arena.string(def.text);
        out[t].help_topic = arena.string(def.help);
        out[t].hot_key = static_cast<uint16_t>(hot_key_of(def.text));
        size_t count = def.user ? kUserItems : def.count;
        out[t].items = arena.take(static_cast<uint32_t>((count + 1) * sizeof(MenuItem)));
        if (def.user) {
            // Only the place of the array is noted here. menu_fill_user_items writes the records,
            // and can do so again later without building the bar anew.
            user_items = out[t].items;
            continue;
        }
        MenuItem* items = dos_ref<MenuItem>(out[t].items);
        for (size_t i = 0; i < def.count; ++i) {
            items[i].text = arena.string(def.items[i].text);
            items[i].key = def.items[i].key;
            // Without a topic the field stays null, and run_drop then shows the title's topic for
            // this item.
            if (def.items[i].help) items[i].help_topic = arena.string(def.items[i].help);
            if (def.items[i].action != kNoAction)
                items[i].action = statics.action_address[def.items[i].action];
        }
    }
    return bar;
}

void ensure_statics() {
    if (statics.made) return;
    // Set before the work, not after it: menu_fill_user_items, called at the end, calls this
    // function again and would otherwise recurse without end.
    statics.made = true;
    // The addresses must exist before the bars are made, because make_bar copies them into the
    // item records.
    for (int a = 0; a < MENU_ACT_COUNT; ++a) {
        FarPtr where = pc::trux_code_address(false);
        statics.action_address[a] = where;
        // The handler receives the item's far address in ES:BX and leaves its result in AX, as
        // menu_call_action expects. It looks the function up when it is called, so menu_set_action
        // may install or replace one after the bars are built.
        pc::register_code(where, [a](Regs& r) {
            FarPtr item(r.es, r.bx);
            int result;
            if (action_functions[a]) {
                result = action_functions[a](dos_ref<MenuItem>(item));
            } else {
                // With no function installed, the item's own description goes into the message, so
                // the user sees which choice it refers to.
                char what[80];
                menu_item_description(item, what, sizeof what);
                result = not_available_yet(what);
            }
            r.ax = static_cast<uint16_t>(result);
        });
    }
    statics.regions = pc::static_alloc(kRegionSlots * sizeof(MouseRegion));
    statics.bars[0] = make_bar(arc_titles, std::size(arc_titles), statics.user_items[0]);
    statics.bars[1] = make_bar(file_titles, std::size(file_titles), statics.user_items[1]);
    menu_fill_user_items();
}

MenuTitle* title_at(FarPtr titles, int t) { return dos_ref<MenuTitle>(titles) + t; }
FarPtr title_far(FarPtr titles, int t) {
    return FarPtr::from_linear(titles.linear() + static_cast<uint32_t>(t) * static_cast<uint32_t>(sizeof(MenuTitle)));
}
// The step is added to the linear address, and the sum is turned back into a far pointer.
// menu_user_index reverses this sum to get from an address to an index.
FarPtr item_far(FarPtr items, int i) {
    return FarPtr::from_linear(items.linear() + static_cast<uint32_t>(i) * static_cast<uint32_t>(sizeof(MenuItem)));
}

// Pushed keys come before typed ones, so a caller can steer the menu by filling the stack first.
// Reading in normal mode keeps macro recording and playback working inside the menu.
int next_key() { return key_pending() ? key_pop() : kbd_get(&input_context, KBD_NORMAL); }

MouseRegion* regions() { return dos_ref<MouseRegion>(statics.regions); }

// Every upper-case letter and digit of the bar in the menu colour.
void colour_bar_letters() {
    // Reads the row back from the screen, so it colours all capitals and digits found there, not
    // just the hot keys. It has to run after a title is highlighted, because setting the title's
    // attribute overwrites the colour of its letter.
    for (int c = 0; c < 80; ++c) {
        uint8_t ch = 0;
        scr_get_char(0, c, ch);
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) scr_set_cell_attr(0, c, menu_colour());
    }
}

void set_help_topic(FarPtr topic) { current_help_topic = topic.is_null() ? nullptr : topic.str(); }

}  // namespace

// ---- Performing ------------------------------------------------------------------

void menu_set_action(MenuAction which, MenuActionFn fn) {
    // A function set to null brings back the not-available message for that action. An index out
    // of range is ignored.
    if (which >= 0 && which < MENU_ACT_COUNT) action_functions[which] = fn;
}

FarPtr menu_action_address(MenuAction which) {
    if (which < 0 || which >= MENU_ACT_COUNT) return FarPtr();
    ensure_statics();
    return statics.action_address[which];
}

// Calls the code behind an item's action address with the item in ES:BX. The result is 0 when the
// item, its address or the handler is missing, which a caller cannot tell from an action that
// returned 0.
int menu_call_action(FarPtr item) {
    if (item.is_null()) return 0;
    MenuItem* it = dos_ref<MenuItem>(item);
    if (it->action.is_null()) return 0;
    const CodeHandler* code = pc::code_at(it->action);
    if (!code || !*code) return 0;
    // The action's dialog has the item's help topic while it runs.
    const char* saved_topic = current_help_topic;
    if (!it->help_topic.is_null()) current_help_topic = it->help_topic.str();
    Regs r;
    r.es = item.seg;
    r.bx = item.off;
    (*code)(r);
    // Put back after the call, so a topic set by the action's own dialogs does not outlast it.
    current_help_topic = saved_topic;
    // AX carries 16 bits, so the cast restores the sign: an action's -1 travels as 0xFFFF and
    // comes back as -1. Results outside the 16-bit signed range do not survive.
    return static_cast<int16_t>(r.ax);
}

// Carries out a chosen item. An action runs at once and its result is returned; an item with just
// a key is not run here, its key is pushed and 0 comes back before anything has acted on it.
int menu_perform(FarPtr item) {
    if (item.is_null()) return 0;
    MenuItem* it = dos_ref<MenuItem>(item);
    if (!it->action.is_null()) {
        int rows = video_state.rows ? video_state.rows : 25;
        // 80 cells of 2 bytes make 160 bytes a row, so 25 rows need 4000 bytes.
        FarPtr save = dos_farmalloc(static_cast<uint32_t>(rows) * 160u);
        // The action is not started when the screen cannot be saved, since its dialogs could not
        // be wiped away afterwards.
        if (save.is_null()) {
            msg_error("Insufficient Memory to", "perform requested operation");
            return 0;
        }
        scr_get_rect(0, 0, rows - 1, 79, save.host());
        int result = menu_call_action(item);
        // Whatever the action left on these rows is replaced by the saved picture; a lasting
        // change to the display has to be drawn after this returns.
        scr_put_rect(0, 0, rows - 1, 79, save.host());
        dos_farfree(save);
        return result;
    }
    uint16_t key = it->key;
    // kMenuUserProgramKey marks a user-program item and is not a key to type, so it must not reach
    // the stack.
    if (key != 0 && key != kMenuUserProgramKey) key_push(key, 1);
    return 0;
}

// Gives the text behind the 0xB3 line, without blanks at either end: the item for Ctrl-E yields
// "Extract tagged files". A text without the line is used whole. The result is cut to size - 1
// characters and closed with a zero, and it is empty for a null item.
void menu_item_description(FarPtr item, char* out, int size) {
    if (!out || size < 1) return;
    out[0] = 0;
    if (item.is_null()) return;
    const char* text = dos_ref<MenuItem>(item)->text.str();
    if (!text) return;
    const char* bar = std::strchr(text, static_cast<char>(0xB3));
    const char* p = bar ? bar + 1 : text;
    while (*p == ' ') ++p;
    int n = 0;
    while (p[n] && n < size - 1) {
        out[n] = p[n];
        ++n;
    }
    while (n > 0 && out[n - 1] == ' ') --n;
    out[n] = 0;
}

// ---- The user-program drop-downs -------------------------------------------------

void menu_fill_user_items() {
    // On the first use this builds the bars, which fills the lists once already; the loop then
    // fills them again with the same entries.
    ensure_statics();
    for (FarPtr items : statics.user_items) {
        if (items.is_null()) continue;
        MenuItem* it = dos_ref<MenuItem>(items);
        // Clears the end record too, so a list that has become shorter leaves no old entries
        // behind its last name.
        std::memset(it, 0, (kUserItems + 1) * sizeof(MenuItem));
        int n = 0;
        for (int u = 0; u < user_menu_count && u < kUserItems; ++u) {
            // Stops at the first gap instead of skipping it. That keeps the position in the
            // drop-down equal to the position in user_menu, which menu_user_index relies on.
            if (user_menu[u].name.is_null()) break;
            // Points at the user menu's own name, without a copy. After a change to the list, this
            // function has to be called again.
            it[n].text = user_menu[u].name;
            it[n].key = kMenuUserProgramKey;
            it[n].action = statics.action_address[MENU_ACT_USER_PROGRAM];
            ++n;
        }
    }
}

// Finds which user program an item stands for, by its address and not its text. Either bar's list
// will do, as both hold the same entries in the same order; an item from elsewhere gives -1.
int menu_user_index(FarPtr item) {
    if (item.is_null()) return -1;
    ensure_statics();
    for (FarPtr items : statics.user_items) {
        if (items.is_null()) continue;
        uint32_t base = items.linear(), at = item.linear();
        // The order of the two tests matters: the addresses are unsigned, so subtracting with at
        // below base would wrap to a huge value. The remainder test rejects an address inside a
        // record.
        if (at < base || (at - base) % sizeof(MenuItem)) continue;
        uint32_t index = (at - base) / static_cast<uint32_t>(sizeof(MenuItem));
        // The null-text test keeps unused records and the end record from counting as programs.
        if (index < static_cast<uint32_t>(kUserItems) && !dos_ref<MenuItem>(item)->text.is_null())
            return static_cast<int>(index);
    }
    return -1;
}

// ---- The bars --------------------------------------------------------------------

FarPtr archive_menu_bar() {
    ensure_statics();
    return statics.bars[0];
}

FarPtr file_menu_bar() {
    ensure_statics();
    return statics.bars[1];
}

// ---- The drop-down ---------------------------------------------------------------

namespace {

// A drop-down below its title on the bar: its items, its box and the part
// of the items shown.
struct DropBox {
    // The title's column and width must already be set, which draw_bar does; place_drop positions
    // the box by them.
    MenuTitle* title = nullptr;
    FarPtr items;
    int normal = 0, highlight = 0;
    int count = 0;
    int width = 0;        // of an item line
    // Screen columns of the two side frames, and the row of the bottom frame. The top frame is on
    // row 1, directly under the bar.
    int left = 0, right = 0, bottom = 0;
    bool leftwards = false;   // the box grows to the left of a title in the right half
    int visible = 0;      // item lines shown; the rest scroll into view
    int first = 0;        // the item on the first line
};

// Measures the items and places the box: false when there is nothing to
// show (no items, or no room).
bool place_drop(DropBox& d) {
    int longest = 0;
    for (; d.count < kDropItemsMax; ++d.count) {
        MenuItem* it = dos_ref<MenuItem>(item_far(d.items, d.count));
        if (it->text.is_null()) break;
        int n = static_cast<int>(std::strlen(it->text.str()));
        if (n > longest) longest = n;
    }
    if (d.count == 0) return false;
    // An item line holds the selection letter, the dividing line and the text, hence longest + 2.
    // The box is never narrower than its title or than 13 cells.
    d.width = std::max({longest + 2, static_cast<int>(d.title->width), 13});
    // A box wider than the screen (a long user-program name) is cut.
    if (d.width > 77) d.width = 77;

    int column = d.title->column, title_width = d.title->width;
    // Rightwards the left frame stands one column before the title; leftwards the right frame
    // stands one column after it. Either way right - left is width + 1, which leaves width cells
    // between the frames.
    d.leftwards = column >= 38;
    if (!d.leftwards) {
        d.left = column - 1;
        d.right = column + d.width;
    } else {
        d.right = column + title_width;
        d.left = d.right - d.width - 1;
    }
    // Slides the whole box without changing its width: left -3 and right 40 become 0 and 43.
    if (d.left < 0) {
        d.right -= d.left;
        d.left = 0;
    }
    // Column 79 stays free for the shadow. As width is at most 77, sliding left from here cannot
    // push the left frame below column 0.
    if (d.right > 78) {
        d.left -= d.right - 78;
        d.right = 78;
    }

    // As many items as the screen (and the save buffer) holds.
    d.visible = d.count;
    int rows = video_state.rows ? video_state.rows : 25;
    // Four rows are not for items: the bar, the two frames and the shadow. On 25 rows that leaves
    // 21 items on rows 2 to 22, the bottom frame on 23 and the shadow on 24.
    if (d.visible > rows - 4) d.visible = rows - 4;
    // The saved area is one column and one row larger than the box, for its shadow, and so has
    // visible + 3 rows. The widest box needs 160 bytes a row: 3840 / 160 - 3 = 21 items, even on a
    // taller screen.
    uint32_t row_bytes = static_cast<uint32_t>(d.right + 2 - d.left) * 2u;
    int fit = static_cast<int>(kDropSaveBytes / row_bytes) - 3;
    if (d.visible > fit) d.visible = fit;
    if (d.visible < 1) return false;
    d.bottom = d.visible + 2;
    return true;
}

// The box, joined to the bar under its title.
void draw_drop_frame(const DropBox& d) {
    int column = d.title->column, title_width = d.title->width;
    win_open(1, d.left, d.bottom, d.right, d.normal, d.normal, WIN_FRAME_SHADOW, nullptr, "^=CTL ~=ALT");
    // The column next to the title on the side away from the joined corner. place_drop may have
    // moved the box, so the mark there is drawn only when the column still lies on the frame.
    int other_end = d.leftwards ? column - 1 : column + title_width;
    scr_putc(1, d.leftwards ? d.right : d.left, d.normal, d.leftwards ? 0xB5 : 0xC6);
    if (other_end >= d.left && other_end <= d.right) scr_putc(1, other_end, d.normal, 0xCF);
}

// The item lines shown, each with its selection letter.
void draw_drop_items(const DropBox& d) {
    for (int k = d.first; k < d.first + d.visible; ++k) {
        int row = 2 + k - d.first;
        MenuItem* it = dos_ref<MenuItem>(item_far(d.items, k));
        // The letter follows the item's number, not its row, so an item keeps its letter when the
        // list scrolls.
        scr_putc(row, d.left + 1, menu_colour(), k < kSelectionLetterCount ? kSelectionLetters[k] : ' ');
        scr_putc(row, d.left + 2, d.normal, 0xB3);
        scr_field(row, d.left + 3, d.normal, it->text.str(), 1, d.width - 2);
    }
}

// The item that a selection letter picks, or -1.
int item_of_letter(const DropBox& d, int key) {
    // The cast keeps only the low byte, so F7 (0x141) would turn into A (0x41). The caller must
    // let no extended key through.
    int letter = char_upper(static_cast<char>(key));
    // Searches the whole list, not just the lines in view, so a letter also picks an item that is
    // scrolled out of sight.
    for (int k = 0; k < d.count && k < kSelectionLetterCount; ++k)
        if (kSelectionLetters[k] == letter) return k;
    return -1;
}

// The keys of the open box, until one leaves it: the result of menu_drop,
// with `index` set.
int run_drop(DropBox& d, int& index) {
    int current = 0;
    for (;;) {
        int row = 2 + current - d.first;
        scr_set_attr(row, d.left + 1, d.highlight, d.width);
        if (cursor_tracking) cur_set(row, d.left + 1);
        MenuItem* it = dos_ref<MenuItem>(item_far(d.items, current));
        // User programs take the title's topic, as does an item without one of its own.
        set_help_topic(it->key == kMenuUserProgramKey || it->help_topic.is_null() ? d.title->help_topic
                                                                                  : it->help_topic);
        int key = next_key();
        // The line goes back to normal before the key is looked at, so each way out or onward
        // leaves no highlight behind. The letter's colour has to follow, as the attribute call
        // covers its cell too.
        scr_set_attr(row, d.left + 1, d.normal, d.width);
        scr_set_cell_attr(row, d.left + 1, menu_colour());

        if (key == KEY_ENTER) {
            index = current;
            return KEY_ENTER;
        }
        if (key == KEY_ESC || key == KEY_LEFT || key == KEY_RIGHT) return key;
        if (key == KEY_UP) {
            // Up and Down wrap round at the ends of the full list, not of the part in view.
            current = current == 0 ? d.count - 1 : current - 1;
        } else if (key == KEY_DOWN) {
            current = current == d.count - 1 ? 0 : current + 1;
        } else if (key == KEY_MOUSE_CLICK) {
            int clicked = mouse_regions(statics.regions, row, row, key);
            // A result of 0 or more is the column of a title clicked on the bar, which run_bar
            // turns into a title. Otherwise the box stays open.
            if (clicked >= 0) {
                index = clicked;
                return kMenuTitleClicked;
            }
        } else if (key > 0 && key <= 'z') {
            int match = item_of_letter(d, key);
            if (match >= 0) {
                index = match;
                return KEY_ENTER;
            }
        }
        if (current < d.first || current >= d.first + d.visible) {
            // Scrolls just far enough to show the current item. With 21 lines in view, stepping
            // down to item 21 makes first 1; going up from item 0 in a list of 25 jumps to item 24
            // and makes first 4.
            d.first = current < d.first ? current : current - d.visible + 1;
            draw_drop_items(d);
        }
    }
}

}  // namespace

// Opens the box under one title, runs it and puts the screen back. KEY_ESC is also the answer when
// the title is null, has no items or memory runs out, so a caller sees those cases as a cancelled
// box. index holds -1 unless an item or a title was picked.
int menu_drop(FarPtr title_ptr, int& index, int normal, int highlight) {
    index = -1;
    if (title_ptr.is_null()) return KEY_ESC;
    ensure_statics();
    DropBox d;
    d.title = dos_ref<MenuTitle>(title_ptr);
    d.items = d.title->items;
    d.normal = normal;
    d.highlight = highlight;
    if (d.items.is_null() || !place_drop(d)) return KEY_ESC;

    // What the box covers is kept in menu_run's buffer, or in one of our own.
    FarPtr own_buffer{};
    FarPtr save = drop_buffer;
    if (save.is_null()) {
        save = own_buffer = dos_farmalloc(kDropSaveBytes);
        if (save.is_null()) {
            msg_error("Insufficient Memory to", "perform requested operation");
            return KEY_ESC;
        }
    }
    // Must come before the frame is drawn. The extra row and column cover the shadow; the same
    // rectangle is used to restore.
    scr_get_rect(1, d.left, d.bottom + 1, d.right + 1, save.host());
    draw_drop_frame(d);
    draw_drop_items(d);
    MouseRegion* table = regions();
    // The box's region follows the titles' regions, so clicks on the bar still count while it is
    // open. With 11 titles it takes slot 11 and the end marker slot 12; the limit keeps the marker
    // within the 15 slots.
    int slot = bar_region_count < kRegionSlots - 1 ? bar_region_count : kRegionSlots - 2;
    mouse_region_set(table[slot], 2, d.left + 1, d.bottom - 1, d.right - 1, MR_LIST, 0);
    table[slot + 1].type = MR_END;

    int result = run_drop(d, index);

    // Moves the end marker back over the box's region, so a later click there is no longer matched
    // to a closed box.
    table[slot].type = MR_END;
    scr_put_rect(1, d.left, d.bottom + 1, d.right + 1, save.host());
    if (!own_buffer.is_null()) dos_farfree(own_buffer);
    return result;
}

// ---- The bar ---------------------------------------------------------------------

namespace {

// What menu_run changes while it runs, put back when it ends: the key
// reader's context and idle work, the cursor, the bar's row of the screen,
// the region table's use and the drop-down save buffer.
struct BarFrame {
    // The initialisers take the snapshot at the moment the object is made, so it has to be
    // declared before anything below is changed.
    InputContext context = input_context;
    void (*idle)() = kbd_idle_callback;
    int cursor_row = 0, cursor_col = 0;
    // cur_get fills the row and column declared above. Members are initialised in the order of
    // their declaration, so moving this line before them would reset both to 0 after the call.
    int cursor_hidden = cur_get(cursor_row, cursor_col);
    // Not filled by the constructor: menu_run reads row 0 into it before the bar is drawn.
    uint8_t row0[160];
    int regions_used = bar_region_count;
    FarPtr buffer = drop_buffer;
};

void restore_bar_frame(BarFrame& f) {
    // A cursor that was already hidden on entry stays hidden.
    if (!f.cursor_hidden) cur_show(CURSOR_UNDERLINE);
    // Frees only the buffer this run allocated. When one menu runs inside another, f.buffer is the
    // outer menu's and must stay usable.
    if (!drop_buffer.is_null() && !(drop_buffer == f.buffer)) dos_farfree(drop_buffer);
    drop_buffer = f.buffer;
    bar_region_count = f.regions_used;
    scr_put_rect(0, 0, 0, 79, f.row0);
    cur_set(f.cursor_row, f.cursor_col);
    input_context = f.context;
    kbd_idle_callback = f.idle;
}

// The bar on row 0: its titles and which of them fit on the row.
struct Bar {
    FarPtr titles;
    int normal = 0, highlight = 0;
    int count = 0;
    bool shown[kBarTitlesMax] = {};
    int shown_count = 0;
};

// The titles spread over the row with equal gaps; each gets its column and
// width, and a mouse region when it fits.
void draw_bar(Bar& b) {
    scr_fill(0, 0, 0, 79, ' ', b.normal);
    int total = 0;
    // The scan ends at the null text of the extra record, or at the size of the shown array.
    for (; b.count < kBarTitlesMax && !title_at(b.titles, b.count)->text.is_null(); ++b.count)
        total += static_cast<int>(std::strlen(title_at(b.titles, b.count)->text.str()));
    MouseRegion* table = regions();
    bar_region_count = 0;
    if (b.count > 0) {
        // The archive bar has 38 letters in 11 titles: (80 - 38) / 11 gives a gap of 3, so "Ext"
        // stands at column 1, "Up" at 7 and "Del" at 12. Overlong bars get a gap of 1, and what
        // does not fit is left out.
        int gap = std::max((80 - total) / b.count, 1);
        int column = 1;
        for (int t = 0; t < b.count; ++t) {
            MenuTitle* title = title_at(b.titles, t);
            int len = static_cast<int>(std::strlen(title->text.str()));
            // Written into the shared title records, where place_drop and title_with_column read
            // them later.
            title->column = static_cast<uint16_t>(column);
            title->width = static_cast<uint16_t>(len);
            if (column + len < 79) {
                scr_putn(0, column, b.normal, title->text.str(), len);
                b.shown[t] = true;
                ++b.shown_count;
                // Keeps two slots back, one for the open box and one for the end marker. A title
                // beyond that can still be chosen by key.
                if (bar_region_count < kRegionSlots - 2)
                    mouse_region_set(table[bar_region_count++], 0, column, 0, column + len - 1, MR_TITLE, 0);
            }
            column += len + gap;
        }
    }
    table[bar_region_count].type = MR_END;
}

// Titles that did not fit on the row cannot be chosen: the next shown one
// in direction `dir`, the shown one at a column (or -1), the shown one a
// hot key opens (or -1).
int bar_step(const Bar& b, int from, int dir) {
    int t = from;
    // Adding count keeps the remainder from going negative: from title 0 of 11, one step left
    // gives 10. The loop ends only if some title is shown, so menu_run checks shown_count before
    // run_bar starts.
    do t = (t + dir + b.count) % b.count;
    while (!b.shown[t]);
    return t;
}
int title_with_column(const Bar& b, int column) {
    // Works because a region's column is the title's own starting column, as draw_bar sets both
    // from the same value.
    for (int t = 0; t < b.count; ++t)
        if (b.shown[t] && title_at(b.titles, t)->column == column) return t;
    return -1;
}
int title_with_hot_key(const Bar& b, int key) {
    int letter = char_upper(static_cast<char>(key));
    for (int t = 0; t < b.count; ++t)
        if (b.shown[t] && title_at(b.titles, t)->hot_key == letter) return t;
    return -1;
}

// The keys on the bar, opening drop-downs, until an item is chosen (its far
// address) or Esc (null).
FarPtr run_bar(const Bar& b) {
    int current = 0;
    // Makes the next round act as if Enter had been pressed, so moving sideways out of an open
    // box, or picking a title by letter or mouse, opens the new box at once.
    bool open_now = false;
    for (;;) {
        MenuTitle* title = title_at(b.titles, current);
        scr_set_attr(0, title->column, b.highlight, title->width);
        colour_bar_letters();
        if (cursor_tracking) cur_set(0, title->column - 1);
        set_help_topic(title->help_topic);

        int key = open_now ? KEY_ENTER : next_key();
        open_now = false;
        int target = -1;
        if (key == KEY_ENTER || key == KEY_UP || key == KEY_DOWN) {
            int index = -1;
            int r = menu_drop(title_far(b.titles, current), index, b.normal, b.highlight);
            // This is the one way out with an item. The box has already been removed from the
            // screen by then.
            if (r == KEY_ENTER) return item_far(title->items, index);
            if (r == KEY_LEFT || r == KEY_RIGHT) target = bar_step(b, current, r == KEY_LEFT ? -1 : 1);
            else if (r == kMenuTitleClicked) target = title_with_column(b, index);
            // Esc in the box arrives here with no target: the box is closed, and the same title
            // stays highlighted on the bar.
            if (target < 0) continue;
            open_now = true;
        } else if (key == KEY_LEFT || key == KEY_RIGHT) {
            // open_now stays false here, so the arrows on a closed bar move the highlight without
            // opening a box.
            target = bar_step(b, current, key == KEY_LEFT ? -1 : 1);
        } else if (key == KEY_ESC) {
            return FarPtr();
        } else if (key == KEY_MOUSE_CLICK) {
            int column = mouse_regions(statics.regions, 0, 0, key);
            if (column >= 0) target = title_with_column(b, column);
            open_now = target >= 0;
        } else if (key > 0 && key <= 'z') {
            target = title_with_hot_key(b, key);
            open_now = target >= 0;
        }
        if (target >= 0) {
            // title still refers to the old title, so this removes its highlight. The colour of
            // its letters comes back at the top of the loop.
            scr_set_attr(0, title->column, b.normal, title->width);
            current = target;
        }
    }
}

}  // namespace

// Lets the user pick from a bar and returns the item's far address, or null after Esc or a
// failure. Nothing is carried out here; the caller hands the address to menu_perform. The address
// points into the lasting item records, so it is still good after the menu has closed.
FarPtr menu_run(FarPtr titles, int normal_attr, int highlight_attr) {
    if (titles.is_null()) return FarPtr();
    ensure_statics();

    BarFrame frame;
    // With both idle hooks off, waiting for a key cannot draw over the bar; the title-line clock,
    // for one, writes to row 0 from column 71.
    input_context.on_idle = nullptr;
    kbd_idle_callback = nullptr;
    cur_hide();
    scr_get_rect(0, 0, 0, 79, frame.row0);

    FarPtr chosen{};
    // One buffer serves all boxes of this run, so moving between drop-downs allocates nothing.
    // restore_bar_frame frees it.
    drop_buffer = dos_farmalloc(kDropSaveBytes);
    if (drop_buffer.is_null() || statics.regions.is_null()) {
        msg_error("Insufficient Memory to", "perform requested operation");
    } else {
        Bar bar;
        bar.titles = titles;
        bar.normal = normal_attr;
        bar.highlight = highlight_attr;
        draw_bar(bar);
        if (bar.shown_count > 0) chosen = run_bar(bar);
    }
    // Runs on the failure path as well, because the hooks and the cursor were changed before the
    // allocation was tried.
    restore_bar_frame(frame);
    return chosen;
}
