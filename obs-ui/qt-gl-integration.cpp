#include "qt-gl-integration.hpp"

#include "log/log-wrappers.hpp"

#include <QByteArray>
#include <QtGlobal>

namespace {

constexpr const char *k_module = "main/graphics";
constexpr const char *k_variable = "QT_XCB_GL_INTEGRATION";

} // namespace

// The engine draws through EGL on whichever thread enters its graphics, the
// UI thread too. libglvnd lets a thread hold a current context of one window
// API only, and Qt leaves its own current after it composes a window through
// OpenGL (one that holds an OpenGL widget or a web page). Through GLX, the
// engine's next entry on the UI thread then failed (EGL_BAD_ACCESS), and the
// textures it made there landed in Qt's context: every later recording and
// stream carried noise. Through EGL too, the engine's entry simply takes the
// thread.
int &choose_engine_gl_integration(int &argc)
{
	const QByteArray chosen = qgetenv(k_variable);
	if (chosen == "xcb_egl" || chosen == "none")
		return argc;
	if (!chosen.isEmpty())
		log_warn(false, k_module, __FILE__, __LINE__,
			 "%s=%s replaced by xcb_egl: the engine draws through EGL, and a GLX context Qt leaves "
			 "current on the UI thread breaks what it records and streams",
			 k_variable, chosen.constData());
	qputenv(k_variable, "xcb_egl");
	return argc;
}
