/*
 * Edits NUL-terminated strings in place, compares and searches them, and counts or extracts
 * separated fields. The routines that ignore case share char_upper, which changes only a to z, so
 * other characters must match exactly. Prepending, inserting, replacing, padding and joining are
 * not told the size of the buffer, so the caller must leave room for the longer result; copy_text
 * and append_text are given the size and cut the text to it.
 */
#include "ui/strings.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// The tail after a replaced occurrence is moved as a whole; longer tails are
// refused so that a template can never be pushed far past its buffer.
constexpr size_t kMaxReplaceTail = 256;

const char* find_exact(const char* s, const char* text) {
    // An empty string holds no match, not even for an empty text, where strstr would report one.
    // text_find_nocase behaves the same way.
    if (!*s) return nullptr;
    return std::strstr(s, text);
}

int replace_at(char* hit, size_t old_len, const char* new_text) {
    char* tail = hit + old_len;
    size_t tail_len = std::strlen(tail);
    // Refused before anything is moved, so the string is unchanged when 1 is returned.
    if (tail_len >= kMaxReplaceTail) return 1;
    size_t new_len = std::strlen(new_text);
    // The tail moves first, since a longer new text would overwrite its start. Putting "12345" for
    // "AB" in "xABy" moves "y" from index 3 to 6; the extra byte is the NUL.
    std::memmove(hit + new_len, tail, tail_len + 1);
    std::memcpy(hit, new_text, new_len);
    return 0;
}

}  // namespace

int count_char(const char* s, char c) {
    int n = 0;
    if (c == 0) return 0;
    for (; *s; ++s) n += (*s == c);
    return n;
}

int count_fields(const char* s, char sep) {
    if (!*s) return 0;
    int seps = count_char(s, sep);
    if (seps == 0) return 1;
    size_t len = std::strlen(s);
    // A separator at the end closes the last field and opens no new one, so "A;B" and "A;B;" both
    // have 2 fields, while ";A" has 2 with the first one empty.
    return s[len - 1] == sep ? seps : seps + 1;
}

char* get_field(const char* s, int n, char* out, char sep, int max_len) {
    out[0] = 0;
    // Fields count from 1. When there are too few, s stops at the NUL and the field comes out
    // empty.
    for (int i = 1; i < n; ++i) {
        while (*s && *s != sep) ++s;
        if (*s) ++s;
    }
    int len = 0;
    // max_len does not include the NUL, so out needs max_len + 1 bytes.
    while (len < max_len && s[len] && s[len] != sep) {
        out[len] = s[len];
        ++len;
    }
    out[len] = 0;
    // Null stands for an empty field as well as a missing one; out holds an empty string in both
    // cases.
    return len ? out : nullptr;
}

void text_prepend(char* dest, const char* text) {
    size_t add = std::strlen(text);
    std::memmove(dest + add, dest, std::strlen(dest) + 1);
    std::memmove(dest, text, add);
}

char* text_delete(char* s, int pos, int count) {
    int len = static_cast<int>(std::strlen(s));
    if (pos < 0 || pos >= len || count <= 0) return s;
    // Asking for 10 characters from position 3 of "ABCDE" removes the last 2.
    if (count > len - pos) count = len - pos;
    std::memmove(s + pos, s + pos + count, static_cast<size_t>(len - pos - count) + 1);
    return s;
}

char* text_insert_at(char* s, const char* text, int pos) {
    int len = static_cast<int>(std::strlen(s));
    size_t add = std::strlen(text);
    // The position just past the end is refused too, so this neither appends nor fills an empty
    // string.
    if (add == 0 || pos < 0 || pos >= len) return s;
    std::memmove(s + pos + add, s + pos, static_cast<size_t>(len - pos) + 1);
    std::memcpy(s + pos, text, add);
    return s;
}

int text_remove_word(const char* word, char* s) {
    size_t wlen = std::strlen(word);
    size_t slen = std::strlen(s);
    if (wlen > slen) return 0;
    for (size_t pos = 0; pos + wlen <= slen; ++pos) {
        size_t i = 0;
        while (i < wlen && char_upper(s[pos + i]) == char_upper(word[i])) ++i;
        if (i == wlen) {
            // Removes the first match only and pays no heed to word limits: "art" is also taken
            // out of "START".
            std::memmove(s + pos, s + pos + wlen, slen - pos - wlen + 1);
            return 1;
        }
    }
    return 0;
}

void text_remove_char(char* s, char c) {
    if (c == 0) return;
    char* out = s;
    // out never gets ahead of s, so a character is read before its place can be overwritten.
    for (; *s; ++s) {
        if (*s != c) *out++ = *s;
    }
    *out = 0;
}

void text_replace_char(char* s, char old_c, char new_c) {
    if (old_c == 0) return;
    for (; *s; ++s) {
        if (*s == old_c) *s = new_c;
    }
}

