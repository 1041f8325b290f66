// File handles: the process's handle table in its PSP, the system file
// table behind it, and reading, writing and seeking with a read-ahead
// window so that many small reads cost no system call each.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "pc/dos/dos_clock.h"
#include "pc/dos/dos_console.h"
#include "pc/dos/dos_devices.h"
#include "pc/dos/dos_files.h"
#include "pc/dos/dos_host.h"
#include "pc/bios/printer.h"
#include "pc/dos/host_fs.h"

using namespace pc::dosfs;

namespace {

constexpr int kSftSize = 100;
constexpr int kJftSize = 20;
constexpr uint8_t kFreeHandle = 0xFF;
constexpr uint32_t kWindow = 65536;
constexpr uint16_t kSeekError = 25;
// The first entries of the file table are the devices behind the standard
// handles; they are never closed.
constexpr int kSftAux = 0, kSftCon = 1, kSftPrn = 2, kSftFirstFile = 3;

enum Kind : uint8_t { K_FREE, K_FILE, K_NUL, K_CON, K_AUX, K_PRN, K_DRIVER };

struct OpenFile {
    Kind kind = K_FREE;
    int refs = 0;
    int fd = -1;
    uint8_t access = OPEN_READ;
    uint8_t drive = 0;
    uint8_t port = 0;            // K_PRN: the printer port, 0 = LPT1
    bool written = false;
    bool time_set = false;
    bool time_pending = false;   // written after its time was set
    uint16_t set_date = 0, set_time = 0;
    uint32_t pos = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    std::unique_ptr<uint8_t[]> buf;
    uint32_t buf_start = 0, buf_len = 0;
};

OpenFile sft[kSftSize];
uint8_t fallback_jft[kJftSize];
std::string con_line;   // cooked console input not yet read

const uint8_t kStandardJft[5] = {kSftCon, kSftCon, kSftCon, kSftAux, kSftPrn};

struct Jft {
    uint8_t* p;
    uint16_t n;
};

void init_jft(uint8_t* p) {
    std::memset(p, kFreeHandle, kJftSize);
    std::memcpy(p, kStandardJft, sizeof kStandardJft);
}

// The handle table of the current process: where its PSP points (34h, with
// the count at 32h), set up on first use with the five standard handles.
// The last answer is kept, and used again while the PSP and its two fields
// are unchanged: every read and seek looks the table up.
struct JftCache {
    uint16_t psp = 0;
    uint16_t n = 0;
    uint32_t ptr = 0;
    Jft jft{nullptr, 0};
} jft_cache;

Jft jft_slow(uint16_t psp) {
    uint32_t base = pc::linear(psp, 0);
    if (psp == 0 || base + 0x100 > pc::kMemorySize) return {fallback_jft, kJftSize};
    FarPtr ptr(pc::rd16(base + 0x36), pc::rd16(base + 0x34));
    uint16_t n = pc::rd16(base + 0x32);
    if (ptr.is_null()) {
        init_jft(pc::at(base + 0x18));
        pc::wr16(base + 0x32, kJftSize);
        pc::wr16(base + 0x34, 0x18);
        pc::wr16(base + 0x36, psp);
        return {pc::at(base + 0x18), kJftSize};
    }
    if (n == 0 || n > 255 || ptr.linear() + n > pc::kMemorySize) return {pc::at(base + 0x18), kJftSize};
    return {pc::at(ptr.linear()), n};
}

[[gnu::noinline]] Jft jft_refresh(uint16_t psp) {
    Jft t = jft_slow(psp);
    if (psp != 0 && pc::linear(psp, 0) + 0x100 <= pc::kMemorySize) {
        jft_cache.psp = psp;
        std::memcpy(&jft_cache.n, pc::at(psp, 0x32), 2);
        std::memcpy(&jft_cache.ptr, pc::at(psp, 0x34), 4);
        jft_cache.jft = t;
    }
    return t;
}

inline Jft jft() {
    uint16_t psp = dos_get_psp();
    if (psp == jft_cache.psp && jft_cache.jft.p) {
        const uint8_t* f = pc::at(psp, 0x32);
        uint16_t n;
        uint32_t ptr;
        std::memcpy(&n, f, 2);
        std::memcpy(&ptr, f + 2, 4);
        if (n == jft_cache.n && ptr == jft_cache.ptr) return jft_cache.jft;
    }
    return jft_refresh(psp);
}

inline OpenFile* file_of(uint16_t handle, int* index = nullptr) {
    Jft t = jft();
    if (handle >= t.n) return nullptr;
    uint8_t i = t.p[handle];
    if (i >= kSftSize || sft[i].kind == K_FREE) return nullptr;
    if (index) *index = i;
    return &sft[i];
}

int free_handle(const Jft& t) {
    for (int h = 0; h < t.n; ++h)
        if (t.p[h] == kFreeHandle || t.p[h] >= kSftSize || sft[t.p[h]].kind == K_FREE) return h;
    return -1;
}

int free_sft() {
    for (int i = kSftFirstFile; i < kSftSize; ++i)
        if (sft[i].kind == K_FREE) return i;
    return -1;
}

// A printer job ends when the last handle DOS opened on its port closes.
bool port_in_use(uint8_t port, int except) {
    for (int i = kSftFirstFile; i < kSftSize; ++i)
        if (i != except && sft[i].kind == K_PRN && sft[i].port == port) return true;
    return false;
}

// An entry made free or taken for a new file. The read-ahead window stays
// for the next file the entry holds: a reader opens its archive many times
// over.
void clear_entry(OpenFile& f) {
    std::unique_ptr<uint8_t[]> window = std::move(f.buf);
    f = OpenFile{};
    f.buf = std::move(window);
}

void release(int i) {
    if (i < kSftFirstFile) return;
    OpenFile& f = sft[i];
    if (--f.refs > 0) return;
    if (f.kind == K_PRN && !port_in_use(f.port, i)) pc::printer_end_job(f.port);
    if (f.kind == K_FILE && f.fd >= 0) {
        if (f.time_pending) {
            struct timespec t[2];
            t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(pc::dos_to_host_time(f.set_date, f.set_time));
            t[0].tv_nsec = t[1].tv_nsec = 0;
            hostfs::futimens(f.fd, t);
        }
        hostfs::close(f.fd);
    }
    clear_entry(f);
}

ssize_t pread_full(int fd, uint8_t* dst, size_t n, off_t at) {
    size_t got = 0;
    while (got < n) {
        ssize_t r = hostfs::pread(fd, dst + got, n - got, at + static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return got ? static_cast<ssize_t>(got) : -1;
        if (r == 0) break;
        got += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(got);
}

ssize_t pwrite_full(int fd, const uint8_t* src, size_t n, off_t at) {
    size_t put = 0;
    while (put < n) {
        ssize_t r = hostfs::pwrite(fd, src + put, n - put, at + static_cast<off_t>(put));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return put ? static_cast<ssize_t>(put) : -1;
        put += static_cast<size_t>(r);
    }
    return static_cast<ssize_t>(put);
}

// Fills the window so that it holds `pos`. A read just below the window
// (a backward scan) gets the window that ends where the old one began.
bool refill(OpenFile& f, uint32_t pos) {
    uint32_t start = pos & ~0xFFFu;
    if (f.buf_len && pos < f.buf_start && f.buf_start - pos < kWindow)
        start = f.buf_start > kWindow ? f.buf_start - kWindow : 0;
    if (!f.buf) f.buf.reset(new uint8_t[kWindow]);
    ssize_t n = pread_full(f.fd, f.buf.get(), kWindow, start);
    if (n < 0) {
        f.buf_len = 0;
        return false;
    }
    f.buf_start = start;
    f.buf_len = static_cast<uint32_t>(n);
    return true;
}

[[gnu::noinline]] uint16_t read_file(OpenFile& f, uint8_t* dst, uint16_t count, uint16_t& done) {
    uint32_t room = 0xFFFFFFFFu - f.pos;
    uint32_t want = count < room ? count : room;
    uint32_t got = 0;
    while (got < want) {
        uint32_t pos = f.pos + got;
        if (f.buf_len && pos >= f.buf_start && pos - f.buf_start < f.buf_len) {
            uint32_t off = pos - f.buf_start;
            uint32_t n = f.buf_len - off;
            if (n > want - got) n = want - got;
            std::memcpy(dst + got, f.buf.get() + off, n);
            got += n;
            continue;
        }
        if (want - got >= kWindow / 2) {
            ssize_t n = pread_full(f.fd, dst + got, want - got, pos);
            if (n < 0 && got == 0) return fail(DOSERR_ACCESS_DENIED);
            if (n > 0) got += static_cast<uint32_t>(n);
            break;
        }
        if (!refill(f, pos)) {
            if (got == 0) return fail(DOSERR_ACCESS_DENIED);
            break;
        }
        if (pos - f.buf_start >= f.buf_len) break;   // end of file
    }
    f.pos += got;
    done = static_cast<uint16_t>(got);
    return 0;
}

// Console input is cooked, as DOS reads CON: a line with echo and
// backspace, ended by Enter, handed out with CR LF.
[[gnu::noinline]] uint16_t read_console(uint8_t* dst, uint16_t count, uint16_t& done) {
    if (con_line.empty()) {
        std::string line;
        for (;;) {
            int c = dos_getch();
            if (c == 0) {
                dos_getch();   // the scan code of an extended key
                continue;
            }
            if (c == '\r') {
                dos_putc('\r');
                dos_putc('\n');
                line += "\r\n";
                break;
            }
            if (c == 8) {
                if (!line.empty()) {
                    line.pop_back();
                    dos_puts("\b \b");
                }
                continue;
            }
            if (c == 0x1A) {
                line += static_cast<char>(c);
                break;
            }
            if (line.size() < 126) {
                line += static_cast<char>(c);
                dos_putc(static_cast<char>(c));
            }
        }
        con_line = line;
    }
    size_t n = con_line.size() < count ? con_line.size() : count;
    std::memcpy(dst, con_line.data(), n);
    con_line.erase(0, n);
    done = static_cast<uint16_t>(n);
    return 0;
}

[[gnu::noinline]] long long file_size(const OpenFile& f) {
    struct stat st;
    return hostfs::fstat(f.fd, st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

enum class Create { no, truncate, fresh };

uint16_t open_common(const char* path, Create how, uint8_t access, uint8_t attr, uint16_t& handle) {
    if (access > OPEN_READWRITE) return fail(DOSERR_INVALID_ACCESS);
    if (how != Create::no && (attr & (ATTR_VOLUME | ATTR_DIRECTORY))) return fail(DOSERR_ACCESS_DENIED);
    Path p;
    if (uint16_t e = resolve_parent(path, p, how != Create::no || access != OPEN_READ)) return e;
    if (p.name.empty()) return fail(DOSERR_PATH_NOT_FOUND);
    Jft t = jft();
    int h = free_handle(t);
    int i = free_sft();
    if (h < 0 || i < 0) return fail(DOSERR_TOO_MANY_OPEN);
    OpenFile& f = sft[i];
    if (DeviceKind dev = device_of(p.name)) {
        clear_entry(f);
        f.kind = dev == DEV_CON ? K_CON : dev == DEV_AUX ? K_AUX : dev == DEV_PRN ? K_PRN : K_NUL;
        if (dev == DEV_PRN) f.port = static_cast<uint8_t>(printer_port_of(p.name));
        f.access = how == Create::no ? access : static_cast<uint8_t>(OPEN_READWRITE);
    } else if (pc::driver_device_find(p.name) >= 0) {
        clear_entry(f);
        f.kind = K_DRIVER;
        f.access = how == Create::no ? access : static_cast<uint8_t>(OPEN_READWRITE);
    } else {
        if (has_wildcard(p.name)) return fail(static_cast<uint16_t>(how == Create::no ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND));
        Found e;
        find_entry(p, e);
        std::string host;
        int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
        if (e.exists) {
            if (how == Create::fresh) return fail(DOSERR_FILE_EXISTS);
            if (e.is_dir || !S_ISREG(e.st.st_mode)) return fail(DOSERR_ACCESS_DENIED);
            bool writing = how != Create::no || access != OPEN_READ;
            if (writing && read_only_mode(e.st)) return fail(DOSERR_ACCESS_DENIED);
            host = e.host;
            if (how != Create::no) flags |= O_RDWR | O_TRUNC;
            else flags |= access == OPEN_READ ? O_RDONLY : access == OPEN_WRITE ? O_WRONLY : O_RDWR;
        } else {
            if (how == Create::no) return fail(DOSERR_FILE_NOT_FOUND);
            if (!creatable_name(p.name)) return fail(DOSERR_PATH_NOT_FOUND);
            host = join_host(p.dir_host, p.name);
            flags |= O_RDWR | O_CREAT | O_EXCL;
        }
        mode_t mode = (attr & ATTR_READONLY) ? 0444 : 0666;
        int fd = hostfs::open(host, flags, mode);
        if (fd < 0) {
            int err = errno;
            if (err == EMFILE || err == ENFILE) return fail(DOSERR_TOO_MANY_OPEN);
            if (err == EEXIST) return fail(static_cast<uint16_t>(how == Create::fresh ? DOSERR_FILE_EXISTS : DOSERR_ACCESS_DENIED));
            if (err == ENOENT) return fail(static_cast<uint16_t>(how == Create::no ? DOSERR_FILE_NOT_FOUND : DOSERR_PATH_NOT_FOUND));
            return fail(DOSERR_ACCESS_DENIED);
        }
        struct stat st;
        // Only regular files are opened: a FIFO or a device node in a host
        // directory would block or misbehave.
        if (hostfs::fstat(fd, st) != 0 || !S_ISREG(st.st_mode)) {
            hostfs::close(fd);
            return fail(DOSERR_ACCESS_DENIED);
        }
        hostfs::set_blocking(fd);
        if (how != Create::no && e.exists && (attr & ATTR_READONLY)) hostfs::fchmod(fd, st.st_mode & 07555);
        if (!e.exists) listing_added(p.dir_host, p.name, DT_REG);
        if (how != Create::no) handles_file_written(st.st_dev, st.st_ino, -1);
        clear_entry(f);
        f.kind = K_FILE;
        f.fd = fd;
        f.access = how == Create::no ? access : static_cast<uint8_t>(OPEN_READWRITE);
        f.drive = static_cast<uint8_t>(p.drive);
        f.dev = st.st_dev;
        f.ino = st.st_ino;
    }
    f.refs = 1;
    t.p[h] = static_cast<uint8_t>(i);
    handle = static_cast<uint16_t>(h);
    return 0;
}

}  // namespace

namespace pc::dosfs {

void handles_reset() {
    for (int i = 0; i < kSftSize; ++i) {
        if (sft[i].kind == K_FILE && sft[i].fd >= 0) hostfs::close(sft[i].fd);
        sft[i] = OpenFile{};
    }
    sft[kSftAux].kind = K_AUX;
    sft[kSftCon].kind = K_CON;
    sft[kSftPrn].kind = K_PRN;
    for (int i = 0; i < kSftFirstFile; ++i) {
        sft[i].refs = 1;
        sft[i].access = OPEN_READWRITE;
    }
    init_jft(fallback_jft);
    jft_cache = JftCache{};
    con_line.clear();
    // Handles of the current process named the old table: it is set up
    // afresh on its next use.
    uint16_t psp = dos_get_psp();
    if (psp != 0 && pc::linear(psp, 0) + 0x100 <= pc::kMemorySize) pc::wr32(pc::linear(psp, 0x34), 0);
}

void handles_drop_buffers() {
    for (auto& f : sft) f.buf_len = 0;
}

void handles_file_written(dev_t dev, ino_t ino, int except_sft) {
    for (int i = kSftFirstFile; i < kSftSize; ++i)
        if (i != except_sft && sft[i].kind == K_FILE && sft[i].dev == dev && sft[i].ino == ino) sft[i].buf_len = 0;
}

}  // namespace pc::dosfs

uint16_t dos_create(const char* path, uint8_t attr, uint16_t& handle) {
    return open_common(path, Create::truncate, OPEN_READWRITE, attr, handle);
}

uint16_t dos_create_new(const char* path, uint8_t attr, uint16_t& handle) {
    return open_common(path, Create::fresh, OPEN_READWRITE, attr, handle);
}

// Only the access bits of the mode count; sharing and inheritance bits are
// accepted and ignored.
uint16_t dos_open(const char* path, uint8_t mode, uint16_t& handle) {
    return open_common(path, Create::no, static_cast<uint8_t>(mode & 0x07), 0, handle);
}

uint16_t dos_close(uint16_t handle) {
    int i = 0;
    if (!file_of(handle, &i)) return fail(DOSERR_INVALID_HANDLE);
    jft().p[handle] = kFreeHandle;
    release(i);
    return 0;
}

uint16_t dos_read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    OpenFile* f = file_of(handle);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    if (f->access == OPEN_WRITE) return fail(DOSERR_ACCESS_DENIED);
    if (count == 0) return 0;
    switch (f->kind) {
    case K_FILE:
        // Most reads lie inside the window.
        if (count <= f->buf_len && f->pos >= f->buf_start && f->pos - f->buf_start <= f->buf_len - count) {
            std::memcpy(buffer, f->buf.get() + (f->pos - f->buf_start), count);
            f->pos += count;
            done = count;
            return 0;
        }
        return read_file(*f, static_cast<uint8_t*>(buffer), count, done);
    case K_CON: return read_console(static_cast<uint8_t*>(buffer), count, done);
    default: return 0;   // NUL and the others give end of file at once
    }
}

uint16_t dos_write(uint16_t handle, const void* buffer, uint16_t count, uint16_t& done) {
    done = 0;
    int i = 0;
    OpenFile* f = file_of(handle, &i);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    if (f->access == OPEN_READ) return fail(DOSERR_ACCESS_DENIED);
    const uint8_t* src = static_cast<const uint8_t*>(buffer);
    switch (f->kind) {
    case K_FILE: break;
    case K_CON:
        dos_console_write(reinterpret_cast<const char*>(src), count);
        done = count;
        return 0;
    case K_PRN: return printer_write(f->port, src, count, done);
    default:
        done = count;
        return 0;
    }
    f->buf_len = 0;
    handles_file_written(f->dev, f->ino, i);
    f->written = true;
    if (f->time_set) f->time_pending = true;
    if (count == 0) {
        // A write of nothing sets the file's end at the position.
        if (hostfs::ftruncate(f->fd, f->pos) != 0) return fail(DOSERR_ACCESS_DENIED);
        return 0;
    }
    uint32_t room = 0xFFFFFFFFu - f->pos;
    uint32_t want = count < room ? count : room;
    // A drive of a set size takes what its room leaves: a write that would
    // grow the file past it is short, as on a full disk.
    unsigned long long left = drive_room_left(f->drive);
    if (left != ~0ull) {
        long long size = file_size(*f);
        unsigned long long end = static_cast<unsigned long long>(f->pos) + want;
        unsigned long long grows = size >= 0 && end > static_cast<unsigned long long>(size) ? end - static_cast<unsigned long long>(size) : 0;
        if (grows > left) want = static_cast<uint32_t>(want - (grows - left));
    }
    ssize_t n = pwrite_full(f->fd, src, want, f->pos);
    if (n < 0) return fail(DOSERR_ACCESS_DENIED);
    // A full disk writes less than asked; DOS reports that in the count.
    f->pos += static_cast<uint32_t>(n);
    done = static_cast<uint16_t>(n);
    return 0;
}

uint16_t dos_seek(uint16_t handle, int32_t offset, uint8_t whence, uint32_t& position) {
    OpenFile* f = file_of(handle);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    if (whence > SEEK_FROM_END) return fail(DOSERR_INVALID_FUNCTION);
    if (f->kind != K_FILE) {
        position = 0;
        return 0;
    }
    long long base = 0;
    if (whence == SEEK_FROM_CURRENT) base = f->pos;
    if (whence == SEEK_FROM_END) {
        base = file_size(*f);
        if (base < 0) return fail(DOSERR_ACCESS_DENIED);
    }
    long long to = base + offset;
    if (to < 0 || to > 0xFFFFFFFFll) return fail(kSeekError);
    f->pos = static_cast<uint32_t>(to);
    position = f->pos;
    return 0;
}

uint16_t dos_dup(uint16_t handle, uint16_t& new_handle) {
    int i = 0;
    OpenFile* f = file_of(handle, &i);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    Jft t = jft();
    int h = free_handle(t);
    if (h < 0) return fail(DOSERR_TOO_MANY_OPEN);
    t.p[h] = static_cast<uint8_t>(i);
    ++f->refs;
    new_handle = static_cast<uint16_t>(h);
    return 0;
}

uint16_t dos_dup2(uint16_t handle, uint16_t target) {
    int i = 0;
    OpenFile* f = file_of(handle, &i);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    Jft t = jft();
    if (target >= t.n) return fail(DOSERR_INVALID_HANDLE);
    if (target == handle) return 0;
    int old = 0;
    if (file_of(target, &old)) release(old);
    t.p[target] = static_cast<uint8_t>(i);
    ++f->refs;
    return 0;
}

uint16_t dos_get_file_time(uint16_t handle, uint16_t& time, uint16_t& date) {
    OpenFile* f = file_of(handle);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    long long t = static_cast<long long>(std::time(nullptr));
    if (f->kind == K_FILE) {
        struct stat st;
        if (hostfs::fstat(f->fd, st) != 0) return fail(DOSERR_ACCESS_DENIED);
        t = st.st_mtim.tv_sec;
    }
    pc::host_time_to_dos(t, date, time);
    return 0;
}

// The time set is the file's from now on: writes after it do not move it,
// as DOS records it when the file is closed.
uint16_t dos_set_file_time(uint16_t handle, uint16_t time, uint16_t date) {
    OpenFile* f = file_of(handle);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    if (f->kind != K_FILE) return 0;
    struct timespec t[2];
    t[0].tv_sec = t[1].tv_sec = static_cast<time_t>(pc::dos_to_host_time(date, time));
    t[0].tv_nsec = t[1].tv_nsec = 0;
    if (hostfs::futimens(f->fd, t) != 0) return fail(DOSERR_ACCESS_DENIED);
    f->time_set = true;
    f->time_pending = false;
    f->set_date = date;
    f->set_time = time;
    return 0;
}

uint16_t dos_device_info(uint16_t handle, uint16_t& info) {
    OpenFile* f = file_of(handle);
    if (!f) return fail(DOSERR_INVALID_HANDLE);
    switch (f->kind) {
    case K_FILE: info = static_cast<uint16_t>((f->drive & 0x3F) | (f->written ? 0 : 0x40)); break;
    case K_CON: info = 0x80D3; break;
    case K_NUL: info = 0x8084; break;
    case K_AUX: info = 0x80C0; break;
    case K_DRIVER: info = 0xC080; break;
    default: info = 0xA8C0; break;
    }
    return 0;
}

uint16_t dos_ioctl_output_status(uint16_t handle, uint8_t& status) {
    status = 0;
    if (!file_of(handle)) return fail(DOSERR_INVALID_HANDLE);
    status = 0xFF;
    return 0;
}
