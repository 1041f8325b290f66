// Placeholder: the DOS file services are being written; this keeps the
// tree building until they land.
#include "pc/dos_files.h"

namespace {
FarPtr dta;
}

FarPtr dos_get_dta() { return dta; }
void dos_set_dta(FarPtr p) { dta = p; }

namespace pc {
void files_init(const std::string&) {}
std::string dos_path_of_host(const std::string&) { return {}; }
std::string host_path_of(const char*) { return {}; }
}  // namespace pc
