// Reading archives with unar and lsar, for the kinds no Debian tool can
// write (ZOO, RAR).
//
// unar matches member names with case and its own wildcards, and reports
// an empty match as success, so members are chosen here, by the DOS rules,
// from lsar's listing, and handed to unar by their index.
#pragma once

#include <string>
#include <vector>

#include "lib/staging.h"

namespace adapt {

struct Entry {
    long index = 0;
    std::string name;        // as lsar gives it, "/" between directories
    bool directory = false;
};

// The entries lsar lists; false when it cannot read the archive.
bool lsar_entries(const std::string& archive, const std::string& password, std::vector<Entry>& out);

struct UnarExtract {
    std::string archive;                 // absolute host path
    std::string password;                // empty: none
    std::vector<std::string> patterns;   // empty: every member
    bool flatten = false;                // members under their last name only
    Existing existing = Existing::ask;
};

// Extracts into the current directory through a staging directory.
int unar_extract(const UnarExtract& x);
// lsar -t; lsar -l.
int lsar_test(const std::string& archive, const std::string& password);
int lsar_list(const std::string& archive, const std::string& password);

}  // namespace adapt
