/*
 * Exercises the emulated video BIOS and the adapter's ports, through the bios_ functions, int10
 * and port reads and writes, on MDA, CGA, EGA and VGA. The results are looked up in three places:
 * the BIOS data area, the text memory and the pc::video_ queries. Tests boot the adapter they
 * need, and those with a table boot again for each row, because the checks count on a fresh mode,
 * cursor and screen. Within a case the order matters: boot, then the calls, then the look at
 * memory.
 */
#include "pc/bios/video.h"

#include "pc/host/backend.h"
#include "pc/memory.h"
#include "pc_fixture.h"

namespace {

using pc::Adapter;

// The offsets used below are 49h for the mode, 4Ah the columns, 4Ch the page size in bytes, 4Eh
// the start of the active page, 62h its number, 63h the CRT port, 84h the last row's number and
// 85h the character height.
uint8_t bda8(uint16_t off) { return pc::rd8(pc::linear(pc::kBiosDataSeg, off)); }
uint16_t bda16(uint16_t off) { return pc::rd16(pc::linear(pc::kBiosDataSeg, off)); }

class VideoTest : public PcTest {
protected:
    // Everything else stays at the defaults of Settings, which leave the extended mode driver out;
    // the first part of ExtendedModeDriver depends on that.
    void boot_adapter(Adapter a, bool mono_monitor = false) {
        pc::Settings s;
        s.adapter = a;
        s.mono_monitor = mono_monitor;
        boot(s);
    }
    // Points at the character byte, with the attribute in the byte after it. The segment from
    // video_segment() already follows the active page, so page counts from that one and not from
    // page 0. Row 10, column 40 of an 80-column screen is (10 * 80 + 40) * 2 = 1680 bytes in. Row
    // and column are not checked against the screen.
    uint8_t* cell(int row, int col, int page = 0) {
        return pc::at(pc::linear(pc::video_segment(), 0) +
                      static_cast<uint32_t>(page * bda16(0x4C) + (row * pc::video_cols() + col) * 2));
    }
    // The count is not cut at the end of the row: cells beyond the last column come from the start
    // of the next one.
    std::string row_text(int row, int from, int n) {
        std::string s;
        for (int c = from; c < from + n; ++c) s += static_cast<char>(cell(row, c)[0]);
        return s;
    }
    // The character tells the row and the attribute the column, so a cell that has moved shows
    // where it came from: row 3, column 10 holds 'D' with attribute 10. With 25 rows no letter
    // occurs twice in a column.
    void fill_screen_pattern() {
        for (int r = 0; r < pc::video_rows(); ++r)
            for (int c = 0; c < 80; ++c) {
                cell(r, c)[0] = static_cast<uint8_t>('A' + r % 26);
                cell(r, c)[1] = static_cast<uint8_t>(c);
            }
    }
    void cursor(int& row, int& col, bool& visible, bool& block) { pc::video_cursor(row, col, visible, block); }
};

TEST_F(VideoTest, AdapterAnswers) {
    struct Case {
        Adapter adapter;
        bool mono_monitor;
        uint16_t equipment_video;   // bits 4-5
        bool ega_info;
        bool dcc;
        uint8_t dcc_code;
        uint16_t segment;
        uint8_t mode;
        uint16_t crt_port;
        uint8_t rows_byte;          // 0040:0084 (only the EGA BIOS keeps it)
    };
    const Case cases[] = {
        {Adapter::MDA, false, 0x30, false, false, 0, 0xB000, 7, 0x3B4, 0},
        {Adapter::CGA, false, 0x20, false, false, 0, 0xB800, 3, 0x3D4, 0},
        {Adapter::EGA, false, 0x20, true, false, 0, 0xB800, 3, 0x3D4, 24},
        {Adapter::EGA, true, 0x30, true, false, 0, 0xB000, 7, 0x3B4, 24},
        {Adapter::VGA, false, 0x20, true, true, 8, 0xB800, 3, 0x3D4, 24},
        {Adapter::VGA, true, 0x30, true, true, 7, 0xB000, 7, 0x3B4, 24},
    };
    for (const auto& c : cases) {
        // Gives each pair of adapter and monitor its own number in the failure message.
        SCOPED_TRACE(static_cast<int>(c.adapter) * 2 + c.mono_monitor);
        boot_adapter(c.adapter, c.mono_monitor);
        EXPECT_EQ(bios_equipment() & 0x30, c.equipment_video);
        uint8_t bh = 0xEE, bl = 0x10, ch = 0xEE, cl = 0xEE;
        EXPECT_EQ(bios_ega_info(bh, bl, ch, cl), c.ega_info);
        Regs r;
        r.ax = 0x1200;
        // BL is both the number of the subfunction and the sign of an answer: an EGA or VGA BIOS
        // replaces the 10h, an older one leaves it. BH starts as FFh so that a reported 0 or 1
        // must have been written by the call.
        r.bx = 0xFF10;
        int10(r);
        EXPECT_EQ(r.bl() != 0x10, c.ega_info);
        if (c.ega_info) {
            EXPECT_EQ(r.bh(), c.mono_monitor ? 1 : 0);
        }
        Regs d;
        d.ax = 0x1A00;
        // The 34h in BL has to survive where function 1Ah does not exist. AL starts as 0 and
        // becomes 1Ah only where the call is answered.
        d.bx = 0x1234;
        int10(d);
        EXPECT_EQ(d.al() == 0x1A, c.dcc);
        EXPECT_EQ(d.bl(), c.dcc ? c.dcc_code : 0x34);
        EXPECT_EQ(pc::video_segment(), c.segment);
        EXPECT_EQ(bda8(0x49), c.mode);
        EXPECT_EQ(bda16(0x4A), 80);
        EXPECT_EQ(bda16(0x63), c.crt_port);
        EXPECT_EQ(bda8(0x84), c.rows_byte);
        // 25 rows are expected on the MDA and CGA too, although the byte at 84h is 0 there, so the
        // count cannot rest on that byte alone.
        EXPECT_EQ(pc::video_rows(), 25);
        EXPECT_EQ(pc::video_mono(), c.equipment_video == 0x30);
        EXPECT_EQ(cell(0, 0)[0], ' ');
        EXPECT_EQ(cell(0, 0)[1], 0x07);
    }
}

TEST_F(VideoTest, ScanLinesAndFontsGiveRows) {
    struct Case {
        Adapter adapter;
        int scan_al;      // 12h/30h before the mode set, -1 = none
        uint8_t font_al;  // 11h after it
        int rows;
        int height;
    };
    // The rows are the scan lines divided by the font height, rounded down: 400 / 8 = 50 and 350 /
    // 8 = 43 on a VGA, while 400 / 16 and 350 / 14 both give 25. A height of 0 marks the adapters
    // that keep no height in the BIOS data area.
    const Case cases[] = {
        {Adapter::VGA, 2, 0x12, 50, 8},  {Adapter::VGA, 1, 0x12, 43, 8},
        {Adapter::VGA, 2, 0x14, 25, 16}, {Adapter::VGA, 1, 0x11, 25, 14},
        {Adapter::VGA, -1, 0x12, 50, 8}, {Adapter::EGA, -1, 0x12, 43, 8},
        {Adapter::EGA, 2, 0x12, 43, 8},  // the EGA has no scan-line call
        {Adapter::EGA, -1, 0x11, 25, 14}, {Adapter::EGA, -1, 0x14, 25, 14},  // nor an 8x16 font
        {Adapter::CGA, -1, 0x12, 25, 0},  {Adapter::MDA, -1, 0x12, 25, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.adapter) << " " << c.scan_al << " " << int(c.font_al));
        boot_adapter(c.adapter);
        // The scan-line choice takes effect at the next mode set, so it has to come before
        // bios_set_mode. The font comes after it, because a mode set loads the standard font
        // again.
        if (c.scan_al >= 0) {
            Regs r;
            r.ax = static_cast<uint16_t>(0x1200 | c.scan_al);
            r.bx = 0x30;
            int10(r);
            // AL carried the choice into the call and comes back as 12h if the call exists; on the
            // EGA it keeps the 2 that was passed.
            EXPECT_EQ(r.al() == 0x12, c.adapter == Adapter::VGA);
        }
        bios_set_mode(3);
        bios_load_font(c.font_al);
        EXPECT_EQ(pc::video_rows(), c.rows);
        if (c.height) {
            // The byte at 84h holds the number of the last row, so 50 rows are stored as 49.
            EXPECT_EQ(bda8(0x84) + 1, c.rows);
            EXPECT_EQ(bda16(0x85), c.height);
        }
        // A mode set goes back to 25 rows with the selected scan lines.
        bios_set_mode(3);
        EXPECT_EQ(pc::video_rows(), 25);
    }
}

