// The main frame's right column: side bar, help menu, tips and buttons.

#include "VTOMainView.h"
#include "app-access.hpp"

#include "VTOBasic.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "GuideTips/ResolutionTips/ResolutionTipFrame.h"
#include "VTOMainViewForm.h"
#include "VTONewIconActionWidget.h"
#include "VTOToastButton.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "common/VTOWebPageOpener.h"
#include "frontend-api/RUZOriravAPI.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "obs-app.hpp"

#include <host-api/frontend-events.h>
#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <host-api/window-config.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libwidgetkit/VTOIconButton.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <util/config-file.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidgetAction>

#include <atomic>

namespace {

constexpr const char *k_module = "main/main-frame";
constexpr int k_feature_alerts = 4;
constexpr int k_feature_virtual_camera = 9;
constexpr int k_tip_close_ms = 5000;
std::atomic<int> g_tip_close_ms{k_tip_close_ms};

const QString k_icon_style = QStringLiteral(
	"#%1 {image: url(\"%2\");background: transparent;}#%1[showMode=\"false\"]{image:url(\"%2\");}#%1[showMode "
	"=\"false\"]:hover{image:url(\"%3\");}#%1[showMode =\"false\"]:pressed{image:url(\"%4\");}#%1[showMode "
	"=\"false\"]:!enable{image:url(\"%5\");}#%1[showMode=\"true\"]{image:url(\"%6\");}#%1[showMode=\"true\"]:"
	"hover{image:url(\"%7\");}#%1[showMode =\"true\"]:pressed{image:url(\"%8\");}#%1[showMode=\"true\"]:!"
	"enable{image:url(\"%9\");}");
const QString k_size_style = QStringLiteral("#%1 {min-width: /*hdpi*/ %2px;max-width: /*hdpi*/ %3px;min-height: "
					    "/*hdpi*/ %4px;max-height: /*hdpi*/ %5px;padding: 0;margin: 0;}");

struct SideBarButtonLook {
	int id;
	bool fixedArea;
	const char *offNormal;
	const char *toolTipKey;
	// The scene templates name their hover icons "hover", the others "over".
	const char *hover;
	// The camera app shows its off icons in both states.
	bool offOnly;
	int height;
};

const SideBarButtonLook k_side_bar[] = {
	{16, true, ":/resource/images/dual-output/ic_dualoutput_off_normal.svg", "DualOutput.Title", "over", false, 22},
	{5, true, ":/resource/images/ic-chat-off-normal.svg", "main.rightbar.chat.tooltip", "over", false, 22},
	{4, true, ":/resource/images/ic-error-off-normal.svg", "Alert.Title", "over", false, 22},
	{15, true, ":/resource/images/zorp/ic_browser_off_normal.svg", "Zorpb2b.Browser.Settings.Tooltip", "over",
	 false, 22},
	{9, false, ":/resource/images/ic-virtualcamera-off-normal.svg", "sidebar.virtualcamera.inactive.tips", "over",
	 false, 22},
	{13, false, ":/resource/images/icon-source/ic_veltoLens_off_normal.svg", "Siderbar.Cam.Deck.Title", "over",
	 true, 22},
	{14, false, ":/resource/images/icon-source/ic_scenetemplate_off_normal.svg", "SceneTemplate.Title", "hover",
	 false, 22},
	{10, false, ":/resource/images/draw-pen/ic-drawing-off-normal.svg", "drawpen.view.main.button.toolTip", "over",
	 false, 22},
	{8, false, ":/resource/images/velto-sticker/ic-vetlosticker-off-normal.svg", "main.velto.sticker.title", "over",
	 false, 22},
	{2, false, ":/resource/images/giphy/ic-giphy-off-normal.svg", "main.giphy.title", "over", false, 22},
	{3, false, ":/resource/images/bgm/ic-bgm-off-normal.svg", "Bgm.Title", "over", false, 22},
	{12, false, ":/resource/images/remote-control/ic-remotecontrol-off-normal.svg", "sidebar.remotecontrol.tooltip",
	 "over", false, 25},
};

VTOMainView::SideBarButtonInfo button_info(const SideBarButtonLook &look)
{
	const QString off = QString::fromLatin1(look.offNormal);
	const auto state = [&](const QString &from, const char *to) {
		return QString(from).replace(QStringLiteral("normal"), QLatin1String(to));
	};
	// The last "off" is the state's: the folders may say it too.
	const qsizetype at = off.lastIndexOf(QLatin1String("off"));
	const QString on = look.offOnly ? off : QString(off).replace(at, 3, QStringLiteral("on"));
	VTOMainView::SideBarButtonInfo info;
	for (const QString &base : {off, on})
		info.icons << base << state(base, look.hover) << state(base, "click") << state(base, "disable");
	info.toolTip = lookup_text(look.toolTipKey);
	info.minimumSize = QSize(22, look.height);
	info.maximumSize = QSize(22, look.height);
	return info;
}

// The current tip of each kind, for the life of the process.
QPointer<ResolutionTipFrame> g_resolution_tip;
QPointer<ResolutionTipFrame> g_studio_mode_tip;
QPointer<ResolutionTipFrame> g_virtual_camera_tip;

void close_tip(QPointer<ResolutionTipFrame> &tip)
{
	if (tip)
		tip->close();
	tip = nullptr;
}

} // namespace

