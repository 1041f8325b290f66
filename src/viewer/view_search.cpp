// The viewer's search: F (any case), S (exact case) and A (again). The text
// is kept between searches and between views; each line is searched with
// the Boyer-Moore-Horspool method.
#include <cstring>

#include "pc/machine.h"
#include "ui/history.h"
#include "ui/kbd.h"
#include "ui/screen.h"
#include "ui/strings.h"
#include "ui/window.h"
#include "viewer/view_state.h"

namespace {

constexpr int kTextSize = 51;   // 50 characters and the NUL

struct Search {
    char text[kTextSize];
    bool case_sensitive;
    int length;
    uint8_t case_map[256];
    int shift[256];
};
// The kept text belongs to one run of the program.
Search search;
[[maybe_unused]] const bool reset_registered = pc::on_boot([] { search = Search{}; });

Search& kept() { return search; }

void build_tables(Search& s) {
    s.length = static_cast<int>(std::strlen(s.text));
    for (int c = 0; c < 256; ++c)
        s.case_map[c] = static_cast<uint8_t>(!s.case_sensitive && c >= 'A' && c <= 'Z' ? c + 0x20 : c);
    for (int& e : s.shift) e = s.length;
    const auto* t = reinterpret_cast<const uint8_t*>(s.text);
    for (int i = 0; i < s.length - 1; ++i) s.shift[s.case_map[t[i]]] = s.length - 1 - i;
}

// The rows a search draws over: the find panel and the status row.
struct SavedRows {
    uint8_t panel[3 * 79 * 2];
    uint8_t status[80 * 2];
    bool has_panel = false;
    int status_row = -1;
    void restore() {
        if (has_panel) scr_put_rect(1, 1, 3, 79, panel);
        if (status_row >= 0) scr_put_rect(status_row, 0, status_row, 79, status);
        has_panel = false;
        status_row = -1;
    }
};

void status_message(const ViewState& v, const char* text) {
    if (v.status) scr_printf(v.status_row, 0, v.text_attr, "%-80.80s", text);
}

// The find panel: false when the search is cancelled (Esc, which keeps
// the text there was, or an empty text).
bool ask_text(ViewState& v, Search& s, SavedRows& saved) {
    scr_get_rect(1, 1, 3, 79, saved.panel);
    saved.has_panel = true;
    win_open(1, 1, 3, 79, v.highlight_attr, v.highlight_attr, WIN_FRAME, "FIND PANEL",
             "Press ESC to CANCEL -  ENTER to ACCEPT");
    char before[kTextSize];
    copy_text(before, sizeof before, s.text);
    int key = history_edit_line(HIST_SEARCH, 2, 2, 0, s.case_sensitive ? "Find(case-sen):" : "Find:", s.text,
                                kTextSize, v.highlight_attr);
    if (key == KEY_ESC) copy_text(s.text, sizeof s.text, before);
    return key != KEY_ESC && s.text[0];
}

}  // namespace

int view_search_in(const uint8_t* line, int n) {
    const Search& s = search;
    int len = s.length;
    if (len <= 0 || n < len) return -1;
    const auto* t = reinterpret_cast<const uint8_t*>(s.text);
    for (int i = 0; i <= n - len;) {
        int j = len - 1;
        while (j >= 0 && s.case_map[line[i + j]] == s.case_map[t[j]]) --j;
        if (j < 0) return i;
        i += s.shift[s.case_map[line[i + len - 1]]];
    }
    return -1;
}

void view_search(ViewState& v, int key) {
    Search& s = kept();
    bool again = key == 'A' || key == 'a';
    if (!again) s.case_sensitive = key == 'S' || key == 's';
    SavedRows saved;
    if (v.status) {
        scr_get_rect(v.status_row, 0, v.status_row, 79, saved.status);
        saved.status_row = v.status_row;
    }
    if ((!again || !s.text[0]) && !ask_text(v, s, saved)) {
        saved.restore();
        return;
    }
    build_tables(s);

    // From the start of the file when the screen shows its start (and is
    // not the screen of a find, which would be found again), else after
    // the last row shown.
    uint32_t from = v.starts[0] == 0 && !v.showing_find ? 0 : v.starts[v.shown];
    status_message(v, "Searching...");
    vb_seek(v.file, from);
    uint32_t line_start = 0;
    int col = -1;
    while (col < 0) {
        line_start = vb_tell(v.file);
        if (!view_read_text_line(v)) break;
        col = view_search_in(reinterpret_cast<const uint8_t*>(v.line), static_cast<int>(std::strlen(v.line)));
    }
    if (col < 0) {
        if (v.status) {
            status_message(v, "Not Found. (press any key)");
            kbd_get(&input_context, KBD_NORMAL);
        }
        saved.restore();
        vb_seek(v.file, v.starts[v.shown]);
        return;
    }

    v.line_no = -1;
    v.found = true;
    uint32_t after = vb_tell(v.file);
    if (!v.hex) {
        // The text must be seen: from the line's start when it fits there,
        // else from the 5-column step where it begins.
        v.offset = col + s.length <= v.width ? 0 : col - col % 5;
    } else {
        // The hex row holding the text's first byte ends the rows gone back
        // over below.
        uint32_t at = line_start + static_cast<uint32_t>(col);
        if (at >= v.file.length) at = v.file.length ? v.file.length - 1 : 0;
        after = at - at % kHexRowBytes + kHexRowBytes;
    }
    saved.restore();
    // The found row near the middle of the inside.
    vb_seek(v.file, after);
    for (int i = 0; i < (v.rows + 1) / 2 && view_back_row(v); ++i) {
    }
    view_show_screen(v, vb_tell(v.file));
    v.showing_find = true;
}
