// Prints the window that owns the X selection named by the one argument, or
// 0 when none does: tells the tests when a clipboard manager has started.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char *argv[])
{
    if (argc != 2)
        return 2;
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection))
        return 1;
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, std::strlen(argv[1]), argv[1]), nullptr);
    xcb_get_selection_owner_reply_t *owner =
        atom ? xcb_get_selection_owner_reply(
                   connection, xcb_get_selection_owner(connection, atom->atom), nullptr)
             : nullptr;
    const bool answered = owner != nullptr;
    std::printf("%u\n", answered ? owner->owner : 0u);
    std::free(owner);
    std::free(atom);
    xcb_disconnect(connection);
    return answered ? 0 : 1;
}
