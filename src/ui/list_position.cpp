/*
 * Moves the top and highlighted entries of a paged list by index arithmetic, through the caller's
 * references and with no state of its own.
 */
#include "ui/list_position.h"

#include <algorithm>

int view_down(int& top, int& current, int count, int page) {
    if (count <= 0 || current >= count - 1) return 0;
    ++current;
    // With page 5, top 0 and current 4, one step makes current 5 and top 1.
    if (page > 0 && current > top + page - 1) top = current - page + 1;
    return 1;
}

int view_up(int& top, int& current, int /*count*/, int /*page*/) {
    if (current <= 0) return 0;
    --current;
    if (current < top) top = current;
    return 1;
}

int view_page_down(int& top, int& current, int count, int page) {
    if (page <= 0 || count <= page || top + page >= count) return 0;
    top += page;
    current = top;
    return 1;
}

int view_page_up(int& top, int& current, int count, int page) {
    if (page <= 0 || count <= page || top <= 0) return 0;
    top = std::max(0, top - page);
    current = top;
    return 1;
}

int view_page_top(int& top, int& current, int count, int /*page*/) {
    if (count <= 0 || current == top) return 0;
    current = top;
    return 1;
}

int view_page_bottom(int& top, int& current, int count, int page) {
    if (count <= 0 || page <= 0) return 0;
    int last = std::min(top + page - 1, count - 1);
    // Keeps the highlight from landing above the page when top lies past the last entry.
    if (last < top) last = top;
    if (current == last) return 0;
    current = last;
    return 1;
}

int view_last_page(int& top, int& current, int count, int page) {
    // 12 entries on pages of 5 give top 7; an empty list, or one shorter than a page, gives 0.
    int new_top = std::max(0, count - std::max(page, 1));
    if (top == new_top && current == new_top) return 0;
    top = current = new_top;
    return 1;
}

int view_first(int& top, int& current, int /*count*/, int /*page*/) {
    if (top == 0 && current == 0) return 0;
    top = current = 0;
    return 1;
}
