/*
 * Walks the X server's screens and asks who owns the compositing-manager selection of each; the
 * first one found owned settles the answer.
 */
#include "x11-compositing.hpp"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

bool vto_desktop_composites()
{
	auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
	xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
	if (!connection)
		return true;
	// A compositing manager owns the selection _NET_WM_CM_S<screen>.
	int screen = 0;
	for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem;
	     xcb_screen_next(&it), ++screen) {
		const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
		// The 1 is only_if_exists: for a name that no client has interned the server answers
		// XCB_ATOM_NONE instead of creating the atom.
		xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
			connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
		if (!atom)
			continue;
		const xcb_atom_t selection = atom->atom;
		std::free(atom);
		if (selection == XCB_ATOM_NONE)
			continue; // no client ever named it
		xcb_get_selection_owner_reply_t *owner = xcb_get_selection_owner_reply(
			connection, xcb_get_selection_owner(connection, selection), nullptr);
		const bool owned = owner && owner->owner != XCB_WINDOW_NONE;
		// The caller owns xcb replies and releases them with free, which also takes null.
		std::free(owner);
		if (owned)
			return true;
	}
	return false;
}