TEST_F(VideoTest, CursorShapeThroughBios) {
    struct Case {
        Adapter adapter;
        bool mono_monitor;
        bool emulation_off;
        uint8_t start, end;
        bool visible, block;
    };
    // Bit 5 of the start line hides the cursor, as in 0x26. On a VGA the lines are taken as those
    // of an 8-line cell and scaled to the real one, so 0-7 is a full block; with that emulation
    // off, 0-7 fills only the upper half of a 16-line cell and is no block.
    const Case cases[] = {
        {Adapter::VGA, false, false, 6, 7, true, false},   {Adapter::VGA, false, false, 0, 7, true, true},
        {Adapter::VGA, false, false, 0x26, 7, false, false}, {Adapter::VGA, false, false, 11, 12, true, false},
        {Adapter::VGA, false, false, 0, 12, true, true},   {Adapter::VGA, false, true, 0, 7, true, false},
        {Adapter::CGA, false, false, 6, 7, true, false},   {Adapter::CGA, false, false, 0, 7, true, true},
        {Adapter::MDA, false, false, 11, 12, true, false}, {Adapter::MDA, false, false, 0, 12, true, true},
        {Adapter::MDA, false, false, 0x26, 7, false, false}, {Adapter::EGA, true, false, 0, 12, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.adapter) << " " << int(c.start) << "-" << int(c.end));
        boot_adapter(c.adapter, c.mono_monitor);
        // Bit 0 of the byte at 87h switches the cursor emulation off. It is set after the boot and
        // before the shape is asked for.
        if (c.emulation_off) pc::wr8(pc::linear(0x40, 0x87), static_cast<uint8_t>(bda8(0x87) | 1));
        bios_set_cursor_shape(c.start, c.end);
        uint8_t row, col, s, e;
        bios_get_cursor(0, row, col, s, e);
        EXPECT_EQ(s, c.start);   // the BIOS reports what was asked for
        EXPECT_EQ(e, c.end);
        int r, cc;
        bool visible, block;
        cursor(r, cc, visible, block);
        EXPECT_EQ(visible, c.visible);
        // A hidden cursor has no shape to compare, so the block column means nothing in those
        // rows.
        if (c.visible) {
            EXPECT_EQ(block, c.block);
        }
    }
}