void VTOMainView::setTipCloseDelayMs(int ms)
{
	g_tip_close_ms = ms > 0 ? ms : k_tip_close_ms;
}

void VTOMainView::initSideBar()
{
	for (const SideBarButtonLook &look : k_side_bar) {
		if (!look.fixedArea)
			continue;
		addSideBarButton(look.id, button_info(look), true);
	}
	ui->verticalLayout_fixed->addItem(new QSpacerItem(10, 2, QSizePolicy::Fixed, QSizePolicy::Fixed));
	addSideBarSeparator(true);
	for (const SideBarButtonLook &look : k_side_bar)
		if (!look.fixedArea)
			addSideBarButton(look.id, button_info(look), false);
	ui->verticalLayout_side_bar->addStretch();
}

void VTOMainView::addSideBarButton(int id, const SideBarButtonInfo &info, bool fixedArea)
{
	if (!sideBarButtons) {
		sideBarButtons = new QButtonGroup(this);
		sideBarButtons->setExclusive(false);
		connect(sideBarButtons, &QButtonGroup::idClicked, this, &VTOMainView::sideBarButtonClicked);
	}
	QVBoxLayout *layout = fixedArea ? ui->verticalLayout_fixed : ui->verticalLayout_side_bar;
	QAbstractButton *button = nullptr;
	const auto icon_button = [this](const char *useFor) {
		auto *made = new VTOIconButton(this);
		made->setProperty("useFor", QString::fromLatin1(useFor));
		return made;
	};
	switch (id) {
	case 2:
		button = icon_button("giphy");
		break;
	case 8:
		button = icon_button("veltoSticker");
		break;
	case 10:
		button = icon_button("drawPen");
		break;
	case 14:
		button = icon_button("sceneTemplate");
		break;
	case 15:
		button = icon_button("zrb2bBrowserSettings");
		button->hide();
		break;
	case 16:
		button = icon_button("dualOutput");
		break;
	case k_feature_alerts: {
		auto *alert = new VTOToastButton(this);
		alert->setObjectName(QStringLiteral("alert"));
		layout->addWidget(alert, 0, Qt::AlignHCenter | Qt::AlignTop);
		button = alert->button();
		break;
	}
	default:
		button = new QPushButton(this);
		break;
	}
	if (id != k_feature_alerts)
		layout->addWidget(button, 0, Qt::AlignHCenter | Qt::AlignTop);
	sideBarButtons->addButton(button, id);

	const QString name = vto_feature_id_key(id);
	button->setObjectName(name);
	button->setToolTip(info.toolTip);
	SideBarEntry entry{info.toolTip, id, false};
	if (!name.isEmpty()) {
		config_t *config = global_config();
		const QByteArray section = name.toUtf8();
		bool shown = config && config_get_bool(config, section.constData(), "showMode");
		// Neither starts open, whatever was stored.
		if (id == 14 || id == 16)
			shown = false;
		// Before the sheet, which styles the button once with it.
		button->setProperty("showMode", shown);
		entry.shown = shown;
	}
	button->setStyleSheet(buildSideBarButtonStyle(name, info));
	sideBarEntries.append(entry);
}

void VTOMainView::addSideBarSeparator(bool fixedArea)
{
	auto *separator = new QLabel(this);
	separator->setObjectName(QStringLiteral("label_separate"));
	(fixedArea ? ui->verticalLayout_fixed : ui->verticalLayout_side_bar)
		->addWidget(separator, 0, Qt::AlignHCenter | Qt::AlignTop);
}

