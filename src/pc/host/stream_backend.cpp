// The back-end without a terminal whose console output reaches the host's
// standard output, so that it can be piped or redirected: the command-line
// tools', and the program's own when it has no terminal. Video memory is
// only memory, as in the headless back-end.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "pc/host/backend.h"

namespace pc {
namespace {

constexpr size_t kConsoleBufferBytes = 16384;

class StreamBackend : public HeadlessBackend {
public:
    explicit StreamBackend(bool screen) { shows_screen = screen; }
    ~StreamBackend() override { write_out(); }
    void console_write(const char* data, size_t n) override {
        pending_.append(data, n);
        if (pending_.size() >= kConsoleBufferBytes) write_out();
    }
    void flush() override { write_out(); }
    void wait_input(int ms) override {
        write_out();
        HeadlessBackend::wait_input(ms);
    }
    void wait_time(int ms) override {
        write_out();
        HeadlessBackend::wait_time(ms);
    }
    void suspend() override {
        write_out();
        HeadlessBackend::suspend();
    }
    void shutdown() override { write_out(); }

private:
    void write_out() {
        const char* p = pending_.data();
        size_t n = pending_.size();
        while (n > 0) {
            ssize_t w = ::write(STDOUT_FILENO, p, n);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) break;
            p += w;
            n -= static_cast<size_t>(w);
        }
        pending_.clear();
    }
    std::string pending_;
};

}  // namespace

std::unique_ptr<Backend> make_stream_backend(bool shows_screen) {
    return std::make_unique<StreamBackend>(shows_screen);
}

}  // namespace pc
