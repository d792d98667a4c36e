#pragma once
// The page engine's application object for the cases of the services
// program: the studio's own, whose global configuration keeps the pages'
// cookie id. It is made once, by whichever case comes first, and stays for
// the run: every case asks for this one, so that the order of the cases
// never hands a case that needs the studio's object a plain one.

#include "obs-app.hpp"
#include "webview-test-support.h"

#include <memory>

namespace services_test {

inline OBSApp &studioWebApp()
{
	QApplication &app = webview_test::webApp([](int &argc, char **argv) -> std::unique_ptr<QApplication> {
		return std::make_unique<OBSApp>(argc, argv, nullptr);
	});
	return static_cast<OBSApp &>(app);
}

} // namespace services_test
