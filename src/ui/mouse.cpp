#include "ui/mouse.h"

#include "config/config_block.h"
#include "config/settings.h"
#include "pc/dos/dos_clock.h"
#include "pc/drivers/mouse_driver.h"
#include "pc/machine.h"
#include "pc/memory.h"
#include "ui/menu.h"
#include "ui/multitask.h"
#include "ui/screen.h"
#include "ui/timing.h"
#include "ui/video_state.h"

// Four arrows, then the labels; columns as in kBarSpots.
const char kMouseBar[81] =
    "[\x18][\x19][\x1B][\x1A][PUp][PDn][Enter][Esc][MM][Sp][Y][N][F9][Help][Home][End][Tab][Exit]";

int mouse_hot_key_from_click = 0;

namespace {

constexpr uint8_t kLeft = 0x01;
constexpr uint8_t kRight = 0x02;
constexpr uint8_t kMiddle = 0x04;

// A label of the bar: a repeat label sends its key again and again while
// the button is held, a click label once, on the release.
struct BarSpot {
    int first, last;
    bool repeat;
    int key;
};
constexpr BarSpot kBarSpots[] = {
    {0, 2, true, KEY_UP},         {3, 5, true, KEY_DOWN},      {6, 8, true, KEY_LEFT},
    {9, 11, true, KEY_RIGHT},     {12, 16, true, KEY_PGUP},    {17, 21, true, KEY_PGDN},
    {22, 28, false, KEY_ENTER},   {29, 33, false, KEY_ESC},    {34, 37, false, KEY_CTRL_A},
    {38, 41, true, KEY_SPACE},    {42, 44, false, 'Y'},        {45, 47, false, 'N'},
    {48, 51, false, KEY_F9},      {52, 57, false, KEY_F1},     {58, 63, false, KEY_HOME},
    {64, 68, false, KEY_END},     {69, 73, false, KEY_TAB},    {74, 79, false, KEY_ALT_Q},
};

const LegendSpot* legend_table = nullptr;

// The mouse stopwatch: when the last key came from the mouse, in
// hundredths of the day.
long last_key_cs = 0;

constexpr long kDay = 8640000;

long now_cs() {
    DosTime t = dos_get_time();
    return t.hour * 360000L + t.minute * 6000L + t.second * 100L + t.hundredths;
}

long since_last_key() {
    long now = now_cs();
    return now < last_key_cs ? now + kDay - last_key_cs : now - last_key_cs;
}

void reset_state() {
    legend_table = nullptr;
    mouse_hot_key_from_click = 0;
    last_key_cs = 0;
}
[[maybe_unused]] const bool reset_registered = pc::on_boot(reset_state);

Regs call(uint16_t function, uint16_t cx = 0, uint16_t dx = 0) {
    Regs r;
    r.ax = function;
    r.cx = cx;
    r.dx = dx;
    int33(r);
    return r;
}

int screen_rows() { return video_state.rows ? video_state.rows : 25; }

// The help as a click starts it: the pointer comes back afterwards, and a
// left press inside only scrolls.
void run_hot_key(InputContext* ctx) {
    int outer = kbd_in_hot_key;
    mouse_hot_key_from_click = 1;
    kbd_in_hot_key = 1;
    kbd_hot_key_callback();
    kbd_in_hot_key = outer;
    mouse_hot_key_from_click = 0;
    mouse_show(ctx);
}

bool hot_key_runs(int key) { return key == kbd_hot_key && kbd_hot_key_callback && !kbd_in_hot_key; }

// A key released over a clickable place: the help runs instead of F1.
int clicked(InputContext* ctx, int key) {
    mouse_wait_release(ctx);
    if (hot_key_runs(key)) {
        run_hot_key(ctx);
        return 0;
    }
    return key;
}

int legend_key(InputContext* ctx, bool& matched) {
    matched = false;
    if (!legend_table || ctx->mouse_row != legend_row) return 0;
    for (const LegendSpot* s = legend_table; s->marker; ++s) {
        if (ctx->mouse_col >= s->first && ctx->mouse_col <= s->last) {
            matched = true;
            return clicked(ctx, s->key);
        }
    }
    return 0;
}

int bar_key(InputContext* ctx) {
    for (const BarSpot& s : kBarSpots) {
        if (ctx->mouse_col < s.first || ctx->mouse_col > s.last) continue;
        if (!s.repeat) return clicked(ctx, s.key);
        // A short press gives the key once; held, it comes again at once.
        if (since_last_key() > 20) delay_cs(20);
        delay_cs(1);
        return s.key;
    }
    return 0;
}

int key_for_buttons(InputContext* ctx) {
    uint8_t held = static_cast<uint8_t>(ctx->button_state & kbd_mouse_button_mask);
    // Both buttons come as a right press with the left seen at some time
    // before the release; a press of both in one read counts as well.
    if (held & kRight) {
        uint8_t seen = held;
        while (ctx->button_state & kbd_mouse_button_mask) {
            mt_release();
            mouse_read(ctx);
            seen = static_cast<uint8_t>(seen | ctx->button_state);
        }
        return (seen & kLeft) ? KEY_MOUSE_MENU : KEY_ESC;
    }
    if (held & kMiddle) {
        mouse_wait_release(ctx);
        return KEY_MOUSE_MENU;
    }
    if (!(held & kLeft)) return 0;
    if (kbd_in_hot_key || mouse_hot_key_from_click) {
        mouse_wait_release(ctx);
        return KEY_UP;
    }
    bool matched = false;
    int key = legend_key(ctx, matched);
    if (matched) return key;
    if (ctx->mouse_row == mouse_bar_row) return bar_key(ctx);
    return KEY_MOUSE_CLICK;
}

void restore_after_child() {
    mouse_set_rows();
    mouse_set_speed();
    mouse_show(&input_context);
    mouse_move(input_context.mouse_row, input_context.mouse_col);
    mouse_hide(&input_context);
}

}  // namespace

