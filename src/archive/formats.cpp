#include "archive/formats.h"

// The order of the probe tests decides between formats whose signatures
// could both match (a PAK file also passes the ARC test, and the tests of
// the compressed-program marks hold back ARC and ZOO only); the searches run
// in the same order (ARJ, then RAR, then ZIP). ARJ has no probe test: its
// search finds plain archives as well as self-extractors.
const ArchiveFormat* const archive_formats[] = {
    &format_arj, &format_rar, &format_ms_compressed, &format_hap, &format_uc2, &format_pak, &format_sqz,
    &format_lzh, &format_zip, &format_zip_backup, &format_arc, &format_zoo, nullptr,
};

const ArchiveFormat* archive_format(int kind) {
    for (const ArchiveFormat* const* f = archive_formats; *f; ++f) {
        if ((*f)->kind == kind) return *f;
    }
    return nullptr;
}
