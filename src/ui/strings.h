// Text routines on NUL-terminated strings of code page 437 characters,
// changed in place. A routine that lengthens a string writes into the
// caller's buffer, which the caller sizes for the longest result. A blank is
// the space character only; case folding touches only the ASCII letters.
#pragma once

#include <cstddef>

// Number of occurrences of `c` in `s` (a NUL never occurs).
int count_char(const char* s, char c);
// Fields separated by `sep`: 0 for "", 1 when `sep` does not occur, else the
// separators plus 1 unless the last separator ends the string.
int count_fields(const char* s, char sep);
// Copies field `n` (from 1) of `s`, at most `max_len` characters, into `out`
// (which holds max_len + 1 bytes). Returns `out`, or null when the field is
// empty or beyond the last one (then `out` is "").
char* get_field(const char* s, int n, char* out, char sep, int max_len);

// Puts `text` in front of `dest`.
void text_prepend(char* dest, const char* text);
// Removes `count` characters at `pos` (fewer when the string ends first); a
// position at or past the end changes nothing.
char* text_delete(char* s, int pos, int count);
// Inserts `text` before position `pos`, which must lie inside the string
// (inserting at the end is not done).
char* text_insert_at(char* s, const char* text, int pos);
// Removes the first occurrence of `word`, ignoring case. 1 when removed.
int text_remove_word(const char* word, char* s);
void text_remove_char(char* s, char c);
void text_replace_char(char* s, char old_c, char new_c);
// First occurrence of `text` in `s` ignoring case, or null. An empty text is
// found at the start of a non-empty string; nothing is found in "".
char* text_find_nocase(char* s, const char* text);
const char* text_find_nocase(const char* s, const char* text);
// Replaces the first occurrence of `old_text` (ignoring case, or exactly)
// by `new_text`: 0 when replaced, 1 when not found or when 256 or more
// characters follow the occurrence (the string is then unchanged).
int text_replace(char* s, const char* old_text, const char* new_text);
int text_replace_exact(char* s, const char* old_text, const char* new_text);
// Appends blanks up to `width` characters; a longer string is unchanged.
char* text_pad(char* s, int width);
void text_ltrim(char* s);
// Removes trailing blanks; returns the new length.
int text_rtrim(char* s);
int text_has_char(const char* s, char c);
// Appends each text of the list, which ends with a null pointer.
char* text_append_list(char* s, ...) __attribute__((sentinel));
// `dest` becomes the texts of the list one after the other (the list ends
// with a null pointer); an empty list leaves it unchanged.
char* text_concat(char* dest, ...) __attribute__((sentinel));

// Bounded copies into fixed buffers of `size` bytes: at most size - 1
// characters and the NUL (a null source copies nothing).
void copy_text(char* dst, size_t size, const char* src);
void append_text(char* dst, size_t size, const char* text);
// Upper case of the ASCII letters only; other bytes are left as they are.
char char_upper(char c);
char char_lower(char c);
void text_upper(char* s);
// An ASCII letter (a drive letter, for instance).
bool char_is_letter(char c);
// Compares at most `n` characters as strncmp does, with the ASCII letters
// upper-cased: < 0, 0 or > 0 (bytes compared unsigned).
int text_compare_nocase(const char* a, const char* b, size_t n);
// The same texts but for the case of the ASCII letters.
bool text_equal_nocase(const char* a, const char* b);
// Whether a file specification holds "*" or "?".
bool text_has_wildcard(const char* s);
// Runs of backslashes become one backslash, in place.
void text_squeeze_backslashes(char* s);