TEST_F(VideoTest, CursorThroughCrtPorts) {
    for (Adapter a : {Adapter::EGA, Adapter::MDA}) {
        boot_adapter(a);
        // The port at 63h takes a register number, and the port after it then reads or writes that
        // register. Each value below therefore needs its register selected first.
        uint16_t port = bda16(0x63);
        if (a == Adapter::EGA) bios_load_font(0x12);   // 43 lines, 8-line font
        io_out(port, 0x0A);
        io_out(static_cast<uint16_t>(port + 1), a == Adapter::EGA ? 5 : 11);
        io_out(port, 0x0B);
        io_out(static_cast<uint16_t>(port + 1), a == Adapter::EGA ? 7 : 13);
        // The hardware position registers move the cursor too.
        io_out(port, 0x0E);
        io_out(static_cast<uint16_t>(port + 1), 0);
        io_out(port, 0x0F);
        // Registers 0Eh and 0Fh are the high and low byte of the cursor's cell number: 85 = 1 * 80
        // + 5, which is row 1, column 5.
        io_out(static_cast<uint16_t>(port + 1), 85);
        int row, col;
        bool visible, block;
        cursor(row, col, visible, block);
        EXPECT_TRUE(visible);
        EXPECT_FALSE(block);
        EXPECT_EQ(row, 1);
        EXPECT_EQ(col, 5);
        io_out(port, 0x0A);
        EXPECT_EQ(io_in(static_cast<uint16_t>(port + 1)), a == Adapter::EGA ? 5 : 11);
        // Register 0Ah is still selected from the read above, so this replaces the start line; bit
        // 5 hides the cursor.
        io_out(static_cast<uint16_t>(port + 1), 0x20);
        cursor(row, col, visible, block);
        EXPECT_FALSE(visible);
        // The BIOS's own record is not touched by the ports.
        EXPECT_EQ(bda8(0x61), a == Adapter::EGA ? 6 : 11);
    }
    // A port the adapter does not decode changes nothing.
    boot_adapter(Adapter::VGA);
    // With a colour monitor the VGA answers at 3D4h, so the same "hide the cursor" sent to the
    // monochrome ports must have no effect.
    io_out(0x3B4, 0x0A);
    io_out(0x3B5, 0x20);
    int row, col;
    bool visible, block;
    cursor(row, col, visible, block);
    EXPECT_TRUE(visible);
}

