#include "ui/help.h"

#include <algorithm>
#include <cstring>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_memory.h"
#include "pc/machine.h"
#include "ui/cursor.h"
#include "ui/format.h"
#include "ui/kbd.h"
#include "ui/menu.h"
#include "ui/paths.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/video_state.h"
#include "ui/window.h"

int help_showing = 0;

namespace {

constexpr int kNameLength = 8;
constexpr int kShownLength = 78;          // of a text line
constexpr int kLineBytes = kShownLength + 2;
constexpr uint32_t kScreenBytes = 8000;   // 50 rows of 80 cells
// The header row holds "(PAGE n)" at the left, the centred "[HELP]" and
// the topic's "{name}" at the right; narrower, they would run into each
// other.
constexpr int kMinWidth = 30;
constexpr char kFooter[] = "ESC=RETURN";
constexpr char kPagedFooter[] = "ESC=RETURN] [ANY-OTHER-KEY=NEXT/PREV";

char help_path[kPathSize];

// The help file, read as a text file: a line ends at LF (a CR before it
// is dropped), the file at its end or at a Ctrl-Z. A line longer than the
// window can show is cut there and the rest of it passed over.
class HelpFile {
public:
    ~HelpFile() { close(); }
    bool open(const char* path) {
        close();
        if (!path || !path[0]) return false;
        if (dos_open(path, OPEN_READ, handle_) != 0) return false;
        open_ = true;
        return true;
    }
    void close() {
        if (open_) (void)dos_close(handle_);   // read only: nothing to lose
        open_ = false;
        have_ = used_ = 0;
        offset_ = 0;
        ended_ = false;
    }
    uint32_t offset() const { return offset_; }
    bool seek(uint32_t offset) {
        uint32_t at = 0;
        if (dos_seek(handle_, static_cast<int32_t>(offset), SEEK_FROM_START, at) != 0) return false;
        have_ = used_ = 0;
        offset_ = offset;
        ended_ = false;
        return true;
    }
    // The next line (without its end) into `out`, at most kShownLength
    // characters; false at the end of the file.
    bool line(char* out, int& length) {
        length = 0;
        bool any = false;
        for (;;) {
            int c = next();
            if (c < 0) break;
            any = true;
            if (c == '\n') break;
            if (length < kShownLength) out[length++] = static_cast<char>(c);
        }
        if (length > 0 && out[length - 1] == '\r') --length;
        out[length] = 0;
        return any;
    }

private:
    int next() {
        if (ended_) return -1;
        if (used_ == have_) {
            uint16_t got = 0;
            if (dos_read(handle_, buffer_, sizeof buffer_, got) != 0 || got == 0) {
                ended_ = true;
                return -1;
            }
            have_ = got;
            used_ = 0;
        }
        int c = static_cast<unsigned char>(buffer_[used_]);
        if (c == 0x1A) {
            ended_ = true;
            return -1;
        }
        ++used_;
        ++offset_;
        return c;
    }

