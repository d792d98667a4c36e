/*
 * Shows a notice made of a title, a web page and an OK button. The constructor builds the form and
 * starts a timer; its first tick asks the sync server manager for the page's address, makes the
 * browser widget inside contentWidget and stops the timer. Closing goes through done, which shuts
 * the browser before the base class ends the dialog.
 */
#include "VTOEndTipView.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"
#include "panel-cookies.hpp"

#include <libjournal/journal.h>
#include <libwebview/browser-panel.h>
#include <libwidgetkit/VTOStyle.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_tip_module = "main/end";
// Delay between construction and the making of the page, which then runs from the event loop
// rather than in the constructor.
constexpr int k_tip_interval_ms = 100;

} // namespace

// setupForm has to run first: topTitle and okButton, used below, are created there.
VTOEndTipView::VTOEndTipView(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("VTOEndTipView"));
	setupForm();
	vto_add_css(this, {QStringLiteral("VTOEndTipView")});
	setResizeEnabled(false);
	log_info(false, k_tip_module, __FILE__, __LINE__, "VTOEndTipView Show");
	setWindowTitle(tr("TransitionInProgress.Title"));
	setAttribute(Qt::WA_AlwaysShowToolTips);
	setAttribute(Qt::WA_NativeWindow);
	topTitle->setText(tr("tshopping.end.alert.title"));

	timer = new QTimer(this);
	connect(timer, &QTimer::timeout, this, &VTOEndTipView::onTimeOut);
	timer->start(k_tip_interval_ms);
	connect(okButton, &QPushButton::clicked, this, [this] {
		vto_ui_step(false, k_tip_module, "VTOEndTipView ok button clicked", "Click", __FILE__, __LINE__);
		accept();
	});
}

// Stopping the timer matters for a window closed before the first tick, when onTimeOut has not
// stopped it yet.
VTOEndTipView::~VTOEndTipView()
{
	log_info(false, k_tip_module, __FILE__, __LINE__, "VTOEndTipView destroing");
	timer->stop();
}

void VTOEndTipView::setupForm()
{
	QWidget *form = content();
	form->resize(400, 300);
	auto *layout = new QVBoxLayout(form);
	layout->setSpacing(0);
	layout->setContentsMargins(24, 0, 24, 19);

	topTitle = new QLabel(form);
	topTitle->setObjectName(QStringLiteral("topTitle"));
	topTitle->setAlignment(Qt::AlignCenter);
	topTitle->setWordWrap(true);
	layout->addWidget(topTitle);

	contentWidget = new QWidget(form);
	contentWidget->setObjectName(QStringLiteral("widget_content"));
	auto *contentLayout = new QHBoxLayout(contentWidget);
	contentLayout->setSpacing(0);
	contentLayout->setContentsMargins(0, 0, 0, 0);
	layout->addWidget(contentWidget, 1);

	okWidget = new QWidget(form);
	okWidget->setObjectName(QStringLiteral("widget_ok"));
	auto *okLayout = new QVBoxLayout(okWidget);
	okLayout->setSpacing(0);
	okLayout->setContentsMargins(0, 0, 0, 0);
	okButton = new QPushButton(tr("OK"), okWidget);
	okButton->setObjectName(QStringLiteral("pushButton_ok"));
	okButton->setProperty("useFor", QStringLiteral("Ok"));
	okLayout->addWidget(okButton, 0, Qt::AlignHCenter | Qt::AlignBottom);
	layout->addWidget(okWidget);
	initSize(400, 300);
}

// The timer repeats, so the stop at the end is what limits it to one tick. The cefWidget test
// keeps a second call of this public slot from adding another browser.
void VTOEndTipView::onTimeOut()
{
	QString url = VTOSyncServerManager::instance()->getNoticeOnAutomaticExtractionOfProductSections();
	// The policy names a web page; anything else (a local file) is not shown.
	if (!url.isEmpty() && !vto::isWebPage(QUrl(url))) {
		log_warn(false, k_tip_module, __FILE__, __LINE__, "VTOEndTipView url is not a web page");
		url.clear();
	}
	if (url.isEmpty())
		log_info(false, k_tip_module, __FILE__, __LINE__, "VTOEndTipView url is empty");
	init_browser_panel();
	if (browser_panel_ex && !cefWidget) {
		// Made without a parent; adding it to the layout puts it under contentWidget, which then
		// owns it.
		cefWidget = browser_panel_ex->newBrowserWidgetEx(nullptr, url.toUtf8().toStdString(), std::string(),
								 panel_cookie_store, {}, false, QColor(30, 30, 30),
								 std::string(), false);
		if (cefWidget)
			contentWidget->layout()->addWidget(cefWidget);
	}
	timer->stop();
}

// cefWidget is null here when the window closes before the first tick or when there is no browser
// panel.
void VTOEndTipView::done(int result)
{
	if (cefWidget)
		cefWidget->closeBrowser();
	VTODialogView::done(result);
}

void VTOEndTipView::accept()
{
	VTODialogView::accept();
}
