// Placeholder until the video BIOS model lands.
#include "pc/video.h"

namespace pc {
void video_init() {}
}  // namespace pc