QString VTOMainView::buildSideBarButtonStyle(const QString &name, const SideBarButtonInfo &info)
{
	QString icons = k_icon_style.arg(name);
	for (int i = 0; i < 8; ++i)
		icons = icons.arg(i < info.icons.size() ? info.icons[i] : QString());
	return icons + k_size_style.arg(name)
			       .arg(info.minimumSize.width())
			       .arg(info.maximumSize.width())
			       .arg(info.minimumSize.height())
			       .arg(info.maximumSize.height());
}

void VTOMainView::updateSideBarButtonShowMode(int id, bool shown)
{
	// Children hidden while the frame is destroyed report after its lists are gone.
	if (vto_get_app_exiting() || vto_is_main_window_destroyed() || !sideBarButtons)
		return;
	if (QAbstractButton *button = sideBarButtons->button(id))
		vto_flush_style(button, "showMode", shown);
	for (SideBarEntry &entry : sideBarEntries) {
		if (entry.id == id) {
			entry.shown = shown;
			break;
		}
	}
	VTOBasic *main = VTOBasic::instance();
	if (RUZOriravAPI *api = main ? main->getApi() : nullptr)
		api->dispatchHostEvent(VTO_FRONTEND_EVENT_SIDE_BAR_BUTTON_STATE, {id, shown});
}

bool VTOMainView::sideBarButtonShowMode(int id) const
{
	for (const SideBarEntry &entry : sideBarEntries)
		if (entry.id == id)
			return entry.shown;
	return false;
}

bool VTOMainView::requestSideBarButtonState(int id, bool shown)
{
	QAbstractButton *button = sideBarButton(id);
	if (!button || button->property("showMode").toBool() == shown)
		return false;
	emit sideBarButtonClicked(id);
	return true;
}

bool VTOMainView::setSideBarButtonEnabled(int id, bool enabled)
{
	QAbstractButton *button = sideBarButton(id);
	if (!button)
		return false;
	button->setEnabled(enabled);
	return true;
}

bool VTOMainView::setSideBarButtonVisible(int id, bool visible)
{
	QAbstractButton *button = sideBarButton(id);
	if (!button)
		return false;
	button->setVisible(visible);
	return true;
}

void VTOMainView::setSideBarButtonToolTip(int id, const QString &text)
{
	if (QAbstractButton *button = sideBarButton(id))
		button->setToolTip(text);
}

QAbstractButton *VTOMainView::sideBarButton(int id) const
{
	return sideBarButtons ? sideBarButtons->button(id) : nullptr;
}

QList<vto_side_bar_button_info> VTOMainView::sideBarButtonEntries() const
{
	QList<vto_side_bar_button_info> entries;
	for (const SideBarEntry &entry : sideBarEntries)
		entries.append({entry.id, entry.shown, entry.toolTip});
	return entries;
}

QWidget *VTOMainView::findFixedAreaWidget(const QString &name) const
{
	if (!ui)
		return nullptr;
	for (int i = ui->verticalLayout_fixed->count() - 1; i >= 0; --i) {
		QWidget *widget = ui->verticalLayout_fixed->itemAt(i)->widget();
		if (widget && widget->objectName().compare(name, Qt::CaseInsensitive) == 0)
			return widget;
	}
	return nullptr;
}

// ---- help menu ------------------------------------------------------------------

namespace {

const char *const k_help_entries[] = {
	"MainFrame.SideBar.Help.VeltoFAQ",
	"MainFrame.SideBar.Help.VeltoWebsite",
	"MainFrame.SideBar.Help.ContactUs",
	"MainFrame.SideBar.Help.checkUpdate",
};
constexpr int k_help_check_update = 3;
constexpr int k_help_menu_width = 220;
// The entries that open a page of the product's site: with no site set they
// would open nothing.
constexpr int k_help_site_entries[] = {0, 1};

} // namespace

QMenu *VTOMainView::helpMenuView()
{
	initHelpMenu();
	return helpMenu;
}

QListWidget *VTOMainView::helpList()
{
	initHelpMenu();
	return helpListWidget;
}

