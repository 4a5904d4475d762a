# Sourced by the accessibility tests, after x11_session.sh's start_x: a
# private session bus and accessibility bus with a screen reader announced,
# stopped with the rest by process id.

start_atspi() {
    dbus-daemon --session --nofork --print-address=3 3>"$e2e_work/session-bus" \
        >"$e2e_work/session-bus.log" 2>&1 &
    e2e_pids+=($!)
    wait_for 10 test -s "$e2e_work/session-bus" || { echo "no session bus"; exit 1; }
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$e2e_work/session-bus")
    # It starts the accessibility bus and, on demand, the registry on it.
    /usr/libexec/at-spi-bus-launcher --launch-immediately >"$e2e_work/atspi.log" 2>&1 &
    e2e_pids+=($!)
    wait_for 10 a11y_bus_address >/dev/null || { echo "no accessibility bus"; exit 1; }
    # What a screen reader sets; programs turn their bridges on for it.
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set \
        string:org.a11y.Status string:ScreenReaderEnabled variant:boolean:true
}

a11y_bus_address() {
    dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus \
        org.a11y.Bus.GetAddress 2>/dev/null | sed 's/^ *//'
}
