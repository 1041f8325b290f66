// The back-end of the command-line tools: no screen (video memory is only
// memory, as in the headless back-end) and console output written as it is
// to the host's standard output, so that it can be piped or redirected.
#include <unistd.h>

#include <cerrno>

#include "pc/host/backend.h"

namespace pc {
namespace {

class StreamBackend : public HeadlessBackend {
public:
    void console_write(const char* data, size_t n) override {
        while (n > 0) {
            ssize_t w = ::write(STDOUT_FILENO, data, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return;
            data += w;
            n -= static_cast<size_t>(w);
        }
    }
};

}  // namespace

std::unique_ptr<Backend> make_stream_backend() { return std::make_unique<StreamBackend>(); }

}  // namespace pc
