#include "libwebview/webview-process.h"

#include <libjournal/journal.h>

#include <QCoreApplication>

#include <cstdlib>
#include <unistd.h>

void vto_webview_prepare_process()
{
	QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
	if (::geteuid() != 0 || std::getenv("QTWEBENGINE_DISABLE_SANDBOX"))
		return;
	::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
	vto_info(false, "libwebview", __FILE__, __LINE__, 0,
		 "running as root: the web pages' sandbox is off (QTWEBENGINE_DISABLE_SANDBOX=1)");
}
