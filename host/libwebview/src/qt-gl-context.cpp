#include "libwebview/qt-gl-context.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QThread>

#include <graphics/graphics.h>

#include <dlfcn.h>

namespace {

constexpr const char *k_filter_name = "vto-release-qt-gl-context";

using egl_current_t = void *(*)();

// Asked only with an EGL context of Qt's current, so libEGL is loaded then.
egl_current_t egl_current()
{
	static const egl_current_t get = [] {
		void *egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NOLOAD);
		return egl ? reinterpret_cast<egl_current_t>(dlsym(egl, "eglGetCurrentContext")) : nullptr;
	}();
	return get;
}

// Qt counts the context as current and EGL no longer has it: the engine took
// the thread since. While EGL has it, Qt may be drawing (an event sent from
// inside its drawing): it stays.
bool taken_from_qt(QOpenGLContext *context)
{
	auto *egl = context->nativeInterface<QNativeInterface::QEGLContext>();
	const egl_current_t current = egl ? egl_current() : nullptr;
	return current && current() != egl->nativeContext();
}

class ReleaseBetweenEvents final : public QObject {
public:
	explicit ReleaseBetweenEvents(QObject *parent) : QObject(parent) { setObjectName(k_filter_name); }

protected:
	bool eventFilter(QObject *watched, QEvent *event) override
	{
		if (!gs_get_context()) {
			QOpenGLContext *context = QOpenGLContext::currentContext();
			if (context && taken_from_qt(context))
				context->doneCurrent();
		}
		return QObject::eventFilter(watched, event);
	}
};

} // namespace

void vto_release_qt_gl_context()
{
	// Inside the engine's graphics the thread's context is the engine's:
	// Qt's release would take it from the engine.
	if (gs_get_context())
		return;
	if (QOpenGLContext *context = QOpenGLContext::currentContext())
		context->doneCurrent();
}

void vto_release_qt_gl_context_between_events()
{
	QCoreApplication *app = QCoreApplication::instance();
	if (!app || QThread::currentThread() != app->thread())
		return;
	// The filter goes with the application object it watches. Found by its
	// name: without a meta-object of its own, any child would match its type.
	if (app->findChild<QObject *>(k_filter_name, Qt::FindDirectChildrenOnly))
		return;
	app->installEventFilter(new ReleaseBetweenEvents(app));
}
