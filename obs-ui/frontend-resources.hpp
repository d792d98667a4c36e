#pragma once

// Registers the base's compiled-in resources (style sheets and pictures
// under ":/"), one tree for the whole library; the studio library has a tree
// of its own. Loading a library registers its tree already; this keeps a
// caller right should the base ever be linked in statically. Calling it again
// does nothing.
void vto_init_frontend_resources();