const char* text_find_nocase(const char* s, const char* text) {
    for (; *s; ++s) {
        // The comparison cannot run past the end of s, because its NUL differs from any character
        // left in text.
        size_t i = 0;
        while (text[i] && char_upper(s[i]) == char_upper(text[i])) ++i;
        if (!text[i]) return s;
    }
    return nullptr;
}

char* text_find_nocase(char* s, const char* text) {
    return const_cast<char*>(text_find_nocase(static_cast<const char*>(s), text));
}

int text_replace(char* s, const char* old_text, const char* new_text) {
    char* hit = text_find_nocase(s, old_text);
    if (!hit) return 1;
    // Only the first match is replaced, and 1 can mean either no match or a tail too long to move.
    return replace_at(hit, std::strlen(old_text), new_text);
}

int text_replace_exact(char* s, const char* old_text, const char* new_text) {
    char* hit = const_cast<char*>(find_exact(s, old_text));
    if (!hit) return 1;
    return replace_at(hit, std::strlen(old_text), new_text);
}

char* text_pad(char* s, int width) {
    int len = static_cast<int>(std::strlen(s));
    while (len < width) s[len++] = ' ';
    // A string already as long as width or longer is left whole, not cut.
    s[len] = 0;
    return s;
}

void text_ltrim(char* s) {
    size_t lead = 0;
    while (s[lead] == ' ') ++lead;
    if (lead) std::memmove(s, s + lead, std::strlen(s + lead) + 1);
}

int text_rtrim(char* s) {
    size_t len = std::strlen(s);
    while (len > 0 && s[len - 1] == ' ') --len;
    s[len] = 0;
    return static_cast<int>(len);
}

// strchr would find the terminating NUL, so a c of 0 is ruled out first.
int text_has_char(const char* s, char c) { return c != 0 && std::strchr(s, c) != nullptr; }

char* text_append_list(char* s, ...) {
    va_list ap;
    va_start(ap, s);
    size_t len = std::strlen(s);
    // The list must end with a null pointer of type const char*; a plain 0 need not have a
    // pointer's size.
    while (const char* t = va_arg(ap, const char*)) {
        size_t add = std::strlen(t);
        std::memmove(s + len, t, add);
        len += add;
        s[len] = 0;
    }
    va_end(ap);
    return s;
}

char* text_concat(char* dest, ...) {
    va_list ap;
    va_start(ap, dest);
    const char* t = va_arg(ap, const char*);
    // With no text at all, dest is left as it was and not emptied.
    if (t) {
        // The first text may be the destination itself: it then stays put.
        size_t len = std::strlen(t);
        if (t != dest) std::memmove(dest, t, len);
        dest[len] = 0;
        while ((t = va_arg(ap, const char*)) != nullptr) {
            size_t add = std::strlen(t);
            std::memmove(dest + len, t, add);
            len += add;
            dest[len] = 0;
        }
    }
    va_end(ap);
    return dest;
}

void copy_text(char* dst, size_t size, const char* src) {
    if (size == 0) return;
    // Reads at most size - 1 characters of src: size 5 and "ABCDEFG" give "ABCD". A null src gives
    // an empty string.
    size_t n = src ? strnlen(src, size - 1) : 0;
    std::memmove(dst, src ? src : "", n);
    dst[n] = 0;
}

void append_text(char* dst, size_t size, const char* text) {
    size_t n = strnlen(dst, size);
    // If dst has no NUL within size, n equals size and nothing is written.
    if (n < size) copy_text(dst + n, size - n, text);
}

char char_upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

char char_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

void text_upper(char* s) {
    for (; *s; ++s) *s = char_upper(*s);
}

bool char_is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int text_compare_nocase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        // Compared as unsigned, so characters above 0x7F sort after the letters and not before
        // them.
        unsigned char ca = static_cast<unsigned char>(char_upper(a[i]));
        unsigned char cb = static_cast<unsigned char>(char_upper(b[i]));
        if (ca != cb) return ca < cb ? -1 : 1;
        // Both strings end here. text_equal_nocase passes SIZE_MAX for n and depends on this stop.
        if (ca == 0) return 0;
    }
    return 0;
}

bool text_equal_nocase(const char* a, const char* b) { return text_compare_nocase(a, b, SIZE_MAX) == 0; }

bool text_has_wildcard(const char* s) { return std::strchr(s, '*') || std::strchr(s, '?'); }

void text_squeeze_backslashes(char* s) {
    char* out = s;
    for (const char* p = s; *p; ++p) {
        // The test looks at the last character kept, not the last one read, so a run of any length
        // shrinks to one backslash.
        if (*p == '\\' && out > s && out[-1] == '\\') continue;
        *out++ = *p;
    }
    *out = 0;
}
