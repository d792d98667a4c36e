// The watch on the engine's log: EGL and GL errors are kept for the check
// after the case, whoever handles the log, and every line still reaches the
// handler a case set.

#include "../src/test-state.h"

#include <harness/engine.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <util/base.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace {

void collect(int, const char *format, va_list args, void *param)
{
	char text[256];
	std::vsnprintf(text, sizeof(text), format, args);
	static_cast<std::vector<std::string> *>(param)->emplace_back(text);
}

TEST(HarnessGraphicsFaults, EglAndGlErrorsAreKeptForTheCheckAndEveryLineReachesTheCasesHandler)
{
	log_handler_t before = nullptr;
	void *beforeParam = nullptr;
	base_get_log_handler(&before, &beforeParam);
	std::vector<std::string> heard;
	base_set_log_handler(collect, &heard);
	blog(LOG_ERROR, "Failed to make context current: %s", "EGL_BAD_ACCESS");
	blog(LOG_ERROR, "glBindTexture failed, glGetError returned GL_INVALID_OPERATION(0x%x)", 0x502);
	blog(LOG_INFO, "device_draw (GL) failed once in an information line");
	blog(LOG_WARNING, "source 'Scene' destroyed");
	// A handler read back and set again is the case's own, not the watch.
	log_handler_t found = nullptr;
	void *foundParam = nullptr;
	base_get_log_handler(&found, &foundParam);
	EXPECT_EQ(found, &collect);
	base_set_log_handler(found, foundParam);
	for (int i = 0; i < 20; ++i)
		blog(LOG_ERROR, "device_draw (GL) failed");
	base_set_log_handler(before, beforeParam);

	EXPECT_EQ(heard.size(), 24u);
	const std::string faults = vto::test::detail::takeGraphicsFaults();
	EXPECT_NE(faults.find("Failed to make context current: EGL_BAD_ACCESS"), std::string::npos) << faults;
	EXPECT_NE(faults.find("GL_INVALID_OPERATION(0x502)"), std::string::npos) << faults;
	EXPECT_NE(faults.find("22 in all"), std::string::npos) << faults;
	EXPECT_EQ(faults.find("information line"), std::string::npos) << faults;
	EXPECT_EQ(faults.find("destroyed"), std::string::npos) << faults;
	EXPECT_EQ(vto::test::detail::takeGraphicsFaults(), "");
}

std::vector<std::string> *qtHeard = nullptr;

void collectQt(QtMsgType, const QMessageLogContext &, const QString &message)
{
	if (qtHeard)
		qtHeard->push_back(message.toStdString());
}

// Qt tells of a window it could not compose only in its own warnings.
TEST(HarnessGraphicsFaults, QtsWarningsOfAWindowItCouldNotDrawAreKeptAndReachTheProgramsHandler)
{
	std::vector<std::string> heard;
	qtHeard = &heard;
	// As the studio's application object does during a case.
	qInstallMessageHandler(collectQt);
	vto::test::watchQtGraphicsWarnings();
	qWarning("QOpenGLContext::makeCurrent() called with non-opengl surface 0x%x", 0x5620);
	qWarning("QRhiGles2: Failed to make context current. Expect bad things to happen.");
	qDebug("non-opengl surface in a debug line");
	qWarning("QWidget::setLayout: Attempting to set a layout twice");
	const std::string faults = vto::test::detail::takeGraphicsFaults();
	// Back to the watch in front of Qt's own output, as the harness left it.
	qInstallMessageHandler(nullptr);
	vto::test::watchQtGraphicsWarnings();
	qtHeard = nullptr;

	EXPECT_EQ(heard.size(), 4u);
	EXPECT_NE(faults.find("non-opengl surface 0x5620"), std::string::npos) << faults;
	EXPECT_NE(faults.find("QRhiGles2: Failed to make context current"), std::string::npos) << faults;
	EXPECT_EQ(faults.find("debug line"), std::string::npos) << faults;
	EXPECT_EQ(faults.find("layout"), std::string::npos) << faults;
}

// The studio's application object installs its handler in the middle of a
// case, after the watch, and calls nothing of the harness's after it.
TEST(HarnessGraphicsFaults, AHandlerInstalledDuringACaseStaysBehindTheWatch)
{
	std::vector<std::string> heard;
	qtHeard = &heard;
	const QtMessageHandler before = qInstallMessageHandler(collectQt);
	qWarning("QRhiGles2: Failed to make context current. Expect bad things to happen.");
	const std::string faults = vto::test::detail::takeGraphicsFaults();
	EXPECT_EQ(qInstallMessageHandler(before), collectQt) << "the call names the handler it replaced";
	qtHeard = nullptr;

	EXPECT_NE(before, collectQt);
	EXPECT_EQ(heard,
		  std::vector<std::string>{"QRhiGles2: Failed to make context current. Expect bad things to happen."});
	EXPECT_NE(faults.find("QRhiGles2: Failed to make context current"), std::string::npos) << faults;
}

} // namespace
