// UC2 archives: recognised by their signature; their directories are not
// read by TRUX itself.
#include <cstring>

#include "archive/reader_start.h"

namespace {

const uint8_t kUc2Signature[] = {'U', 'C', '2', 0x1A};

bool uc2_bid(const ProbeBytes& p) { return std::memcmp(p.at, kUc2Signature, sizeof kUc2Signature) == 0; }

const char* const kMethodNames[] = {" ", "OS/2-EA", " ", " ", " ", " ", " ", " ", " ", " ", " "};

}  // namespace

const ArchiveFormat format_uc2 = {
    KIND_UC2, "UC2", "", uc2_bid, nullptr, nullptr, nullptr, nullptr, kMethodNames, 11,
};