TEST_F(VideoTest, StatusPortToggles) {
    for (auto [a, port] : {std::pair{Adapter::CGA, 0x3DA}, std::pair{Adapter::MDA, 0x3BA}}) {
        boot_adapter(a);
        uint8_t prev = io_in(static_cast<uint16_t>(port)) & 1;
        bool vertical_seen = false;
        for (int i = 0; i < 20; ++i) {
            uint8_t v = io_in(static_cast<uint16_t>(port));
            // Bit 0 has to change with every read, so that a program waiting for it to go on or
            // off soon leaves its loop.
            EXPECT_NE(v & 1, prev);
            prev = v & 1;
            // Bit 3 needs to come up only once in the 20 reads.
            vertical_seen |= (v & 8) != 0;
        }
        EXPECT_TRUE(vertical_seen);
    }
}

TEST_F(VideoTest, ScrollWindows) {
    struct Case {
        bool up;
        uint8_t lines;
        uint8_t top, left, bottom, right;
        const char* col10;   // rows 0..7 at column 10 afterwards ('.' = cleared)
    };
    // The window covers rows 2 to 6, which hold CDEFG in column 10. Two lines up leaves EFG and
    // two cleared rows, two lines down leaves two cleared rows and CDE; A, B and H lie outside. A
    // count of 0 clears the whole window.
    const Case cases[] = {
        {true, 2, 2, 5, 6, 20, "ABEFG..H"},
        {false, 2, 2, 5, 6, 20, "AB..CDEH"},
        {true, 0, 2, 5, 6, 20, "AB.....H"},
        {true, 9, 2, 5, 6, 20, "AB.....H"},   // more lines than the window: cleared
        {true, 1, 2, 11, 6, 20, "ABCDEFGH"},  // column 10 is outside the window
        {true, 1, 6, 5, 2, 20, "ABCDEFGH"},   // bottom above top: nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.col10);
        boot_adapter(Adapter::VGA);
        fill_screen_pattern();
        if (c.up) bios_scroll_up(c.lines, 0x1E, c.top, c.left, c.bottom, c.right);
        else bios_scroll_down(c.lines, 0x1E, c.top, c.left, c.bottom, c.right);
        for (int r = 0; r < 8; ++r) {
            char want = c.col10[r];
            EXPECT_EQ(cell(r, 10)[0], want == '.' ? ' ' : want) << r;
            // A moved cell brings its attribute along, here its column number 10, while a cleared
            // one takes the 1Eh passed to the call.
            EXPECT_EQ(cell(r, 10)[1], want == '.' ? 0x1E : 10) << r;
        }
        // Columns beside the window never move.
        EXPECT_EQ(cell(3, 4)[0], 'D');
        EXPECT_EQ(cell(3, 21)[0], 'D');
    }
    // A window reaching past the screen is clipped to it.
    boot_adapter(Adapter::VGA);
    fill_screen_pattern();
    // 25 rows of 160 bytes end at 4000, so this is the first byte after the visible text.
    uint8_t after = pc::at(pc::linear(0xB800, 4000))[0];
    bios_scroll_up(1, 0x70, 20, 0, 200, 200);
    // Row 20 now holds what row 21 did, and column 79 shows that the right edge was clipped to the
    // last column.
    EXPECT_EQ(cell(20, 79)[0], 'A' + 21);
    EXPECT_EQ(cell(24, 79)[0], ' ');
    EXPECT_EQ(cell(24, 79)[1], 0x70);
    EXPECT_EQ(pc::at(pc::linear(0xB800, 4000))[0], after);
}

