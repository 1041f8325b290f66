// The member names of LZH and ARJ archives, read from their headers.
//
// jlha reports every outcome with status 0 and lhasa stops quietly at a
// header it cannot read, so what they leave is checked here: every header
// whole and checked, the chain ending where it should, and the names it
// holds. arj reports a delete that matched nothing as success; the names
// before and after tell.
#pragma once

#include <string>
#include <vector>

namespace adapt {

struct Directory {
    bool ok = false;                  // read to its end without a fault
    std::string fault;                // what was wrong, when not ok
    std::vector<std::string> names;   // directory and name, "/" between
    std::vector<std::string> stored;  // the same as the headers hold them
};

Directory lzh_directory(const std::string& path);
Directory arj_directory(const std::string& path);

// True when `names` holds `name`, without regard to case.
bool has_name(const std::vector<std::string>& names, const std::string& name);

}  // namespace adapt
