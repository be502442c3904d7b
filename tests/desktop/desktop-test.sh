#!/usr/bin/env bash
# The program on a real desktop: a private Xvfb display with openbox and a notification area
# (trayer), the real velinto-server on the xcb platform with its own home, driven by xdotool.
#   desktop-test.sh SCENARIO PROGRAM FRENCH_MODULE PARTIAL_MODULE
# Exits 0 when the scenario holds, 77 (skipped) when no X server can start here, 1 otherwise.
set -u
scenario=$1 program=$2 french=$3 partial=$4 probe=${5:-}

work=$(mktemp -d "${TMPDIR:-/tmp}/velinto-desktop.XXXXXX")
pids=()
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        kill "${pids[i]}" 2>/dev/null
    done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL [$scenario]: $*" >&2
    [ -f "$work/app.log" ] && sed 's/^/  program: /' "$work/app.log" >&2
    exit 1
}
note() { echo "[$scenario] $*"; }

# Polls a command every 0.1 s for at most $1 seconds.
wait_for() {
    local nTenths=$(($1 * 10)); shift
    for ((i = 0; i < nTenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

for tool in Xvfb openbox trayer xdotool xclip; do
    command -v "$tool" >/dev/null || fail "$tool is not installed (scripts/setup-deps.sh installs it)"
done

# The display: Xvfb picks a free number itself and writes it to the given descriptor.
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
if ! wait_for 10 test -s "$work/display"; then
    echo "SKIPPED: no X server could start here:" >&2
    cat "$work/xvfb.log" >&2
    exit 77
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY QT_QPA_PLATFORM SESSION_MANAGER
openbox >"$work/openbox.log" 2>&1 &
pids+=($!)
wait_for 10 xdotool search --class openbox || true
trayer --edge bottom --align right --widthtype pixel --width 120 --height 24 \
    >"$work/trayer.log" 2>&1 &
pids+=($!)
wait_for 10 xdotool search --class trayer || fail "the notification area did not start"

# The program and its French module in a folder of their own; a home of its own.
mkdir -p "$work/bin" "$work/home/config/Quorvane" "$work/home/data" "$work/run"
chmod 700 "$work/run"
cp "$program" "$work/bin/velinto-server"
cp "$french" "$work/bin/VelintoFr.rcc"
module="$work/bin/VelintoFr.rcc"
ini="$work/home/config/Quorvane/Velinto (Server).ini"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" XDG_DATA_HOME="$work/home/data"
export XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=xcb
app=""
# The start-up splash would cover the window for its three seconds.
printf '[Options]\nShowSplash=1\n' >"$ini"

start_app() {
    "$work/bin/velinto-server" >>"$work/app.log" 2>&1 </dev/null &
    app=$!
    pids+=("$app")
}
# The main window: the visible top-level window named exactly as the program.
main_window() {
    local w
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -ge 600 ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
# A visible window of the program smaller than the main window (message box, menu, dialog).
small_window() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        if [ "$WIDTH" -gt 40 ] && [ "$WIDTH" -lt 600 ] && [ "$HEIGHT" -gt 30 ]; then
            echo "$w"
            return 0
        fi
    done
    return 1
}
await_main() {
    local title=${1:-Velinto \\(Server\\)}
    wait_for 15 main_window "$title" || fail "no main window \"$title\" appeared"
    win=$(main_window "$title")
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || true
    sleep 0.3
}
# The program's icon in the notification area (bottom right).
tray_icon() {
    local w
    for w in $(xdotool search --onlyvisible --pid "$app" 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        [ "$WIDTH" -le 48 ] && [ "$Y" -ge 990 ] && { echo "$w"; return 0; }
    done
    return 1
}
alive() { kill -0 "$app" 2>/dev/null; }
await_exit() {
    wait_for 10 bash -c "! kill -0 $app" || fail "the program is still running"
    wait "$app"
    local rc=$?
    [ "$rc" -eq 0 ] || fail "the program exited with $rc"
}
# The text of the field under the given window position, through the clipboard.
field_text() {
    xdotool mousemove --window "$win" "$1" "$2" click 1 key ctrl+a ctrl+c
    sleep 0.3
    xclip -o -selection clipboard 2>/dev/null
}
# Right-clicks the tray icon until its menu shows: the notification area may still be placing
# a fresh icon when it first appears.
open_tray_menu() {
    local attempt icon
    for attempt in 1 2 3; do
        icon=$(tray_icon) || { sleep 0.5; continue; }
        eval "$(xdotool getwindowgeometry --shell "$icon")"
        xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
        wait_for 3 small_window && return 0
    done
    return 1
}
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# Window positions of the controls in the first-run layout (parameters bar, toolbar).
readonly PORT_X=245 PORT_Y=84 START_X=89 START_Y=84

case "$scenario" in
tray-exit)
    start_app
    await_main
    eval "$(xdotool getwindowgeometry --shell "$win")"
    x0=$X y0=$Y
    note "window at $x0,$y0; hiding it in the notification area"
    xdotool windowminimize "$win"
    wait_for 10 tray_icon || fail "no icon appeared in the notification area"
    main_window 'Velinto \(Server\)' >/dev/null && fail "the window is still shown"
    open_tray_menu || fail "the tray menu did not open"
    xdotool key x # E&xit
    await_exit
    grep -q '^PortNumber=' "$ini" || fail "the parameters were not saved"
    note "next start"
    start_app
    await_main
    eval "$(xdotool getwindowgeometry --shell "$win")"
    [ "$X,$Y" = "$x0,$y0" ] || fail "the window came back at $X,$Y instead of $x0,$y0"
    xdotool key alt+f x
    await_exit
    ;;
damaged-module)
    printf '[Settings]\nLanguage=0\n' >>"$ini"
    head -c "$(($(stat -c %s "$module") / 2))" "$french" >"$module"
    start_app
    wait_for 15 small_window || fail "no message about the French module"
    # The window is built once the message is answered.
    answer_box() {
        local box
        box=$(small_window) || return 0
        xdotool windowactivate --sync "$box" key --window "$box" Return >/dev/null 2>&1
        ! small_window
    }
    wait_for 10 answer_box || fail "the message about the French module did not close"
    await_main
    [ "$(xdotool getwindowname "$win")" = "Velinto (Server)" ] || fail "the window is not English"
    xdotool key alt+f
    wait_for 5 small_window || fail "the menu bar does not open its File menu"
    xdotool key Escape Escape
    grep -q '^Language=1' "$ini" || fail "English was not saved"
    xdotool key alt+f x
    await_exit
    ;;
module-changed)
    start_app
    await_main
    xdotool key alt+l f # &Language > &French
    wait_for 10 main_window 'Velinto \(Serveur\)' || fail "French did not become current"
    await_main 'Velinto \(Serveur\)'
    note "emptying the module in place, then opening Preferences"
    : >"$module"
    xdotool key alt+o p # &Options > &Préferences...
    wait_for 5 small_window || fail "Preferences did not open"
    xdotool key Escape
    sleep 0.5
    alive || fail "the program died after the module was emptied"
    note "replacing the module in place with another one, then choosing French again"
    cat "$partial" >"$module"
    xdotool key alt+l f
    sleep 0.5
    alive || fail "the program died after the module was replaced"
    main_window 'Velinto \(Serveur\)' >/dev/null || fail "the window lost its French title"
    xdotool key alt+f q # &Fichier > &Quitter
    await_exit
    ;;
signal-with-menu)
    # A stop signal while the tray menu is open: the window closes as for Exit, exit code 0.
    start_app
    await_main
    xdotool windowminimize "$win"
    wait_for 10 tray_icon || fail "no icon appeared in the notification area"
    open_tray_menu || fail "the tray menu did not open"
    kill -TERM "$app"
    await_exit
    grep -q '^PortNumber=' "$ini" || fail "the parameters were not saved"
    ;;
