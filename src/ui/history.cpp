/*
 * Keeps lists of typed texts, one per kind and newest first, in a static block of DOS memory, and
 * puts them behind the text editors. The two edit wrappers loop around the plain editor: the
 * history key runs history_pick, which writes the chosen entry into the caller's buffer before the
 * editor starts again, and Enter files the text through history_add. Without the block, or for an
 * invalid kind, a list behaves as empty.
 */
#include "ui/history.h"

#include <cstring>

#include "config/config_block.h"
#include "config/startup_state.h"
#include "pc/dos/dos_memory.h"
#include "pc/machine.h"
#include "ui/edit_field.h"
#include "ui/kbd.h"
#include "ui/pick_list.h"
#include "ui/strings.h"

namespace {

constexpr int kSlot = kHistoryTextMax + 1;
// Texts are shown in a pick list at column 0, which holds 76 characters;
// longer ones are shown by their end.
constexpr int kShownMax = 76;

// The lists in the data segment, newest first.
struct HistoryStore {
    le16 count[kHistoryKinds];
    char text[kHistoryKinds][kHistoryEntries][kSlot];
};

pc::StaticBlock store_block(sizeof(HistoryStore));

HistoryStore* store() {
    FarPtr p = store_block.get();
    return p.is_null() ? nullptr : dos_ref<HistoryStore>(p);
}

bool valid_kind(int kind) { return kind >= 0 && kind < kHistoryKinds; }

// The stored count is capped so that loops over it stay inside the ten slots.
int count_of(HistoryStore* s, int kind) {
    int n = s->count[kind];
    return n > kHistoryEntries ? kHistoryEntries : n;
}

}  // namespace

void history_add(int kind, const char* text) {
    HistoryStore* s = store();
    if (!s || !valid_kind(kind) || !text) return;
    while (*text == ' ') ++text;
    // Measuring stops at 81 characters, enough to tell that a text is too long.
    size_t n = strnlen(text, kHistoryTextMax + 1);
    while (n > 0 && text[n - 1] == ' ') --n;
    if (n == 0 || n > static_cast<size_t>(kHistoryTextMax)) return;
    // A local copy keeps the text intact through the shift below, even when the caller passed a
    // pointer from history_entry.
    char entry[kSlot];
    std::memcpy(entry, text, n);
    entry[n] = 0;

    int count = count_of(s, kind);
    // With 3 entries and no match this is 3, the first free slot; with 10 it is 9, so the oldest
    // is overwritten. A match puts its own index here, and only the entries newer than it move
    // down.
    int found = count < kHistoryEntries ? count : kHistoryEntries - 1;   // the slot that goes
    for (int i = 0; i < count; ++i)
        if (text_equal_nocase(s->text[kind][i], entry)) {
            found = i;
            break;
        }
    if (found == count) s->count[kind] = static_cast<uint16_t>(count + 1);
    std::memmove(s->text[kind][1], s->text[kind][0], static_cast<size_t>(found) * kSlot);
    std::memcpy(s->text[kind][0], entry, n + 1);
}

int history_count(int kind) {
    HistoryStore* s = store();
    return s && valid_kind(kind) ? count_of(s, kind) : 0;
}

const char* history_entry(int kind, int index) {
    HistoryStore* s = store();
    if (!s || !valid_kind(kind) || index < 0 || index >= count_of(s, kind)) return nullptr;
    return s->text[kind][index];
}

void history_clear() {
    HistoryStore* s = store();
    if (s) std::memset(s, 0, sizeof *s);
}

int history_pick(int kind, char* buffer, int size) {
    if (!buffer || size < 2) return 0;
    // Only the entries the caller's field can hold are offered.
    const char* entries[kHistoryEntries];
    char shown[kHistoryEntries][kShownMax + 1];
    const char* texts[kHistoryEntries];
    int n = 0;
    for (int i = 0; i < history_count(kind); ++i) {
        const char* e = history_entry(kind, i);
        int len = static_cast<int>(std::strlen(e));
        if (len > size - 1) continue;
        entries[n] = e;
        if (len > kShownMax) {
            std::memcpy(shown[n], "...", 3);
            // An 80-character entry shows as "..." and its last 73 characters, copied from offset
            // 7 together with the NUL.
            std::memcpy(shown[n] + 3, e + len - (kShownMax - 3), kShownMax - 3 + 1);
        } else {
            std::memcpy(shown[n], e, static_cast<size_t>(len) + 1);
        }
        texts[n] = shown[n];
        ++n;
    }
    if (n == 0) return 0;
    FarPtr items = pick_items_make(texts, n);
    if (items.is_null()) return 0;
    const char* saved_topic = current_help_topic;
    current_help_topic = "history";
    int chosen = pick_list(colour_attr(cfg().pick_colour), colour_attr(cfg().pick_selection_colour), items,
                           "Highlight an earlier entry", "and press the Enter key.", 0, PICK_NO_TAGS);
    current_help_topic = saved_topic;
    dos_farfree(items);
    if (chosen < 0 || chosen >= n) return 0;
    // The choice counts only the offered entries, so it indexes entries and not the store; the
    // length test above ensures that the NUL fits too.
    std::memcpy(buffer, entries[chosen], std::strlen(entries[chosen]) + 1);
    return 1;
}

int history_edit_field(int kind, int row, int col, char* buffer, int length, int attr, int width) {
    for (;;) {
        int key = edit_field(row, col, buffer, length, attr, width);
        if (key == KEY_HISTORY && buffer && length > 0) {
            // Here length leaves out the NUL, so buffer must have length + 1 bytes, while maxlen
            // in history_edit_line counts it. Leaving the list without a choice keeps the text,
            // and editing resumes.
            history_pick(kind, buffer, length + 1);
            continue;
        }
        if (key == KEY_ENTER && buffer) history_add(kind, buffer);
        return key;
    }
}

int history_edit_line(int kind, int row, int col, int width, const char* prompt, char* buffer, int maxlen,
                      int attr) {
    for (;;) {
        int key = edit_line(row, col, width, prompt, buffer, maxlen, attr);
        if (key == KEY_HISTORY && buffer && maxlen > 1) {
            history_pick(kind, buffer, maxlen);
            continue;
        }
        if (key == KEY_ENTER && buffer && maxlen > 1) history_add(kind, buffer);
        return key;
    }
}
