#include "VTOMainView.h"

#include "log/log-wrappers.hpp"

#include <libwidgetkit/VTOViews.h>

#include <QCloseEvent>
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

	resize(k_initial_width, k_initial_height);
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
	QWidget::closeEvent(event);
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
