#include "libwebview/webview-process.h"

#include <libjournal/journal.h>

#include <QCoreApplication>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

constexpr const char *k_module = "libwebview";
constexpr const char *k_quick_backend = "QT_QUICK_BACKEND";

// Pages draw through Qt Quick. Through OpenGL, Qt composes a page's whole
// window through OpenGL from then on, and a window shown before its first
// page came (the main window, when a page is docked into it) keeps the
// native children it made for raster drawing: the engine's displays and
// their neighbours. Qt cannot make its context current on those, and the
// whole window draws black. In software, a page is a picture its window
// draws as any other widget's.
void draw_pages_in_software()
{
	const char *chosen = std::getenv(k_quick_backend);
	if (chosen && std::strcmp(chosen, "software") == 0)
		return;
	if (chosen && *chosen)
		vto_warn(false, k_module, __FILE__, __LINE__, 2,
			 "%s=%s replaced by software: pages drawn through OpenGL turn the window they are docked "
			 "into black",
			 k_quick_backend, chosen);
	::setenv(k_quick_backend, "software", 1);
}

} // namespace

void vto_webview_prepare_process()
{
	QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
	draw_pages_in_software();
	if (::geteuid() != 0 || std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
		return;
	::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
	vto_info(false, k_module, __FILE__, __LINE__, 0,
		 "running as root: the web pages' sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)");
}
