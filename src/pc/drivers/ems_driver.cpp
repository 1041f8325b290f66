#include "pc/drivers/ems_driver.h"

#include <cstring>
#include <vector>

#include "pc/dos/dos_devices.h"
#include "pc/machine.h"

namespace pc {
namespace {

constexpr uint16_t kNone = 0xFFFF;
constexpr uint32_t kMaxPages = 2048;

struct Slot {
    uint16_t handle = kNone;
    uint16_t page = kNone;
};

struct Handle {
    bool used = false;
    std::vector<uint8_t> data;   // pages * 16 KB
    char name[8] = {};
    bool saved = false;
    Slot saved_map[kEmsPhysicalPages];
};

struct Manager {
    bool present = false;
    uint32_t total_pages = 0;
    Slot slots[kEmsPhysicalPages];
    Handle handles[kEmsHandles];
};
Manager mgr;

uint32_t pages_of(const Handle& h) { return static_cast<uint32_t>(h.data.size() / kEmsPageBytes); }

uint32_t free_pages() {
    uint32_t used = 0;
    for (const auto& h : mgr.handles)
        if (h.used) used += pages_of(h);
    return used >= mgr.total_pages ? 0 : mgr.total_pages - used;
}

Handle* handle_of(uint16_t h) {
    if (h >= kEmsHandles || !mgr.handles[h].used) return nullptr;
    return &mgr.handles[h];
}

uint8_t* frame(int slot) { return at(kEmsFrameSeg, static_cast<uint16_t>(slot * kEmsPageBytes)); }

uint8_t* page_bytes(const Slot& s) {
    Handle* h = handle_of(s.handle);
    if (!h || s.page >= pages_of(*h)) return nullptr;
    return h->data.data() + static_cast<size_t>(s.page) * kEmsPageBytes;
}

// Puts what a physical page shows back into its logical page.
void save_slot(int slot) {
    if (uint8_t* p = page_bytes(mgr.slots[slot])) std::memcpy(p, frame(slot), kEmsPageBytes);
}

void map_slot(int slot, uint16_t handle, uint16_t page) {
    save_slot(slot);
    mgr.slots[slot] = Slot{};
    if (page == kNone) return;
    Slot want{handle, page};
    // Another physical page showing the same logical page may hold newer
    // bytes: they go back first, so the copy brought in is current.
    for (int q = 0; q < kEmsPhysicalPages; ++q)
        if (q != slot && mgr.slots[q].handle == handle && mgr.slots[q].page == page) save_slot(q);
    if (uint8_t* p = page_bytes(want)) std::memcpy(frame(slot), p, kEmsPageBytes);
    mgr.slots[slot] = want;
}

// A slot that still names a live page (a freed or shrunk handle's slots
// show nothing).
bool slot_valid(const Slot& s) { return s.handle == kNone || page_bytes(s) != nullptr; }

bool span_ok(uint16_t seg, uint16_t off, uint32_t n) { return linear(seg, off) + n <= kMemorySize; }

void set_status(Regs& r, uint8_t status) { r.set_ah(status); }

uint8_t set_map(uint16_t seg, uint16_t off) {
    Slot want[kEmsPhysicalPages];
    const auto* e = reinterpret_cast<const EmsMapEntry*>(at(seg, off));
    for (int i = 0; i < kEmsPhysicalPages; ++i) {
        want[i].handle = e[i].handle;
        want[i].page = e[i].page;
        if (want[i].handle == kNone || want[i].page == kNone) want[i] = Slot{};
        if (!slot_valid(want[i])) return EMSERR_MAP_CORRUPTED;
    }
    for (int i = 0; i < kEmsPhysicalPages; ++i) map_slot(i, want[i].handle, want[i].page);
    return 0;
}

// The manager's functions, one each (AH), answering the status for AH.

uint8_t get_status(Regs&) { return 0; }   // 40h

uint8_t get_page_frame(Regs& r) {   // 41h
    r.bx = kEmsFrameSeg;
    return 0;
}

uint8_t get_page_counts(Regs& r) {   // 42h: free pages in BX, all pages in DX
    r.bx = static_cast<uint16_t>(free_pages());
    r.dx = static_cast<uint16_t>(mgr.total_pages);
    return 0;
}

uint8_t allocate_pages(Regs& r) {   // 43h: BX pages to a new handle in DX
    uint32_t n = r.bx;
    if (n == 0) return EMSERR_ZERO_PAGES;
    if (n > mgr.total_pages) return EMSERR_MORE_THAN_TOTAL;
    if (n > free_pages()) return EMSERR_MORE_THAN_FREE;
    for (int h = 1; h < kEmsHandles; ++h) {
        if (mgr.handles[h].used) continue;
        mgr.handles[h] = Handle{};
        mgr.handles[h].used = true;
        mgr.handles[h].data.assign(static_cast<size_t>(n) * kEmsPageBytes, 0);
        r.dx = static_cast<uint16_t>(h);
        return 0;
    }
    return EMSERR_NO_HANDLES;
}

uint8_t map_page(Regs& r) {   // 44h: logical page BX of handle DX to physical page AL (FFFFh unmaps)
    Handle* h = handle_of(r.dx);
    if (!h) return EMSERR_INVALID_HANDLE;
    if (r.al() >= kEmsPhysicalPages) return EMSERR_PHYSICAL_PAGE;
    if (r.bx != kNone && r.bx >= pages_of(*h)) return EMSERR_LOGICAL_PAGE;
    map_slot(r.al(), r.dx, r.bx);
    return 0;
}

uint8_t deallocate(Regs& r) {   // 45h: handle DX and its pages (handle 0 keeps itself)
    Handle* h = handle_of(r.dx);
    if (!h) return EMSERR_INVALID_HANDLE;
    if (h->saved) return EMSERR_SAVE_RESTORE;
    for (auto& s : mgr.slots)
        if (s.handle == r.dx) s = Slot{};
    if (r.dx == 0) {
        h->data.clear();
    } else {
        *h = Handle{};
    }
    return 0;
}

uint8_t get_version(Regs& r) {   // 46h
    r.set_al(0x40);
    return 0;
}

uint8_t save_map(Regs& r) {   // 47h: the mapping, kept with handle DX
    Handle* h = handle_of(r.dx);
    if (!h) return EMSERR_INVALID_HANDLE;
    if (h->saved) return EMSERR_ALREADY_SAVED;
    std::memcpy(h->saved_map, mgr.slots, sizeof mgr.slots);
    h->saved = true;
    return 0;
}

uint8_t restore_map(Regs& r) {   // 48h
    Handle* h = handle_of(r.dx);
    if (!h) return EMSERR_INVALID_HANDLE;
    if (!h->saved) return EMSERR_NOT_SAVED;
    h->saved = false;
    for (int i = 0; i < kEmsPhysicalPages; ++i) {
        Slot s = slot_valid(h->saved_map[i]) ? h->saved_map[i] : Slot{};
        map_slot(i, s.handle, s.page);
    }
    return 0;
}

uint16_t handles_used() {
    uint16_t n = 0;
    for (const auto& h : mgr.handles)
        if (h.used) ++n;
    return n;
}

uint8_t get_handle_count(Regs& r) {   // 4Bh
    r.bx = handles_used();
    return 0;
}

uint8_t get_handle_pages(Regs& r) {   // 4Ch: the pages of handle DX
    Handle* h = handle_of(r.dx);
    if (!h) return EMSERR_INVALID_HANDLE;
    r.bx = static_cast<uint16_t>(pages_of(*h));
    return 0;
}

uint8_t get_all_handle_pages(Regs& r) {   // 4Dh: handle and page words at ES:DI
    uint16_t n = handles_used();
    if (!span_ok(r.es, r.di, n * 4u)) return EMSERR_SOFTWARE;
    uint32_t lin = linear(r.es, r.di);
    for (int i = 0; i < kEmsHandles; ++i) {
        if (!mgr.handles[i].used) continue;
        wr16(lin, static_cast<uint16_t>(i));
        wr16(lin + 2, static_cast<uint16_t>(pages_of(mgr.handles[i])));
        lin += 4;
    }
    r.bx = n;
    return 0;
}

uint8_t page_map(Regs& r) {   // 4Eh: get (AL 0) to ES:DI, set (1) from DS:SI, both (2), size (3)
    uint8_t sub = r.al();
    if (sub == 0x03) {
        r.set_al(kEmsMapBytes);
        return 0;
    }
    if (sub > 0x03) return EMSERR_UNDEFINED_SUBFUNCTION;
    bool get = sub == 0x00 || sub == 0x02;
    bool put = sub == 0x01 || sub == 0x02;
    if ((get && !span_ok(r.es, r.di, kEmsMapBytes)) || (put && !span_ok(r.ds, r.si, kEmsMapBytes)))
        return EMSERR_SOFTWARE;
    // Function 2 saves the map as it was before it sets the new one.
    EmsMapEntry before[kEmsPhysicalPages];
    for (int i = 0; i < kEmsPhysicalPages; ++i) {
        before[i].handle = mgr.slots[i].handle;
        before[i].page = mgr.slots[i].page;
    }
    if (put)
        if (uint8_t e = set_map(r.ds, r.si)) return e;
    if (get) std::memcpy(at(r.es, r.di), before, sizeof before);
    return 0;
}

uint8_t handle_name(Regs& r) {   // 53h: get (AL 0) to ES:DI, set (1) from DS:SI, 8 bytes
    Handle* h = handle_of(r.dx);
    if (r.al() > 0x01) return EMSERR_UNDEFINED_SUBFUNCTION;
    if (!h) return EMSERR_INVALID_HANDLE;
    if (r.al() == 0x00) {
        if (!span_ok(r.es, r.di, 8)) return EMSERR_SOFTWARE;
        std::memcpy(at(r.es, r.di), h->name, 8);
        return 0;
    }
    if (!span_ok(r.ds, r.si, 8)) return EMSERR_SOFTWARE;
    char name[8];
    std::memcpy(name, at(r.ds, r.si), 8);
    static const char kBlank[8] = {};
    if (std::memcmp(name, kBlank, 8) != 0) {
        for (int i = 0; i < kEmsHandles; ++i)
            if (i != r.dx && mgr.handles[i].used && std::memcmp(mgr.handles[i].name, name, 8) == 0)
                return EMSERR_NAME_EXISTS;
    }
    std::memcpy(h->name, name, 8);
    return 0;
}

struct EmsFunction {
    uint8_t ah;
    uint8_t (*run)(Regs& r);
};
constexpr EmsFunction kFunctions[] = {
    {0x40, get_status},       {0x41, get_page_frame},   {0x42, get_page_counts},      {0x43, allocate_pages},
    {0x44, map_page},         {0x45, deallocate},       {0x46, get_version},          {0x47, save_map},
    {0x48, restore_map},      {0x4B, get_handle_count}, {0x4C, get_handle_pages},     {0x4D, get_all_handle_pages},
    {0x4E, page_map},         {0x53, handle_name},
};

void dispatch(Regs& r) {
    for (const EmsFunction& f : kFunctions)
        if (f.ah == r.ah()) return set_status(r, f.run(r));
    set_status(r, EMSERR_UNDEFINED_FUNCTION);
}

}  // namespace

void ems_init() {
    mgr = Manager{};
    if (settings().ems_kb == 0) return;
    mgr.present = true;
    mgr.total_pages = settings().ems_kb / 16;
    if (mgr.total_pages > kMaxPages) mgr.total_pages = kMaxPages;
    mgr.handles[0].used = true;

    // The driver as DOS loaded it: its header, then its INT 67h entry.
    auto* hdr = reinterpret_cast<DeviceHeader*>(at(kEmsDriverSeg, 0));
    hdr->next = FarPtr(0xFFFF, 0xFFFF);
    hdr->attributes = 0xC000;   // character device with IOCTL
    hdr->strategy = 0x0012;
    hdr->interrupt = 0x0014;
    std::memcpy(hdr->name, "EMMXXXX0", 8);
    FarPtr entry(kEmsDriverSeg, 0x0020);
    register_code(entry, dispatch);
    dos_set_vector(0x67, entry);
    driver_device_add("EMMXXXX0");
}

}  // namespace pc

void int67(Regs& r) { pc::call_vector(0x67, r); }