TEST_F(VideoTest, TeletypeWrapsAndScrolls) {
    boot_adapter(Adapter::VGA);
    // Two cells are left in row 0: 'x' and 'y' fill them, 'z' goes to the start of row 1 and the
    // cursor ends at row 1, column 1.
    bios_set_cursor_pos(0, 0, 78);
    for (char ch : std::string("xyz")) bios_teletype(static_cast<uint8_t>(ch));
    EXPECT_EQ(row_text(0, 78, 2), "xy");
    EXPECT_EQ(cell(1, 0)[0], 'z');
    uint8_t row, col, s, e;
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, 1);
    bios_teletype('\b');
    bios_teletype('\b');   // stops at column 0
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(cell(1, 0)[0], 'z');   // backspace does not erase
    // At the bottom, a line feed scrolls the screen with the cursor cell's attribute.
    cell(0, 0)[0] = 'T';
    // A different attribute in column 3 only, to show which cell the new line takes its attribute
    // from.
    cell(24, 3)[1] = 0x4F;
    bios_set_cursor_pos(0, 24, 3);
    bios_teletype('q');
    bios_teletype('\r');
    bios_teletype('\n');
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
    EXPECT_EQ(cell(23, 3)[0], 'q');
    EXPECT_EQ(cell(0, 0)[0], 'z');   // row 1 moved up to row 0
    // The carriage return had moved the cursor to column 0, so the new row gets the 07h found
    // there and not the 4Fh of column 3.
    EXPECT_EQ(cell(24, 0)[1], 0x07);
    // Writing past the last cell scrolls too.
    bios_set_cursor_pos(0, 24, 79);
    bios_teletype('w');
    // The character goes into row 24 first and the scroll then lifts it to row 23, leaving the
    // cursor at the start of an empty last row.
    EXPECT_EQ(cell(23, 79)[0], 'w');
    bios_get_cursor(0, row, col, s, e);
    EXPECT_EQ(row, 24);
    EXPECT_EQ(col, 0);
    // The bell sounds and writes nothing.
    bios_teletype(7);
    EXPECT_FALSE(pc::headless()->beeps.empty());
    EXPECT_EQ(cell(24, 0)[0], ' ');
}

TEST_F(VideoTest, CharacterWritesStayInsideThePage) {
    boot_adapter(Adapter::CGA);
    bios_set_cursor_pos(0, 24, 78);
    uint8_t guard = pc::at(pc::linear(0xB800, 4000))[0];
    // Only two cells are left from column 78 of the last row, so 498 of the 500 characters must be
    // dropped and not run on past the screen.
    bios_write_char_attr(0, 0xDB, 0x1F, 500);
    EXPECT_EQ(cell(24, 78)[0], 0xDB);
    EXPECT_EQ(cell(24, 79)[1], 0x1F);
    EXPECT_EQ(pc::at(pc::linear(0xB800, 4000))[0], guard);
    bios_set_cursor_pos(0, 3, 4);
    bios_write_char(0, 'k', 3);
    // The fourth cell read is still a space, so no more than three were written; the next check
    // shows that this call leaves the attribute alone.
    EXPECT_EQ(row_text(3, 4, 4), "kkk ");
    EXPECT_EQ(cell(3, 4)[1], 0x07);
    uint8_t ch, attr;
    bios_set_cursor_pos(0, 24, 79);
    bios_read_char_attr(0, ch, attr);
    EXPECT_EQ(ch, 0xDB);
    EXPECT_EQ(attr, 0x1F);
    Regs r;
    r.ax = 0x0800;
    bios_set_cursor_pos(0, 3, 5);
    int10(r);
    // The attribute comes back in AH and the character in AL: 0700h | 6Bh = 076Bh.
    EXPECT_EQ(r.ax, 0x07 << 8 | 'k');
    // A cursor off the screen writes nothing.
    bios_set_cursor_pos(0, 30, 0);
    bios_write_char_attr(0, 'X', 0x70, 10);
    // Row 30 would start at byte 4800, which on this CGA is already 704 bytes into the second page
    // of 4096 bytes.
    EXPECT_EQ(pc::at(pc::linear(0xB800, 30 * 160))[0], ' ');
}

