// DOS wildcard matching of 8.3 names: name and extension are matched
// separately, "*" takes everything up to the first occurrence of the
// character after it (never backtracking), "?" takes any one character.
#pragma once

// 1 when `name` matches `pattern` (each at most 15 characters are used).
int wild_match(const char* name, const char* pattern);
// Matches one part; upper-cases both arguments in place.
int wild_match_part(char* name, char* pattern);
