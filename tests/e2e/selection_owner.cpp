// Prints the window that owns the X selection named by the one argument, or
// 0 when none does: tells the tests when a clipboard manager has started.
// With --time instead, prints the X server's time now, as a program that
// copies would take it (the time of a change to a window of its own).
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int printOwner(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    xcb_get_selection_owner_reply_t *owner =
        atom ? xcb_get_selection_owner_reply(
                   connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
             : nullptr;
    const bool answered = owner != nullptr;
    std::printf("%u\n", answered ? owner->owner : 0u);
    std::free(owner);
    std::free(atom);
    return answered ? 0 : 1;
}

int printTime(xcb_connection_t *connection)
{
    const xcb_window_t window = xcb_generate_id(connection);
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(
        connection, 0, window, xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0,
        1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
                        8, 0, nullptr);
    xcb_flush(connection);
    while (xcb_generic_event_t *event = xcb_wait_for_event(connection)) {
        const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
        if (notify)
            std::printf("%u\n", reinterpret_cast<xcb_property_notify_event_t *>(event)->time);
        std::free(event);
        if (notify)
            return 0;
    }
    return 1;
}

}  // namespace

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    const int status = std::strcmp(argv[1], "--time") == 0 ? printTime(connection)
                                                           : printOwner(connection, argv[1]);
    xcb_disconnect(connection);
    return status;
}
