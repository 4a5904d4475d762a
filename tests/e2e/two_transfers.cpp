// Asks the clipboard's owner for its text twice at once, as UTF8_STRING and
// as STRING into two properties of one window, then takes both in parts
// (ICCCM's INCR): the first to its end, then the second. Prints the bytes
// each brought, or "stalled" for one whose next part did not come within
// five seconds, as when the owner stops watching the window once the first
// transfer has ended.
#include <poll.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using Event = std::unique_ptr<xcb_generic_event_t, decltype(&std::free)>;

xcb_atom_t intern(xcb_connection_t *connection, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

// The next event of `type`, or none within five seconds.
Event nextEvent(xcb_connection_t *connection, uint8_t type)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
        while (Event event{xcb_poll_for_event(connection), &std::free}) {
            if ((event->response_type & 0x7f) == type)
                return event;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
        if (left.count() <= 0 || poll(&descriptor, 1, static_cast<int>(left.count())) <= 0)
            return {nullptr, &std::free};
    }
}

class Requestor {
public:
    explicit Requestor(xcb_connection_t *connection) : connection(connection)
    {
        window = xcb_generate_id(connection);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, 0, window,
                          xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root, 0, 0, 1,
                          1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                          XCB_CW_EVENT_MASK, &events);
    }

    // Asks for the clipboard as `target` into `property`; true when the
    // owner answers with a transfer in parts.
    bool ask(xcb_atom_t target, xcb_atom_t property)
    {
        xcb_convert_selection(connection, window, intern(connection, "CLIPBOARD"), target, property,
                              XCB_CURRENT_TIME);
        xcb_flush(connection);
        const Event event = nextEvent(connection, XCB_SELECTION_NOTIFY);
        if (!event ||
            reinterpret_cast<xcb_selection_notify_event_t *>(event.get())->property != property)
            return false;
        xcb_get_property_reply_t *reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ANY, 0, 1),
            nullptr);
        const bool inParts = reply && reply->type == intern(connection, "INCR");
        std::free(reply);
        return inParts;
    }

    // Takes the parts of the transfer into `property` until the empty one;
    // -1 when a part did not come.
    long receive(xcb_atom_t property)
    {
        long total = 0;
        xcb_delete_property(connection, window, property);  // starts the transfer
        xcb_flush(connection);
        for (;;) {
            const Event event = nextEvent(connection, XCB_PROPERTY_NOTIFY);
            if (!event)
                return -1;
            const auto *notify = reinterpret_cast<xcb_property_notify_event_t *>(event.get());
            if (notify->atom != property || notify->state != XCB_PROPERTY_NEW_VALUE)
                continue;
            xcb_get_property_reply_t *reply = xcb_get_property_reply(
                connection,
                xcb_get_property(connection, 1, window, property, XCB_ATOM_ANY, 0, 1u << 22),
                nullptr);
            const long part = reply ? xcb_get_property_value_length(reply) : -1;
            std::free(reply);
            xcb_flush(connection);
            if (part <= 0)
                return part < 0 ? part : total;
            total += part;
        }
    }

private:
    xcb_connection_t *connection;
    xcb_window_t window;
};

std::string shown(long bytes)
{
    return bytes < 0 ? "stalled" : std::to_string(bytes);
}

}  // namespace

int main()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    Requestor requestor(connection);
    const xcb_atom_t first = intern(connection, "PICTOCLIP_FIRST");
    const xcb_atom_t second = intern(connection, "PICTOCLIP_SECOND");
    if (!requestor.ask(intern(connection, "UTF8_STRING"), first) ||
        !requestor.ask(XCB_ATOM_STRING, second)) {
        std::puts("not in parts");
        return 1;
    }
    const long firstBytes = requestor.receive(first);
    const long secondBytes = requestor.receive(second);
    std::printf("%s %s\n", shown(firstBytes).c_str(), shown(secondBytes).c_str());
    xcb_disconnect(connection);
    return 0;
}
