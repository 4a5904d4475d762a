#include "keeper/x11_clipboard.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace pictoclip {

namespace {

// xcb allocates replies and events with malloc and leaves them to the caller, so they must go back
// through free, not delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> own(T *reply)
{
    return Reply<T>(reply, &std::free);
}

// The order must match kAtomNames: a value indexes both that table and Keeper's atoms.
enum AtomName {
    kClipboard,
    kTargets,
    kTimestamp,
    kIncr,
    kUtf8String,
    kTextPlainUtf8,
    kString,
    kText,
    kTextPlain,
    kAtomCount
};
constexpr std::string_view kAtomNames[kAtomCount] = {
    "CLIPBOARD", "TARGETS", "TIMESTAMP", "INCR", "UTF8_STRING", "text/plain;charset=utf-8",
    "STRING",    "TEXT",    "text/plain"};

// The text as ISO 8859-1 (STRING's encoding), or nothing when it has a
// character outside it or is not UTF-8.
std::optional<std::string> toLatin1(std::string_view utf8)
{
    std::string latin1;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            latin1 += static_cast<char>(byte);
            continue;
        }
        // Only the lead bytes C2 and C3 encode U+0080 to U+00FF, and a lead byte at the very end
        // has no second byte to read.
        if ((byte & 0xfe) != 0xc2 || i + 1 == utf8.size())
            return std::nullopt;  // beyond U+00FF, or not UTF-8
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xc0) != 0x80)
            return std::nullopt;
        // The lead byte's low two bits become the top two of the result: C3 A9 gives 0xC0 | 0x29 =
        // 0xE9.
        latin1 += static_cast<char>(((byte & 0x03) << 6) | (next & 0x3f));
    }
    return latin1;
}

// A transfer in parts (ICCCM's INCR), sent as the requestor deletes each part.
struct Transfer {
    xcb_window_t requestor;
    xcb_atom_t property;
    xcb_atom_t type;
    // Points at Keeper's utf8 or latin1, so neither may change while a transfer is pending.
    const std::string *data;
    std::size_t sent = 0;
};

