#!/usr/bin/env bash
# trux-keys in tmux, under TERM=xterm-256color and TERM=screen: keys typed as
# a terminal sends them reach the PC as the BIOS key words and shift flags a
# PC keyboard gives, the key reader makes the key codes TRUX's screens act
# on (0x100 + scan code for extended keys, Ctrl letters 1-26, the case the
# user typed), and when the program ends the terminal is as it was
# (modes, main screen, cursor visible, colours reset, nothing stray written).
set -u
. "$(dirname "$0")/tmux.sh"
need_built trux-keys
need_tools tmux
prog=$build/trux-keys
# Each terminal type gets a tmux server of its own.
session=keys
passed=0
ok() { passed=$((passed + 1)); }

# The key lines trux-keys shows, as "WORD SHIFT CODE": the BIOS key word,
# the shift flags and the key code of the key reader.
key_lines() { screen_text | sed -n 's/^ key=\([0-9A-F]\{4\}\)  [0-9A-F]\{2\}   [0-9A-F]\{2\}   \([0-9A-F]\{2\}\)    \([0-9A-F]\{3\}\).*/\1 \2 \3/p'; }

# tmux key name, then the key word, shift flags and key code expected, in
# batches that fit the list on the screen (a batch ends with "--").
cases=(
    F1 3B00:00:13B F2 3C00:00:13C F3 3D00:00:13D F4 3E00:00:13E F5 3F00:00:13F
    F6 4000:00:140 F7 4100:00:141 F8 4200:00:142 F9 4300:00:143 F10 4400:00:144
    F11 8500:00:185 F12 8600:00:186 S-F1 5400:02:154 C-F10 6700:04:167 M-F2 6900:08:169 --
    M-x 2D00:08:12D M-X 2D00:0A:12D M-q 1000:08:110 M-1 7800:08:178 M-0 8100:08:181
    C-a 1E01:04:001 C-q 1011:04:011 C-z 2C1A:04:01A C-x 2D18:04:018 C-Space 3920:04:139
    a 1E61:00:061 A 1E41:02:041 Enter 1C0D:00:00D Tab 0F09:00:009 BTab 0F00:02:10F BSpace 0E08:00:008 --
    Up 4800:00:148 Down 5000:00:150 Left 4B00:00:14B Right 4D00:00:14D Home 4700:00:147
    End 4F00:00:14F PPage 4900:00:149 NPage 5100:00:151 IC 5200:00:152 DC 5300:00:153 --
    C-Left 7300:04:173 C-Right 7400:04:174 C-Up 8D00:04:18D C-Down 9100:04:191 C-Home 7700:04:177
    C-End 7500:04:175 C-PPage 8400:04:184 C-NPage 7600:04:176 S-Up 4800:02:148 M-Down A000:08:1A0 --
)

run_term() {
    term=$1
    where=$term
    use_server trux-keys-$$-$term
    start_shell 80 25 || return
    T send-keys -t keys "stty -g > $tmp/stty.before; echo MARK-\"\"BEFORE" Enter
    wait_for MARK-BEFORE || { bad "shell did not answer"; return; }
    # Before the screen is taken over, the console is a line device: code
    # page 437 text arrives as UTF-8, and a key is read without echo.
    T send-keys -t keys "TERM=$term $prog --console" Enter
    if ! wait_for "press a key to take over"; then bad "no console line before take-over"; return; fi
    screen_text | grep -qF "trux-keys ☺♥ ╒═╕ press a key" && ok || bad "console text not shown as code page 437"
    [ "$(T display -p -t keys '#{alternate_on}')" = 0 ] && ok || bad "screen taken over too early"
    T send-keys -t keys q
    if ! wait_for "Esc twice quits"; then bad "trux-keys did not take over the screen"; return; fi
    [ "$(T display -p -t keys '#{alternate_on}')" = 1 ] && ok || bad "not on the alternate screen"
    [ "$(key_lines | head -n 1)" = "1071 00 071" ] && ok || bad "the key typed at the console was lost"

    local i=0 keys=() want=()
    while [ $i -lt ${#cases[@]} ]; do
        local name=${cases[$i]}
        if [ "$name" = "--" ]; then
            T send-keys -t keys "${keys[@]}"
            local last=${want[${#want[@]}-1]}
            wait_for "key=${last%% *}" || true
            sleep 0.2
            local got
            got=$(key_lines | tail -n ${#want[@]})
            local expected
            expected=$(printf '%s\n' "${want[@]}")
            if [ "$got" = "$expected" ]; then
                ok
            else
                bad "keys ${keys[*]}"
                diff <(echo "$expected") <(echo "$got") | sed 's/^/    /'
            fi
            keys=()
            want=()
            i=$((i + 1))
            continue
        fi
        local w=${cases[$((i + 1))]}
        keys+=("$name")
        local word=${w%%:*} rest=${w#*:}
        want+=("$word ${rest%%:*} ${rest##*:}")
        i=$((i + 2))
    done

    # Esc twice ends it; the shell's next prompt follows the command line.
    T send-keys -t keys Escape Escape
    local n
    for n in $(seq 1 100); do
        [ "$(T display -p -t keys '#{alternate_on}')" = 0 ] && break
        sleep 0.1
    done
    [ "$(T display -p -t keys '#{alternate_on}')" = 0 ] && ok || { bad "trux-keys did not end on Esc Esc"; return; }
    T send-keys -t keys "stty -g > $tmp/stty.after; echo MARK-\"\"AFTER" Enter
    if ! wait_for MARK-AFTER; then bad "the shell did not come back"; return; fi
    [ "$(T display -p -t keys '#{cursor_flag}')" = 1 ] && ok || bad "cursor left hidden"
    cmp -s "$tmp/stty.before" "$tmp/stty.after" && ok || bad "terminal modes not restored"
    local text
    text=$(screen_text)
    echo "$text" | grep -qx 'MARK-BEFORE' && ok || bad "the main screen was not given back"
    # Nothing stray (not even the key typed at the console) between the
    # console line and the next prompt.
    if echo "$text" | grep -A1 -F "press a key to take over" | tail -n 1 | grep -q '^\$ stty -g'; then ok; else
        bad "stray output after the program"
        echo "$text" | sed 's/^/    /'
    fi
    # Colours are reset: text written afterwards carries no attributes.
    T send-keys -t keys "echo PLAIN-AFTER" Enter
    wait_for PLAIN-AFTER || true
    if T capture-pane -p -e -t keys | grep -q $'^PLAIN-AFTER$'; then ok; else bad "colours not reset"; fi
}

for t in xterm-256color screen; do
    run_term "$t"
done

echo "$passed passed"
finish_test