    uint16_t handle_ = 0;
    bool open_ = false;
    bool ended_ = false;
    char buffer_[512];
    uint16_t have_ = 0, used_ = 0;
    uint32_t offset_ = 0;
};

bool starts_topic(const char* line) { return line[0] == '*'; }
bool ends_file(const char* line) { return std::strncmp(line, "*end", 4) == 0; }

// The name a topic line gives: up to 8 characters after the "*", cut at
// the first blank or tab.
void topic_name(const char* line, char* out) {
    int n = 0;
    for (const char* p = line + 1; *p && *p != ' ' && *p != '\t' && n < kNameLength; ++p) out[n++] = *p;
    out[n] = 0;
}

struct Topic {
    char name[kNameLength + 1] = "";
    uint32_t start = 0;   // file offset of its first text line
    int lines = 0;
    int longest = 0;
};

// Finds `wanted` from the start of the open file.
bool find_topic(HelpFile& file, const char* wanted, Topic& out) {
    char want[kNameLength + 1];
    copy_text(want, sizeof want, wanted);
    if (!want[0]) return false;
    char text[kLineBytes];
    int length = 0;
    while (file.line(text, length)) {
        if (ends_file(text)) return false;
        if (!starts_topic(text)) continue;
        char name[kNameLength + 1];
        topic_name(text, name);
        if (std::strcmp(name, want) != 0) continue;
        copy_text(out.name, sizeof out.name, name);
        out.start = file.offset();
        // Blank lines that only part this topic from the next are not
        // shown.
        out.lines = out.longest = 0;
        int read = 0;
        while (file.line(text, length) && !starts_topic(text)) {
            ++read;
            out.longest = std::max(out.longest, length);
            if (std::strspn(text, " \t") < static_cast<size_t>(length)) out.lines = read;
        }
        return true;
    }
    return false;
}

// "(PAGE n)" on the top border; a shorter number leaves no digits of the
// last one behind.
void show_page(int top, int left, int attr, int page) {
    scr_repc(top, left + 1, attr, 0xCD, 10);
    scr_printf(top, left + 1, attr, "(PAGE %1.1d)", page);
}

bool quits(int key) { return key == KEY_ESC || key == 'N' || key == 'n'; }

void hide_pointer() {
    if (input_context.mouse_present && kbd_mouse_hide) kbd_mouse_hide(&input_context);
}
void show_pointer() {
    if (input_context.mouse_present && kbd_mouse_show) kbd_mouse_show(&input_context);
}

// The window and its pages. Returns when the user closes it.
void show_pages(HelpFile& file, const Topic& topic) {
    int rows = std::clamp<int>(video_state.rows, 3, 50);
    int height = topic.lines + 2;
    int top = std::max(1, (rows - height) / 2);
    int bottom = top + height - 1;
    const char* footer = kFooter;
    if (bottom > rows - 2) {
        bottom = rows - 2;
        footer = kPagedFooter;
    }
    int min_width = std::max(kMinWidth, static_cast<int>(std::strlen(footer)) + 4);
    int width = std::clamp(topic.longest + 2, min_width, 80);
    int left = (80 - width) / 2;
    int right = left + width - 1;
    int per_page = std::max(1, bottom - top - 1);
    int attr = colour_attr(cfg().message_colour);

    win_open(top, left, bottom, right, attr, attr, video_state.win_style_base + WIN_FRAME_SHADOW, "HELP", footer);
    scr_printf(top, right - 10, attr, "{%8.8s}", topic.name);
    char text[kLineBytes];
    for (;;) {
        if (cursor_tracking) cur_set(top + 1, left + 1);
        if (!file.seek(topic.start)) return;
        int page = 1;
        show_page(top, left, attr, page);
        int on_page = 0;
        int length = 0;
        for (int i = 0; i < topic.lines && file.line(text, length); ++i) {
            if (on_page == per_page) {
                if (quits(kbd_get(&input_context, KBD_NORMAL))) return;
                scr_clear_inside(top, left, bottom, right, attr);
                show_page(top, left, attr, ++page);
                on_page = 0;
            }
            scr_puts(top + 1 + on_page, left + 1, attr, text);
            ++on_page;
        }
        if (quits(kbd_get(&input_context, KBD_NORMAL))) return;
        scr_clear_inside(top, left, bottom, right, attr);
    }
}

void show_current() { help_show(nullptr); }
int macro_help(MenuItem* item) { return help_topic_item(item); }

}  // namespace

void help_install(const char* path, int hot_key) {
    copy_text(help_path, sizeof help_path, path ? path : "");
    kbd_set_hot_key(hot_key, show_current);
    menu_set_action(MENU_ACT_MACRO_HELP, macro_help);
}

int help_lookup(const char* topic, int& lines, int& longest) {
    lines = longest = 0;
    HelpFile file;
    Topic found;
    if (!topic || !file.open(help_path) || !find_topic(file, topic, found)) return 1;
    lines = found.lines;
    longest = found.longest;
    return 0;
}

int help_show(const char* topic) {
    if (help_showing) return 0;
    HelpFile file;
    if (!file.open(help_path)) return 0;
    if (!topic) topic = current_help_topic;
    if (!topic) return 0;
    Topic found;
    if (!find_topic(file, topic, found)) return 0;
    FarPtr saved = dos_farmalloc(kScreenBytes);
    if (saved.is_null()) return 0;

    int rows = std::clamp<int>(video_state.rows, 1, 50);
    hide_pointer();
    scr_get_rect(0, 0, rows - 1, 79, saved.host());
    show_pointer();
    help_showing = 1;
    int cursor_row = 0, cursor_col = 0;
    cur_get(cursor_row, cursor_col);

    show_pages(file, found);

    file.close();
    hide_pointer();
    scr_put_rect(0, 0, rows - 1, 79, saved.host());
    show_pointer();
    dos_farfree(saved);
    cur_set(cursor_row, cursor_col);
    help_showing = 0;
    return 0;
}

int help_topic_item(const MenuItem* item) {
    if (item && !item->help_topic.is_null()) help_show(item->help_topic.str());
    return 0;
}
