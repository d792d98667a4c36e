// The main frame's right column: side bar, help menu, tips and buttons.

#include "VTOMainView.h"

#include "VTOBasic.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOMainViewForm.h"
#include "VTOToastButton.h"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <libbasekit/basekit.h>
#include <libjournal/journal.h>

#include <util/config-file.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QDockWidget>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr int k_feature_alerts = 4;

void not_available(const char *what)
{
	log_info(false, k_module, __FILE__, __LINE__, "%s requested; not available yet", what);
}

} // namespace

void VTOMainView::initSideBar()
{
	sideBarButtons = new QButtonGroup(this);
	sideBarButtons->setExclusive(false);
	connect(sideBarButtons, &QButtonGroup::idClicked, this, &VTOMainView::onSideBarButtonClicked);

	auto *alert = new VTOToastButton(this);
	alert->setObjectName(QStringLiteral("alert"));
	sideBarButtons->addButton(alert->button(), k_feature_alerts);
	connect(alert, &VTOToastButton::clickButton, this, &VTOMainView::on_alert_clicked);
	ui->verticalLayout_fixed->addWidget(alert, 0, Qt::AlignHCenter);
	// TODO(VTOMainView side bar): the other feature buttons, their icons and entries
}

void VTOMainView::initHelpMenu()
{
	// TODO(VTOMainView help menu): the help menu and its entries
}

QWidget *VTOMainView::findFixedAreaWidget(const QString &name) const
{
	if (!ui)
		return nullptr;
	for (int i = 0; i < ui->verticalLayout_fixed->count(); ++i) {
		QWidget *widget = ui->verticalLayout_fixed->itemAt(i)->widget();
		if (widget && widget->objectName() == name)
			return widget;
	}
	return nullptr;
}

void VTOMainView::on_alert_clicked()
{
	vto_ui_step(false, k_module, "Main Frame Side Bar's Alert Button", "Click", __FILE__, __LINE__);
	setAlertListVisible(!alert_message_visible());
}

void VTOMainView::on_ResolutionBtn_clicked()
{
	ResolutionGuidePage::showResolutionGuide(this, {}, &ResolutionGuidePage::confirmApplyResolution);
	setResolutionBtnChecked(false);
}

void VTOMainView::on_chat_clicked()
{
	showChatView();
}

void VTOMainView::on_settings_clicked()
{
	vto_ui_step(false, k_module, "Main Frame Right Bar's Settings Button", "Click", __FILE__, __LINE__);
	emit popupSettingView(QStringLiteral("General"), QString());
}

void VTOMainView::on_help_clicked()
{
	not_available("help menu");
}

void VTOMainView::on_listWidget_itemClicked(const QListWidgetItem *)
{
	not_available("help menu entry");
}

void VTOMainView::helpMenuAboutToHide() {}

void VTOMainView::on_user_clicked()
{
	vto_ui_step(false, k_module, "Main Frame Right Bar's User Button", "Click", __FILE__, __LINE__);
	emit popupSettingView(QStringLiteral("General"), QStringLiteral("user"));
}

void VTOMainView::showResolutionTips(const QString &)
{
	not_available("resolution tips");
}

void VTOMainView::showStudioModeTips(const QString &)
{
	not_available("studio mode tips");
}

void VTOMainView::on_discordBtn_clicked()
{
	not_available("Discord page");
}

void VTOMainView::showChatView(bool isOnlyShow, bool isOnlyInit)
{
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
		log_info(false, "VTOChat", __FILE__, __LINE__,
			 "Show chat with parameter \n\tisOnlyShow:%s, \n\tisOnlyInit:%s, \n\tisHiddenNow:%s",
			 isOnlyShow ? "true" : "false", isOnlyInit ? "true" : "false",
			 chat->isHidden() ? "true" : "false");
		if (isOnlyInit)
			return;
		const bool show = chat->isHidden();
		chat->setProperty("vis", show);
		chat->setVisible(show);
		return;
	}

	chat->setFloating(true);
	if (auto *controller = qobject_cast<VTOBasic *>(chat->parentWidget()))
		controller->InitChatDockGeometry();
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

QAbstractButton *VTOMainView::sideBarButton(int id) const
{
	return sideBarButtons ? sideBarButtons->button(id) : nullptr;
}

QList<vto_side_bar_button_info> VTOMainView::sideBarButtonEntries() const
{
	QList<vto_side_bar_button_info> entries;
	if (!sideBarButtons)
		return entries;
	for (QAbstractButton *button : sideBarButtons->buttons()) {
		const int id = sideBarButtons->id(button);
		entries.append({id, sideBarButtonShowMode(id), button->text()});
	}
	return entries;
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