port-range)
    start_app
    await_main
    xdotool mousemove --window "$win" $PORT_X $PORT_Y click 1 key ctrl+a
    xdotool type --delay 30 65001
    xdotool key Tab
    text=$(field_text $PORT_X $PORT_Y)
    [ "$text" = "65001" ] || fail "the port field shows \"$text\" instead of 65001"
    xdotool mousemove --window "$win" $START_X $START_Y click 1
    wait_for 5 small_window || fail "Start did not refuse port 65001 with a message"
    for port in 65001 6500 65000; do
        listening $port && fail "something listens on $port after the refused start"
    done
    xdotool key Return
    sleep 0.3
    text=$(field_text $PORT_X $PORT_Y)
    [ "$text" = "65001" ] || fail "after the message the port field shows \"$text\""
    xdotool key alt+f x
    await_exit
    grep -q '^PortNumber=65001' "$ini" && fail "an out-of-range port was saved"
    ;;
dialog-chat)
    # A file dialog open in the window: chat lines between two clients keep flowing.
    for ((port = 20000 + RANDOM % 30000, tries = 0; tries < 50; port++, tries++)); do
        listening $port || break
    done
    printf '[Settings]\nPortNumber=%d\n' "$port" >>"$ini"
    start_app
    await_main
    xdotool mousemove --window "$win" $START_X $START_Y click 1
    wait_for 10 listening $port || fail "the server did not start on port $port"
    xdotool key alt+f a # &File > Save &As... (the server log has its started line)
    wait_for 5 small_window || fail "Save As did not open"
    "$probe" "$port" || fail "chat lines stopped while the file dialog was open"
    alive || fail "the program died"
    xdotool key Escape
    sleep 0.5
    xdotool key alt+f x
    wait_for 5 small_window && xdotool key Return # the stop question, if it is asked
    await_exit
    ;;
about-key)
    # The splash of About takes the keyboard: a key closes it long before its five seconds.
    start_app
    await_main
    xdotool key alt+h a # &Help > &About Velinto Server...
    wait_for 3 small_window || fail "About did not show the splash"
    xdotool key space
    wait_for 1 bash -c "! xdotool search --onlyvisible --pid $app 2>/dev/null |
        while read -r w; do xdotool getwindowgeometry \$w; done | grep -q 'Geometry: 285x287'" ||
        fail "a key did not close the splash"
    alive || fail "the program died"
    xdotool key alt+f x
    await_exit
    ;;
*)
    fail "unknown scenario"
    ;;
esac
note "passed"
exit 0
