#pragma once
// The OpenGL window API Qt draws through on X11, chosen before Qt starts.

// Sets QT_XCB_GL_INTEGRATION to "xcb_egl" (another value is replaced, and
// the log says so; "none" stays) and hands `argc` back, so that the
// application object can choose it in its base's initialiser.
int &choose_engine_gl_integration(int &argc);