void VTOMainView::initHelpMenu()
{
	if (helpMenu)
		return;
	helpMenu = new QMenu(this);
	helpMenu->setObjectName(QStringLiteral("helpMenu"));
	// Without a parent: the menu's action takes it out of any, which would
	// restyle the whole list.
	helpListWidget = new QListWidget;
	helpListWidget->setObjectName(QStringLiteral("helpListWidget"));
	helpListWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	helpListWidget->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	helpListWidget->setSelectionMode(QAbstractItemView::NoSelection);
	helpListWidget->setFocusPolicy(Qt::NoFocus);
	connect(helpListWidget, &QListWidget::itemClicked, this, &VTOMainView::on_listWidget_itemClicked);
	for (int i = 0; i < int(std::size(k_help_entries)); ++i) {
		auto *item = new QListWidgetItem;
		item->setData(Qt::UserRole, i);
		helpListWidget->addItem(item);
		auto *entry = new VTONewIconActionWidget(lookup_text(k_help_entries[i]), helpListWidget->viewport());
		entry->setProperty("type", QStringLiteral("mainMenu"));
		// Rows as tall as their entries: shorter rows stack the entries
		// over one another, and a click on one lands on the row below.
		entry->ensurePolished();
		item->setSizeHint(
			QSize(k_help_menu_width, std::max(entry->sizeHint().height(), entry->minimumHeight())));
		helpListWidget->setItemWidget(item, entry);
	}
	auto *action = new QWidgetAction(helpMenu);
	action->setDefaultWidget(helpListWidget);
	helpMenu->addAction(action);
	connect(helpMenu, &QMenu::aboutToHide, this, &VTOMainView::helpMenuAboutToHide);
}

void VTOMainView::on_help_clicked()
{
	vto_ui_step(false, k_module, "VTOMainView SideBar Help Button", "Click", __FILE__, __LINE__);
	if (!ui->help->isChecked()) {
		if (helpMenu)
			helpMenu->hide();
		return;
	}
	initHelpMenu();
	const bool site = vto::isWebPage(QUrl(vto::settings::productSiteUrl(), QUrl::StrictMode));
	for (int row : k_help_site_entries)
		helpListWidget->item(row)->setHidden(!site);
	int height = 0;
	for (int row = 0; row < helpListWidget->count(); ++row)
		if (!helpListWidget->item(row)->isHidden())
			height += helpListWidget->item(row)->sizeHint().height();
	helpListWidget->setFixedSize(k_help_menu_width, height + 2 * helpListWidget->frameWidth());
	helpMenu->adjustSize();
	QListWidgetItem *update = helpListWidget->item(k_help_check_update);
	if (auto *entry = qobject_cast<VTONewIconActionWidget *>(helpListWidget->itemWidget(update))) {
		VTOBasic *main = VTOBasic::instance();
		entry->setBadgeVisible(main && main->getCheckUpdateResult() == 1);
		const bool busy = vto_is_output_actived();
		update->setFlags(busy ? update->flags() & ~Qt::ItemIsEnabled : update->flags() | Qt::ItemIsEnabled);
		entry->setDisabledLook(busy);
	}
	// Not a nested event loop: the menu closes on its own.
	helpMenu->popup(QCursor::pos());
}

void VTOMainView::on_listWidget_itemClicked(const QListWidgetItem *item)
{
	helpMenu->hide();
	if (!item)
		return;
	const struct {
		const char *controls;
		const char *slot;
		bool application;
	} entries[] = {
		{"VTOMainView SideBar Help MenuItemList VeltoFAQ Button", "on_actionHelpPortal_triggered", false},
		{"VTOMainView SideBar Help MenuItemList VeltoWebsite Button", "on_actionWebsite_triggered", false},
		{"VTOMainView SideBar Help MenuItemList ContactUs Button", "on_actionContactUs_triggered", true},
		{"VTOMainView SideBar Help MenuItemList checkFourUpdate Button", "on_checkUpdate_triggered", false},
	};
	const int value = item->data(Qt::UserRole).toInt();
	if (value < 0 || value >= int(std::size(entries)))
		return;
	// A disabled entry (updates while outputs run) takes no click.
	if (!(item->flags() & Qt::ItemIsEnabled))
		return;
	vto_ui_step(false, k_module, entries[value].controls, "Click", __FILE__, __LINE__);
	QObject *target = VTOBasic::instance();
	if (entries[value].application) {
		target = main_window();
	}
	if (target)
		QMetaObject::invokeMethod(target, entries[value].slot);
}

void VTOMainView::helpMenuAboutToHide()
{
	const QSignalBlocker blocker(ui->help);
	ui->help->setChecked(false);
}

// ---- buttons --------------------------------------------------------------------

void VTOMainView::on_alert_clicked()
{
	vto_ui_step(false, k_module, "VTOMainView SideBar Alert Button", "Click", __FILE__, __LINE__);
	if (alertList)
		setAlertListVisible(!alert_message_visible());
}

void VTOMainView::on_ResolutionBtn_clicked()
{
	ResolutionGuidePage::showResolutionGuide(this, {}, &ResolutionGuidePage::confirmApplyResolution);
	setResolutionBtnChecked(false);
}