TEST_F(VideoTest, ModeSetKeepsOrClearsMemory) {
    struct Case {
        Adapter adapter;
        bool keeps;
    };
    for (const Case& c : {Case{Adapter::VGA, true}, Case{Adapter::EGA, true}, Case{Adapter::CGA, false}}) {
        boot_adapter(c.adapter);
        cell(5, 5)[0] = 'K';
        bios_set_cursor_pos(0, 5, 5);
        // 83h is mode 3 with bit 7 set, which asks an EGA or VGA BIOS to keep the screen memory.
        // The CGA clears it all the same.
        bios_set_mode(0x83);
        EXPECT_EQ(cell(5, 5)[0] == 'K', c.keeps);
        uint8_t mode, cols, page;
        bios_get_mode(mode, cols, page);
        // Where bit 7 is honoured it also stays in the reported mode, so a caller comparing with 3
        // has to mask it off.
        EXPECT_EQ(mode, c.keeps ? 0x83 : 0x03);
        EXPECT_EQ(cols, 80);
        bios_set_mode(3);
        EXPECT_EQ(cell(5, 5)[0], ' ');
        bios_get_mode(mode, cols, page);
        EXPECT_EQ(mode, 3);
        uint8_t row, col, s, e;
        bios_get_cursor(0, row, col, s, e);
        // The cursor was left at row 5; a mode set brings it home and restores the 6-7 shape.
        EXPECT_EQ(row, 0);
        EXPECT_EQ(s, 6);
        EXPECT_EQ(e, 7);
    }
    // A monochrome display stays in mode 7 whatever is asked.
    boot_adapter(Adapter::MDA);
    bios_set_mode(3);
    EXPECT_EQ(bda8(0x49), 7);
}

TEST_F(VideoTest, BlinkOnlyOnEgaOrBetter) {
    for (Adapter a : {Adapter::MDA, Adapter::CGA, Adapter::EGA, Adapter::VGA}) {
        boot_adapter(a);
        bool ega = a == Adapter::EGA || a == Adapter::VGA;
        EXPECT_TRUE(pc::video_blink_enabled());
        EXPECT_TRUE(bda8(0x65) & 0x20);
        bios_set_blink(0);
        // On the MDA and CGA the call is ignored and blinking stays on. Bit 5 of the byte at 65h
        // has to agree with the query in either case.
        EXPECT_EQ(pc::video_blink_enabled(), !ega);
        EXPECT_EQ((bda8(0x65) & 0x20) != 0, !ega);
        Regs r;
        // The same switch through the interrupt: function 10h, subfunction 03h, with BL = 1 for
        // blinking.
        r.ax = 0x1003;
        r.bx = 1;
        int10(r);
        EXPECT_TRUE(pc::video_blink_enabled());
        bios_set_blink(0);
        // The current mode is set again, so the loop serves both mode 7 and mode 3.
        bios_set_mode(bda8(0x49));
        EXPECT_TRUE(pc::video_blink_enabled());   // a mode set turns blink back on
    }
    // On a CGA the mode-control port chooses it.
    boot_adapter(Adapter::CGA);
    // Bit 5 of this port enables blinking, and 09h has it clear.
    io_out(0x3D8, 0x09);
    EXPECT_FALSE(pc::video_blink_enabled());
}

