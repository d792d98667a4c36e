#include "VTOMainView.h"

#include "VTOBasicStatusBar.h"
#include "log/log-wrappers.hpp"
#include "frontend-resources.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>
#include <QLabel>
#include <QCoreApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QVBoxLayout>

namespace {
constexpr const char *k_module = "main/main-frame";
constexpr int k_initial_width = 1280;
constexpr int k_initial_height = 800;
} // namespace

VTOMainView::VTOMainView(QWidget *parent) : VTOWidgetCloseHookQt<QWidget>(parent)
{
	setObjectName(QStringLiteral("VTOMainView"));
	setWindowFlags(windowFlags() | Qt::Window | Qt::FramelessWindowHint);
	setWindowTitle(QStringLiteral("VeltoCast"));

	contentArea = new QWidget(this);
	contentArea->setObjectName(QStringLiteral("content"));
	auto *layout = new QVBoxLayout(this);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);
	layout->addWidget(contentArea, 1);
	statusBar = new VTOBasicStatusBar(this);
	layout->addWidget(statusBar);

	resize(k_initial_width, k_initial_height);
	vto_init_frontend_resources();
	vto_add_css(this, {QStringLiteral("VTOMainView")});
	vto_set_main_view(this);
}

VTOMainView::~VTOMainView()
{
	if (vto_get_main_view() == this)
		vto_set_main_view(nullptr);
}

void VTOMainView::setCloseEventCallback(CloseEventCallback callback)
{
	closeEventCallback = std::move(callback);
}

void VTOMainView::showChatView(bool isOnlyShow, bool isOnlyInit)
{
	Q_UNUSED(isOnlyShow)
	auto *chat = findChild<QDockWidget *>(QStringLiteral("chatDock"));
	if (!chat) {
		log_warn(false, k_module, __FILE__, __LINE__, "show chat view: there is no chat dock");
		return;
	}
	auto *app = qobject_cast<OBSApp *>(QCoreApplication::instance());
	config_t *config = app ? app->GlobalConfig() : nullptr;
	const bool placed = config && config_get_bool(config, "ChatConfig", "initializedGeometry");
	const bool resetPending = config && config_get_bool(config, "ChatConfig", "isResetDockClicked");

	if (placed && (!resetPending || isOnlyInit)) {
		if (isOnlyInit) {
			log_info(false, k_module, __FILE__, __LINE__, "show chat view: only init");
			return;
		}
		const bool show = chat->isHidden();
		chat->setProperty("vis", show);
		chat->setVisible(show);
		return;
	}

	chat->setFloating(true);
	const QRect frame = geometry();
	chat->move(frame.center() - QPoint(chat->width() / 2, chat->height() / 2));
	chat->setProperty("vis", true);
	chat->show();
	if (!config)
		return;
	config_set_bool(config, "ChatConfig", "initializedGeometry", true);
	config_set_bool(config, "ChatConfig", "isResetDockClicked", false);
	if (auto *window = qobject_cast<QMainWindow *>(chat->parentWidget()))
		config_set_string(config, "BasicWindow", "DockState", window->saveState().toBase64().constData());
	config_save_safe(config, "tmp", nullptr);
}

void VTOMainView::closeEvent(QCloseEvent *event)
{
	if (!canCloseCheck()) {
		event->ignore();
		return;
	}
	if (closeEventCallback)
		closeEventCallback(event);
	if (!event->isAccepted()) {
		log_info(false, k_module, __FILE__, __LINE__, "main view close was refused");
		return;
	}
	notifyClose();
	endModalViews();
	QWidget::closeEvent(event);
}

void VTOMainView::endModalViews()
{
	// A modal view still in its exec() belongs to this frame or to a widget
	// in it, often as a local of the code that runs it: deleting the frame
	// there frees it twice. End them all, and delete the frame only once
	// their loops have returned.
	vto_end_modal_views();
	if (vto_modal_loop_depth() == 0 || !testAttribute(Qt::WA_DeleteOnClose))
		return;
	// Qt would post the deletion from the innermost loop, which runs it there.
	setAttribute(Qt::WA_DeleteOnClose, false);
	vto_after_modal_loops(this, [this] { deleteLater(); });
}

void VTOMainView::showEvent(QShowEvent *event)
{
	QWidget::showEvent(event);
	firstShow = false;
	emit isshowSignal(true);
}

void VTOMainView::hideEvent(QHideEvent *event)
{
	QWidget::hideEvent(event);
	emit isshowSignal(false);
}

void VTOMainView::updateSideBarButtonShowMode(int id, bool shown)
{
	if (vto_get_app_exiting())
		return;
	sideBarShowModes[id] = shown;
}

bool VTOMainView::sideBarButtonShowMode(int id) const
{
	auto it = sideBarShowModes.find(id);
	return it != sideBarShowModes.end() && it->second;
}

void VTOMainView::showVirtualCameraTips(const QString &text)
{
	if (text.isEmpty()) {
		if (virtualCameraTips)
			virtualCameraTips->hide();
		return;
	}
	if (!virtualCameraTips) {
		virtualCameraTips = new QLabel(this);
		virtualCameraTips->setObjectName("virtualCameraTips");
		virtualCameraTips->setWordWrap(true);
	}
	virtualCameraTips->setText(text);
	virtualCameraTips->adjustSize();
	virtualCameraTips->move(10, 10);
	virtualCameraTips->show();
	virtualCameraTips->raise();
}
