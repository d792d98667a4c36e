#pragma once

// Registers the front end's compiled-in resources (style sheets and pictures
// under ":/"), one tree for the whole library. Loading the library registers
// them already; this keeps a caller right should the library ever be linked
// in statically. Calling it again does nothing.
void vto_init_frontend_resources();