void VTOMainView::on_chat_clicked()
{
	vto_ui_step(false, k_module, "VTOMainView SideBar Chat Button", "Click", __FILE__, __LINE__);
	showChatView(true, false);
}

void VTOMainView::on_settings_clicked()
{
	emit popupSettingView(QStringLiteral("General"), QString());
	if (!vto_get_app_exiting())
		setSettingsChecked(false);
}

void VTOMainView::on_user_clicked()
{
	if (!ui->settings->isEnabled())
		return;
	vto_ui_step(false, k_module, "VTOMainView SideBar User Button", "Click", __FILE__, __LINE__);
	emit popupSettingView(QStringLiteral("General"), QStringLiteral("user"));
}

void VTOMainView::on_discordBtn_clicked()
{
	vto_ui_step(false, k_module, "VTOMainView SideBar discord Button", "Click", __FILE__, __LINE__);
	if (VTOBasic *main = VTOBasic::instance())
		main->on_actionDiscord_triggered();
}

// ---- tips -----------------------------------------------------------------------

namespace {

ResolutionTipFrame *show_tip(VTOMainView *frame, const QString &text, QWidget *anchor, bool autoClose,
			     const char *objectName)
{
	auto *tip = new ResolutionTipFrame(frame);
	tip->setObjectName(QString::fromLatin1(objectName));
	tip->setWindowOpacity(0.95);
	tip->setAttribute(Qt::WA_TranslucentBackground);
	tip->setAttribute(Qt::WA_DeleteOnClose);
	tip->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
	tip->setButton(anchor);
	QObject::connect(frame, &VTOMainView::mainViewUIChanged, tip, &ResolutionTipFrame::updateSize,
			 Qt::DirectConnection);
	// The tip is the context: its connection goes with it.
	QObject::connect(frame, &VTOMainView::mainViewUIChanged, tip, [frame] {
		if (VTOBasic *main = VTOBasic::instance())
			main->setSceneDisplayDpr(float(frame->devicePixelRatioF()));
	});
	tip->setText(text);
	if (frame->isVisible() && !frame->isMinimized())
		tip->show();
	tip->updateSize();
	if (autoClose) {
		QPointer<ResolutionTipFrame> guarded(tip);
		QTimer::singleShot(g_tip_close_ms.load(), frame, [guarded] {
			log_info(false, k_module, __FILE__, __LINE__, "ResolutionHoldingTime");
			if (guarded)
				guarded->close();
		});
	}
	return tip;
}

} // namespace

void VTOMainView::showResolutionTips(const QString &platform)
{
	close_tip(g_resolution_tip);
	const QString text = platform.contains(QLatin1String("Custom RTMP"))
				     ? lookup_text("Resolution.CustomRTMPTips")
				     : lookup_text("Resolution.ButtonTips").arg(translatePlatformName(platform));
	g_resolution_tip = show_tip(this, text, ui->ResolutionBtn, true, "ResolutionTipsLabel");
}

void VTOMainView::showStudioModeTips(const QString &tips)
{
	close_tip(g_studio_mode_tip);
	if (tips.isEmpty())
		return;
	g_studio_mode_tip = show_tip(this, tips, ui->studioMode, true, "StudioModeTipsLabel");
}

void VTOMainView::showVirtualCameraTips(const QString &tips)
{
	close_tip(g_virtual_camera_tip);
	if (!virtualCameraButton)
		virtualCameraButton = sideBarButton(k_feature_virtual_camera);
	if (!virtualCameraButton)
		return;
	if (tips.isEmpty()) {
		virtualCameraButton->setToolTip(lookup_text("Basic.Main.StartVirtualCam"));
		return;
	}
	virtualCameraButton->setToolTip(lookup_text("Basic.Main.StopVirtualCam"));
	g_virtual_camera_tip = show_tip(this, tips, virtualCameraButton, false, "VirtualCameraTipsLabel");
}

void VTOMainView::showChatView(bool isOnlyShow, bool isOnlyInit)
{
	auto *chat = findChild<QDockWidget *>(QStringLiteral("chatDock"));
	if (!chat) {
		log_warn(false, k_module, __FILE__, __LINE__, "show chat view: there is no chat dock");
		return;
	}
	config_t *config = global_config();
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

	// First shown, or shown after the layout reset: floating beside the
	// frame, where it covers none of it.
	chat->setFloating(true);
	if (VTOBasic *main = VTOBasic::instance())
		main->InitChatDockGeometry();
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