TEST_F(VideoTest, PagesAndActivePage) {
    struct Case {
        Adapter adapter;
        int pages;
    };
    for (const Case& c : {Case{Adapter::MDA, 1}, Case{Adapter::CGA, 4}, Case{Adapter::EGA, 8}, Case{Adapter::VGA, 8}}) {
        boot_adapter(c.adapter);
        uint16_t base = pc::video_segment();
        // Each page keeps its own cursor, so this one is set while page 0 is shown and must appear
        // once page 1 is selected. On the MDA, with its single page, it is not looked at again.
        bios_set_cursor_pos(1, 7, 9);
        bios_set_page(static_cast<uint8_t>(c.pages - 1));
        EXPECT_EQ(bda8(0x62), c.pages - 1);
        // A page takes 100h paragraphs, or 4096 bytes: the last of the 8 pages on a VGA is at
        // B800h + 700h = BF00h.
        EXPECT_EQ(pc::video_segment(), base + (c.pages - 1) * 0x100);
        bios_set_page(static_cast<uint8_t>(c.pages));   // one too many: refused
        EXPECT_EQ(bda8(0x62), c.pages - 1);
        if (c.pages > 1) {
            bios_set_page(1);
            EXPECT_EQ(bda16(0x4E), 0x1000);
            int row, col;
            bool visible, block;
            cursor(row, col, visible, block);
            EXPECT_EQ(row, 7);
            EXPECT_EQ(col, 9);
        }
        bios_set_page(0);
        EXPECT_EQ(pc::video_segment(), base);
    }
}

TEST_F(VideoTest, ExtendedModeDriver) {
    // Absent: the calls come back unchanged.
    boot_adapter(Adapter::VGA);
    for (uint16_t ax : std::initializer_list<uint16_t>{0xCC00, 0xCD04, 0xCC01}) {
        Regs r;
        r.ax = ax;
        // A marker: the driver answers in CX, so an unchanged 1111h shows that nobody did.
        r.cx = 0x1111;
        int10(r);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.cx, 0x1111);
    }
    pc::Settings s;
    s.ext_driver = true;
    s.ext_cols = 132;
    s.ext_rows = 44;
    boot(s);
    EXPECT_EQ(pc::video_cols(), 132);
    EXPECT_EQ(pc::video_rows(), 44);
    EXPECT_EQ(bda16(0x4A), 132);
    EXPECT_EQ(bda8(0x84), 43);
    Regs r;
    r.ax = 0xCC00;
    int10(r);
    EXPECT_EQ(r.cx, 0xABCD);
    EXPECT_EQ(r.al(), 0);
    r.ax = 0xCD04;
    int10(r);
    // The driver's own mode number is asked for and kept, as the calls below need it to return to
    // 132 columns. It must differ from 3, or the two modes could not be told apart.
    uint8_t own = r.al();
    EXPECT_NE(own, 3);
    r.ax = 0xCC01;   // switched off, then the standard mode
    int10(r);
    bios_set_mode(3);
    EXPECT_EQ(pc::video_cols(), 80);
    EXPECT_EQ(pc::video_rows(), 25);
    // The mode number goes in AL beside the CDh in AH. Until CC02h switches the driver on again,
    // this must leave the screen at 80 columns.
    r.ax = static_cast<uint16_t>(0xCD00 | own);   // refused while off
    int10(r);
    EXPECT_EQ(pc::video_cols(), 80);
    r.ax = 0xCC02;
    int10(r);
    r.ax = static_cast<uint16_t>(0xCD00 | own);
    int10(r);
    EXPECT_EQ(pc::video_cols(), 132);
    EXPECT_EQ(pc::video_rows(), 44);
    // A driver on a CGA would be meaningless: it is not there.
    s.adapter = Adapter::CGA;
    boot(s);
    r.ax = 0xCC00;
    // CX may still hold the ABCDh of the earlier answer, which would pass for a new one.
    r.cx = 0;
    int10(r);
    EXPECT_EQ(r.cx, 0);
    EXPECT_EQ(pc::video_cols(), 80);
}

}  // namespace
