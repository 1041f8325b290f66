// The pick list the option dialogs choose or tag items with: a framed
// "CHOOSE" box of items under an optional two-line header.
#pragma once

#include <cstdint>

#include "pc/memory.h"

// One line, in an array ended by an item whose text is null (6 bytes each).
struct PickItem {
    le16 tagged;   // read and written by the pick list in the tag modes
    FarPtr text;
};
static_assert(sizeof(PickItem) == 6);

enum PickTagMode {
    PICK_NO_TAGS = 0,
    PICK_TAG_MANY = 1,
    PICK_TAG_ONE = 2,   // tagging an item untags every other one
};

// Shows the items (text lines may be null; left column 0 = column 0) and
// returns the index highlighted when Enter is pressed, or -1 on Esc, when
// the list is empty or does not fit the screen (then nothing is drawn), or
// when there is no memory for the screen save.
int pick_list(int normal_attr, int highlight_attr, FarPtr items, const char* line1, const char* line2,
              int left, int tag_mode);

// A pick-list array in DOS memory with copies of the texts (count + 1
// items, the last ending the list); null when memory is short. Free it
// with dos_farfree.
FarPtr pick_items_make(const char* const* texts, int count);
// Items before the ending one.
int pick_items_count(FarPtr items);
// Index of the first tagged item, or -1.
int pick_first_tagged(FarPtr items);