int mouse_detect(InputContext* ctx) {
    (void)ctx;
    FarPtr v = dos_get_vector(0x33);
    if (v.is_null()) return 0;
    return pc::rd8(v.linear()) != 0xCF;   // IRET: nobody at home
}

int mouse_reset(InputContext* ctx, int software) {
    Regs r = call(software ? 0x0021 : 0x0000);
    ctx->mouse_present = r.ax == 0xFFFF ? 1 : 0;
    ctx->buttons = ctx->mouse_present ? static_cast<int16_t>(r.bx) : 0;
    kbd_mouse_button_mask = ctx->mouse_present && ctx->buttons > 2 ? 7 : 3;
    return ctx->mouse_present;
}

void mouse_show(InputContext* ctx) {
    if (ctx->mouse_present) call(0x0001);
}

void mouse_hide(InputContext* ctx) {
    if (ctx->mouse_present) call(0x0002);
}

void mouse_read(InputContext* ctx) {
    if (!ctx->mouse_present) return;
    Regs r = call(0x0003);
    ctx->button_state = static_cast<int16_t>(r.bx);
    ctx->mouse_col = static_cast<int16_t>(r.cx / 8);
    ctx->mouse_row = static_cast<int16_t>(r.dx / 8);
}

void mouse_wait_release(InputContext* ctx) {
    if (!ctx->mouse_present) return;
    mouse_read(ctx);
    while (ctx->button_state & kbd_mouse_button_mask) {
        mt_release();
        mouse_read(ctx);
    }
}

void mouse_move(int row, int col) { call(0x0004, static_cast<uint16_t>(col * 8), static_cast<uint16_t>(row * 8)); }

void mouse_set_rows() { call(0x0008, 0, static_cast<uint16_t>(screen_rows() * 8 - 1)); }

void mouse_set_speed() { call(0x000F, 7, 7); }

void mouse_startup() {
    menu_set_action(MENU_ACT_MOUSE_SPEED, [](MenuItem*) {
        mouse_set_speed();
        return 0;
    });
    InputContext* ctx = &input_context;
    ctx->mouse_present = 0;
    if (!mouse_init_wanted) return;
    if (!mouse_detect(ctx) || !mouse_reset(ctx, mouse_use_soft_reset ? 1 : 0)) {
        cfg().mouse = 'N';
        return;
    }
    kbd_mouse_show = mouse_show;
    kbd_mouse_hide = mouse_hide;
    kbd_mouse_read = mouse_read;
    kbd_mouse_to_key = mouse_to_key;
    kbd_mouse_bar = mouse_bar;
    vid_mouse_restore = restore_after_child;
}

void mouse_bar() { scr_putn(mouse_bar_row, 0, colour_attr(cfg().pick_colour), kMouseBar, 80); }

void mouse_set_legend(const LegendSpot* table) { legend_table = table; }

int mouse_to_key(InputContext* ctx) {
    int key = key_for_buttons(ctx);
    last_key_cs = now_cs();
    return key;
}