class Keeper {
public:
    Keeper(xcb_connection_t *connection, xcb_window_t window, const std::string &utf8)
        : connection(connection), window(window), utf8(utf8), latin1(toLatin1(utf8))
    {
        // All the requests go out before the first reply is awaited, so the names don't cost a
        // round trip each.
        xcb_intern_atom_cookie_t cookies[kAtomCount];
        for (int i = 0; i < kAtomCount; ++i)
            cookies[i] = xcb_intern_atom(connection, 0, kAtomNames[i].size(), kAtomNames[i].data());
        for (int i = 0; i < kAtomCount; ++i) {
            auto reply = own(xcb_intern_atom_reply(connection, cookies[i], nullptr));
            atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
        // Leaves room for the request's own header.
        chunk = std::min<std::size_t>(256u << 10,
                                      xcb_get_maximum_request_length(connection) * 4u - 64u);
    }

    // Takes the clipboard as of `time`; the server refuses it when another
    // program took it after that.
    bool takeClipboard(xcb_timestamp_t time)
    {
        ownedAt = time;
        xcb_set_selection_owner(connection, window, atoms[kClipboard], ownedAt);
        // Setting the owner brings no reply, so the only way to learn the outcome is to read the
        // owner back. Waiting for that answer also flushes the request before it.
        auto owner = own(xcb_get_selection_owner_reply(
            connection, xcb_get_selection_owner(connection, atoms[kClipboard]), nullptr));
        return owner && owner->owner == window;
    }

    int serve()
    {
        while (auto event = own(xcb_wait_for_event(connection))) {
            // The top bit marks events that another client sent and is masked off. Errors arrive
            // here too, with type 0, such as one for a requestor window already destroyed; they
            // fall to the default case and serving goes on.
            switch (event->response_type & 0x7f) {
                case XCB_SELECTION_CLEAR: {
                    const auto *clear =
                        reinterpret_cast<xcb_selection_clear_event_t *>(event.get());
                    if (clear->selection == atoms[kClipboard])
                        return 0;
                    break;
                }
                case XCB_SELECTION_REQUEST:
                    answer(*reinterpret_cast<xcb_selection_request_event_t *>(event.get()));
                    break;
                case XCB_PROPERTY_NOTIFY:
                    continueTransfer(*reinterpret_cast<xcb_property_notify_event_t *>(event.get()));
                    break;
                default:
                    break;
            }
            // The handlers only queue their requests, and waiting for the next event does not
            // flush them, so without this a requestor could be left waiting for its answer.
            xcb_flush(connection);
        }
        return 0;  // the X connection is gone with the session
    }

private:
    // The text in the form `target` asks for and the type to label it with.
    const std::string *textFor(xcb_atom_t target, xcb_atom_t &type) const
    {
        if (target == atoms[kUtf8String] || target == atoms[kTextPlainUtf8]) {
            type = target;
            return &utf8;
        }
        if (!latin1)
            return nullptr;
        if (target == atoms[kString] || target == atoms[kText] || target == atoms[kTextPlain]) {
            // TEXT lets the owner choose the encoding, so its answer is labelled with the type
            // really sent, STRING.
            type = target == atoms[kTextPlain] ? target : atoms[kString];
            return &*latin1;
        }
        return nullptr;
    }

    void answer(const xcb_selection_request_event_t &request)
    {
        // Obsolete requestors name no property: the target is used instead.
        const xcb_atom_t property = request.property ? request.property : request.target;
        bool given = false;
        xcb_atom_t type = XCB_ATOM_NONE;
        // This branch leaves `given` false, which turns into a refusal below. XCB_CURRENT_TIME is
        // 0 and would otherwise compare as older than the ownership.
        if (request.selection != atoms[kClipboard] ||
            (request.time != XCB_CURRENT_TIME && request.time < ownedAt)) {
            // Not ours, or asked of an earlier owner.
        } else if (request.target == atoms[kTargets]) {
            std::vector<xcb_atom_t> targets = {atoms[kTargets], atoms[kTimestamp],
                                               atoms[kUtf8String], atoms[kTextPlainUtf8]};
            // Keeps the list in step with textFor, which refuses these three when the text has no
            // Latin-1 form.
            if (latin1)
                targets.insert(targets.end(), {atoms[kString], atoms[kText], atoms[kTextPlain]});
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_ATOM, 32, targets.size(), targets.data());
            given = true;
        } else if (request.target == atoms[kTimestamp]) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                XCB_ATOM_INTEGER, 32, 1, &ownedAt);
            given = true;
        } else if (const std::string *data = textFor(request.target, type)) {
            given = true;
            // With a chunk of 262144, a text of 600000 bytes goes out as parts of 262144, 262144
            // and 75712 bytes, then an empty one.
            if (data->size() <= chunk) {
                xcb_change_property(connection, XCB_PROP_MODE_REPLACE, request.requestor, property,
                                    type, 8, data->size(), data->data());
            } else {
                startTransfer({request.requestor, property, type, data});
            }
        }
        // Queued after the property, because the requestor reads the property on receiving this. A
        // property of None tells it that the request was refused.
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = given ? property : xcb_atom_t{XCB_ATOM_NONE};
        xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                       reinterpret_cast<const char *>(&notify));
    }

    void startTransfer(const Transfer &transfer)
    {
        // A requestor that went away never deletes its part: drop the oldest.
        if (transfers.size() == kMaxTransfers)
            transfers.pop_front();
        // Selected before the INCR property is written, so that its deletion cannot be missed. The
        // mask belongs to this client alone and leaves the requestor's own event selection as it
        // is.
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(connection, transfer.requestor, XCB_CW_EVENT_MASK, &events);
        const auto size = static_cast<uint32_t>(transfer.data->size());
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, transfer.requestor,
                            transfer.property, atoms[kIncr], 32, 1, &size);
        transfers.push_back(transfer);
    }

    // Sends the next part once the requestor has deleted the last; an empty
    // part ends the transfer.
    void continueTransfer(const xcb_property_notify_event_t &event)
    {
        if (event.state != XCB_PROPERTY_DELETE)
            return;
        const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const Transfer &t) {
            return t.requestor == event.window && t.property == event.atom;
        });
        if (it == transfers.end())
            return;
        const std::size_t part = std::min(chunk, it->data->size() - it->sent);
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, it->requestor, it->property,
                            it->type, 8, part, it->data->data() + it->sent);
        it->sent += part;
        if (part == 0) {
            const xcb_window_t requestor = it->requestor;
            transfers.erase(it);
            // The window is watched while any transfer to it goes on.
            if (std::none_of(transfers.begin(), transfers.end(),
                             [&](const Transfer &t) { return t.requestor == requestor; })) {
                const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
                xcb_change_window_attributes(connection, requestor, XCB_CW_EVENT_MASK, &none);
            }
        }
    }

    static constexpr std::size_t kMaxTransfers = 16;

    xcb_connection_t *connection;
    xcb_window_t window;
    // Refers to the caller's string, which must outlive the Keeper.
    const std::string &utf8;
    const std::optional<std::string> latin1;
    xcb_atom_t atoms[kAtomCount] = {};
    std::size_t chunk = 0;
    // Set by takeClipboard; answer reports it for TIMESTAMP and measures the age of requests
    // against it.
    xcb_timestamp_t ownedAt = XCB_CURRENT_TIME;
    std::deque<Transfer> transfers;
};

}  // namespace

int ServeClipboard(const std::string &utf8, std::uint32_t time, const std::function<bool()> &owned)
{
    int screenNumber = 0;
    xcb_connection_t *connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb_screen_next(&screens);
    // Never mapped: only owns the selection.
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, 0, window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    Keeper keeper(connection, window, utf8);
    int status = 1;
    // `owned` is not called when the clipboard was refused. Requests that arrive while it runs
    // wait in the event queue until serve reads them.
    if (keeper.takeClipboard(time) && owned())
        status = keeper.serve();
    // Closing the connection also destroys the window, and with it any ownership still held.
    xcb_disconnect(connection);
    return status;
}

}  // namespace pictoclip
