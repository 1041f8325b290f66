/*
 * Matches a file name against a DOS pattern with "*" and "?", ignoring ASCII case. wild_match
 * splits both at the first dot and needs the extensions and the names to match separately; it
 * works on copies because wild_match_part upper-cases its arguments in place.
 */
#include "ui/wildcard.h"

#include <cstring>

namespace {

void upper_ascii(char* s) {
    for (; *s; ++s) {
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
    }
}

// Splits `text` at its first "." into the two part buffers.
void split_parts(const char* text, char* name_part, char* ext_part, const char* ext_default) {
    char copy[16];
    // Keeps 15 characters at most, so either part fits the callers' 16-byte buffers.
    std::strncpy(copy, text, 15);
    copy[15] = 0;
    char* dot = std::strchr(copy, '.');
    if (dot) {
        *dot = 0;
        std::strcpy(ext_part, dot + 1);
    } else {
        std::strcpy(ext_part, ext_default);
    }
    std::strcpy(name_part, copy);
}

}  // namespace

int wild_match_part(char* name, char* pattern) {
    upper_ascii(name);
    upper_ascii(pattern);
    const char* n = name;
    const char* p = pattern;
    while (*n) {
        if (*p == '*') {
            char c = p[1];
            if (c == 0) return 1;
            while (*n && *n != c) ++n;
            if (!*n) return std::strcmp(p + 1, "*") == 0;
            ++p;
        }
        if (*p != '?' && *p != *n) return 0;
        ++n;
        ++p;
    }
    // A leftover "*" may stand for nothing: "AB" matches "AB*".
    return *p == 0 || std::strcmp(p, "*") == 0;
}

int wild_match(const char* name, const char* pattern) {
    if (std::strcmp(pattern, "*.*") == 0) return 1;
    char name_part[16], name_ext[16], pat_part[16], pat_ext[16];
    split_parts(name, name_part, name_ext, "");
    // A pattern without a dot accepts any extension.
    split_parts(pattern, pat_part, pat_ext, "*");
    return wild_match_part(name_ext, pat_ext) && wild_match_part(name_part, pat_part);
}
