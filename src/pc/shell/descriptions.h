// The one-line file descriptions 4DOS keeps in a "descript.ion" file in
// each directory: a line per file, its name, a blank and the description,
// ended by CR LF. What follows a ^D on a line belongs to other programs
// and is kept when the description changes; a line for another file is
// never touched. The file goes when its last line does.
#pragma once

#include <string>

namespace pc::shell {

constexpr const char* kDescriptionFile = "DESCRIPT.ION";
// 4DOS's longest description.
constexpr size_t kMaxDescription = 511;

// The description of a file (a DOS path), empty when it has none.
std::string description_of(const std::string& file);
// Sets a file's description, or removes it for an empty text; false when
// the directory's descript.ion could not be written (it is then as it was
// or gone, never half written).
bool set_description(const std::string& file, const std::string& text);
// Whether a name is that of the descriptions file, which 4DOS keeps
// hidden from wildcards.
bool is_description_file(const std::string& name);

}  // namespace pc::shell
