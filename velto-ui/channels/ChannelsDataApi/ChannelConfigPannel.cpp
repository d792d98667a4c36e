/*
 * Runs the row of controls of one channel: the on/off switch, the output side button with its
 * menu, and the info, share and more buttons. The panel holds the channel's id and the side it
 * shows; the record itself lives in the shared VTOChannelDataAPI store, from which updateUi
 * redraws the controls. User actions go the other way: they pass the selection checks, then write
 * the status or side to the store, which emits the change signals. The switch and the side menu
 * drive each other, since switching on can open the menu and the menu's outcome sets the switch.
 * Menus and questions wait for the user inside the calling method, so several methods check
 * afterwards that the panel still exists.
 */
#include "ChannelConfigPannel.h"
#include "ui_ChannelConfigPannel.h"

#include "ChannelCommands.h"
#include "ChannelCommonFunctions.h"
#include "VTOChannelDataAPI.h"

#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <host-api/live-controls.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <QCursor>
#include <QEvent>
#include <QMetaEnum>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
const QString k_channelName = QStringLiteral("channel_name");
const QString k_menuIconPath = QStringLiteral(":/channels/resource/images/ChannelsSource/btn_dualoutput_%1_%2.svg");
// The side menu's icons: drawn large, shown at the style's 28 px.
constexpr int k_menuIconOff = 4 * 28;
// Both sizes are four times a nominal size: 4 * 28 = 112 for an unselected entry and 4 * 22 = 88
// for the selected one.
constexpr int k_menuIconOn = 4 * 22;

// The file and line passed on are those of this helper, so the text in controls is what tells one
// control's log entry from another's.
void ui_step(const QString &controls)
{
	vto_ui_step(false, k_module, controls.toUtf8().constData(), "Clicked", __FILE__, __LINE__);
}

// The enumerator's own spelling is used both in the icon file names and in the translation keys,
// so renaming an enumerator of OUTPUTDIRECTION means renaming those too.
QString direction_key(int direction)
{
	return QString::fromLatin1(QMetaEnum::fromType<ChannelConfigPannel::OUTPUTDIRECTION>().valueToKey(direction));
}

// For horizontal and off the path ends in btn_dualoutput_horizontal_off.svg, drawn at 112 by 112.
QIcon menu_icon(int direction, bool on)
{
	const int size = on ? k_menuIconOn : k_menuIconOff;
	return QIcon(vto_load_svg(
		k_menuIconPath.arg(direction_key(direction), on ? QStringLiteral("on") : QStringLiteral("off")),
		QSize(size, size)));
}

// Escapes reserved characters as well, slashes included, so that an id or user name stays a single
// path segment: "a/b" becomes "a%2Fb".
QString encoded(const QString &part)
{
	return QString::fromLatin1(QUrl::toPercentEncoding(part));
}

} // namespace

int CustomStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
	// A QMenu takes the size of its action icons from this metric; all other metrics stay those of
	// the base style.
	if (metric == QStyle::PM_SmallIconSize)
		return 28;
	return QProxyStyle::pixelMetric(metric, option, widget);
}

ChannelConfigPannel::ChannelConfigPannel(QWidget *parent)
	: QFrame(parent), ui(std::make_unique<Ui::ChannelConfigPannel>()), m_menuStyle(std::make_unique<CustomStyle>())
{
	ui->setupUi(this);
	vto_add_css(this, {QStringLiteral("ChannelConfigPannel")});
	// Lets the tool tips appear even while the window is inactive. Only buttons that have a tool
	// tip from the form at this point are covered.
	for (QPushButton *button : findChildren<QPushButton *>()) {
		if (!button->toolTip().isEmpty())
			button->setAttribute(Qt::WA_AlwaysShowToolTips);
	}
	showNoneIcon();

	m_dualMenu.setObjectName(QStringLiteral("dualMenu"));
	m_dualMenu.setWindowFlags(Qt::Popup | Qt::NoDropShadowWindowHint);
	// setStyle does not take ownership, so m_menuStyle keeps the style alive for the menu.
	m_dualMenu.setStyle(m_menuStyle.get());
	m_dualMenu.setStyleSheet(QStringLiteral(
		"QMenu::item {padding-left: 15px; "
		"font-zise:14px;padding-up:0px;padding-bottom:0px;padding-right:-24px;} QMenu::icon{left:8px;}"));
	// The handlers stand in the order horizontal, vertical, none. The direction's value indexes
	// this table and later the menu's action list, so the enumerators must start at 0 and stay
	// consecutive in this order.
	void (ChannelConfigPannel::*const choose[])() = {&ChannelConfigPannel::setHorizontalOutput,
							 &ChannelConfigPannel::setVerticalOutput,
							 &ChannelConfigPannel::setNoOutput};
	for (int direction = horizontal; direction <= none; ++direction) {
		const QByteArray key = "Channels.dualoutput." + direction_key(direction).toLatin1();
		QAction *action = m_dualMenu.addAction(menu_icon(direction, false), tr(key.constData()));
		action->setCheckable(true);
		connect(action, &QAction::triggered, this, choose[direction]);
	}
	connect(ui->dualOutputBtn, &QPushButton::clicked, this, &ChannelConfigPannel::onShowDualoutputMenu);
}

// Defaulted here rather than in the header because destroying the unique_ptr needs the complete Ui
// type, which ui_ChannelConfigPannel.h brings in.
ChannelConfigPannel::~ChannelConfigPannel() = default;

void ChannelConfigPannel::setChannelID(const QString &uuid)
{
	m_channelID = uuid;
	updateUi();
}

bool ChannelConfigPannel::eventFilter(QObject *watched, QEvent *event)
{
	return QFrame::eventFilter(watched, event);
}

void ChannelConfigPannel::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::LanguageChange)
		ui->retranslateUi(this);
	QFrame::changeEvent(event);
}

// Redraws everything from the store's record. An id without a record leaves the controls as they
// were.
void ChannelConfigPannel::updateUi()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QVariantMap record = store->getChannelInfo(m_channelID);
	if (record.isEmpty())
		return;
	const bool dualOutput = vto_is_dual_output_on();
	updateSpacing(dualOutput);
	updateDualOutputIcon(dualOutput);
	updateControls(record);
	bool enabled = true;
	// During a rehearsal the whole panel is disabled unless the channel's name is in the list of
	// those that may still be configured.
	if (store->isRehaersaling)
		enabled = g_rehearsalingConfigEnabledList.contains(record.value(k_channelName).toString());
	setEnabled(enabled);
	// Must come after updateControls and setEnabled: isEnabled is also false when the panel itself
	// is disabled, so the side button follows both decisions.
	ui->dualOutputBtn->setEnabled(ui->EnableSwitch->isEnabled());
}

void ChannelConfigPannel::updateControls(const QVariantMap &record)
{
	// setChecked would otherwise emit toggled and run on_EnableSwitch_toggled, which writes to the
	// store and may open questions, although the user touched nothing.
	const QSignalBlocker blocker(ui->EnableSwitch);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	// A missing user status reads as not selected, and a missing status as LoginError, which keeps
	// the switch disabled.
	const int userStatus = VTOChannelDataAPI::readValue<int>(record, g_channelUserStatus, NotExist);
	const int status = VTOChannelDataAPI::readValue<int>(record, g_channelStatus, LoginError);
	const int type = VTOChannelDataAPI::readValue<int>(record, g_data_type, NoType);
	const bool living = store->isLiving();
	const int count = living ? store->currentSelectedValidOrExpiredCount() : store->currentSelectedChannelsCount();
	const bool selected = userStatus == Enabled;

	ui->EnableSwitch->setChecked(selected);
	ui->EnableSwitch->setToolTip(selected ? tr("Channels.EnableTip") : tr("Channels.DisableTip"));
	// While living only one of several live channels may be switched off.
	const bool stateAllows = !living || (count > 1 && selected);
	// An expired channel can be switched off but not on again: once it is unselected, only Valid
	// enables the switch.
	const bool statusAllows = status == Valid || ((status == Expired || status == LoginExpired) && selected);
	ui->EnableSwitch->setEnabled(stateAllows && statusAllows);

	// Relies on the enum's order: RTMPType and whatever is ordered after it is handled as an RTMP
	// channel, which can be edited only while not living and has nothing to share.
	if (type >= RTMPType) {
		ui->showInfoBtn->setProperty("shape", QStringLiteral("pen"));
		refreshStyle(ui->showInfoBtn);
		ui->showInfoBtn->setToolTip(tr("Channels.EditRTMPTips"));
		ui->showInfoBtn->setEnabled(!living);
		ui->ShareBtn->setEnabled(false);
		return;
	}
	refreshStyle(ui->showInfoBtn);
	if (type == ChannelType) {
		ui->showInfoBtn->setToolTip(tr("LiveInfo.liveinformation"));
		ui->showInfoBtn->setEnabled(status == Valid);
		const bool hasShare = record.contains(g_shareUrl) || record.contains(g_shareUrlTemp);
		ui->ShareBtn->setEnabled(hasShare && (status == Expired || status == Valid));
	}
}

// Switching off asks first only while living. Switching on passes the checks in a fixed order:
// exclusive channel under dual output, same platform, another exclusive channel selected, this
// channel being exclusive, then the limit. A refusal sets the switch back without signals, as a
// plain setChecked would enter this slot again.
void ChannelConfigPannel::on_EnableSwitch_toggled(bool checked)
{
	ui_step(QStringLiteral(" Switch Channel ") + (checked ? QStringLiteral(" ON") : QStringLiteral("OFF")));
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const int type = store->getChannelInfoValue<int>(m_channelID, g_data_type, NoType);
	const bool living = store->isLiving();
	const QString name =
		translatePlatformName(store->getChannelInfoValue<QString>(m_channelID, k_channelName, QString()));

	if (!checked) {
		if (living) {
			if (confirm(tr("Channels.DisableWarnig").arg(name))) {
				store->setChannelUserStatus(m_channelID, Disabled, true);
			} else {
				setSwitchCheckedQuietly(true);
				store->setChannelUserStatus(m_channelID, Enabled, true);
			}
			return;
		}
		store->setChannelUserStatus(m_channelID, Disabled, true);
		return;
	}

	const bool dualOutput = vto_is_dual_output_on();
	if (dualOutput && isExclusiveChannel(m_channelID)) {
		VTOAlertView::warning(vto_get_main_view(), tr("Alert.Title"),
				      tr("Channels.Dont.Use.DualOutput").arg(name), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		setSwitchCheckedQuietly(false);
		return;
	}
	// A check that sets handled has already settled both the switch and the stored status, for
	// either answer, so nothing more may be done here.
	bool handled = false;
	if (type == ChannelType) {
		checkSameServiceChannel(handled);
		if (handled)
			return;
	}
	checkExclusiveChannel(handled);
	if (handled)
		return;
	// No other exclusive channel is selected at this point, but this one tolerates no company, so
	// the others are deselected before it is enabled.
	if (isExclusiveChannel(m_channelID)) {
		deselectAllChannels();
		store->setChannelUserStatus(m_channelID, Enabled, true);
		return;
	}
	// This channel's Enabled status is not written yet, so the count is of those already selected:
	// with g_maxActiveChannels of them, one more is refused.
	if (store->currentSelectedChannelsCount() >= g_maxActiveChannels) {
		showSelectionError(tr("Channels.info.selectedLimited"));
		setSwitchCheckedQuietly(false);
		store->setChannelUserStatus(m_channelID, Disabled, true);
		return;
	}
	store->setChannelUserStatus(m_channelID, Enabled, true);
	// The user picks the channel's side at once.
	if (dualOutput && !m_isDualMenuShown)
		onShowDualoutputMenu();
}

// Offers to swap a selected exclusive channel for this one. With none selected, handled is false
// and the caller goes on.
void ChannelConfigPannel::checkExclusiveChannel(bool &handled)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString exclusive = getSelectedExclusiveChannel();
	if (exclusive.isEmpty()) {
		handled = false;
		return;
	}
	handled = true;
	QString name = translatePlatformName(store->getChannelInfoValue<QString>(exclusive, k_channelName, QString()));
	// Makes clear that an RTMP entry is meant: "Studio" is shown as "Studio RTMP", while a name
	// that already contains "rtmp" in any case stays as it is.
	if (store->getChannelInfoValue<int>(exclusive, g_data_type, NoType) == RTMPType &&
	    !name.contains(QLatin1String("RTMP"), Qt::CaseInsensitive))
		name += QStringLiteral(" RTMP");
	if (confirm(tr("Channels.NowDisableWarning").arg(name))) {
		store->setChannelUserStatus(exclusive, Disabled, true);
		store->setChannelUserStatus(m_channelID, Enabled, true);
	} else {
		setSwitchCheckedQuietly(false);
		store->setChannelUserStatus(m_channelID, Disabled, true);
	}
}

// Allows one selected channel of ChannelType per platform. Agreeing goes through
// activateSubChannel before this channel is enabled; declining also clears its output side.
void ChannelConfigPannel::checkSameServiceChannel(bool &handled)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QString platform = store->getChannelInfoValue<QString>(m_channelID, k_channelName, QString());
	if (store->getCurrentSelectedPlatformChannels(platform, ChannelType).isEmpty()) {
		handled = false;
		return;
	}
	handled = true;
	if (confirm(tr("Channels.ChildDisableWaring").arg(translatePlatformName(platform)))) {
		log_info(false, k_module, __FILE__, __LINE__, "one channel of %s at a time: %s takes over",
			 platform.toUtf8().constData(), m_channelID.toUtf8().constData());
		activateSubChannel(m_channelID);
		store->setChannelUserStatus(m_channelID, Enabled, true);
	} else {
		setSwitchCheckedQuietly(false);
		store->setChannelUserStatus(m_channelID, Disabled, true);
		setNoOutput();
	}
}

void ChannelConfigPannel::onShowDualoutputMenu()
{
	if (vto_get_app_exiting())
		return;
	// Clears the mark of the previous showing first, so that only the current side is highlighted
	// below.
	resetMenuIcons();
	if (!m_isDualMenuShown) {
		m_isDualMenuShown = true;
		const QPoint position =
			ui->dualOutputBtn->mapToGlobal(ui->dualOutputBtn->rect().bottomLeft()) - QPoint(20, 0);
		vto_push_modal_view(&m_dualMenu);
		// value gives a null pointer for an index outside the list, hence the test.
		if (QAction *current = m_dualMenu.actions().value(m_outputDirection)) {
			current->setChecked(true);
			current->setIcon(menu_icon(m_outputDirection, true));
		}
		// exec runs its own event loop, in which the panel, and m_dualMenu with it, can be
		// destroyed. No member may be touched after it until self is checked.
		const QPointer<ChannelConfigPannel> self(this);
		m_dualMenu.exec(position);
		if (!self)
			return;
		vto_pop_modal_view(&m_dualMenu);
		hide();
		// A channel left without a side is switched off through the switch.
		ui->EnableSwitch->setChecked(m_outputDirection != none);
	}
	// Reset only after the switch is set: setChecked can run on_EnableSwitch_toggled, which opens
	// this menu again if the flag is already false. For a newly enabled channel dismissed without
	// a choice, m_outputDirection is still none, so the switch goes off and the slot stores
	// Disabled.
	m_isDualMenuShown = false;
}

void ChannelConfigPannel::resetMenuIcons()
{
	const QSignalBlocker blocker(&m_dualMenu);
	const bool exclusive = isExclusiveChannel(m_channelID);
	const QList<QAction *> actions = m_dualMenu.actions();
	for (int direction = 0; direction < actions.size(); ++direction) {
		QAction *action = actions.at(direction);
		// An exclusive channel cannot be given a side, so its entries are only greyed out.
		if (exclusive) {
			action->setEnabled(false);
			continue;
		}
		action->setIcon(menu_icon(direction, false));
		action->setChecked(false);
	}
}

void ChannelConfigPannel::setHorizontalOutput()
{
	setOutput(HorizontalOutput, "Channels.Output.Horizontal.Number.limit");
}

void ChannelConfigPannel::setVerticalOutput()
{
	setOutput(VerticalOutput, "Channels.Output.Vertical.Number.limit");
}

// Gives the channel a side if no other has it. On refusal neither the record nor m_outputDirection
// changes, so a channel that had no side is switched off when the menu closes. limitText is a
// translation key.
void ChannelConfigPannel::setOutput(int output, const char *limitText)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (store->getChannelInfoValue<int>(m_channelID, g_channelDualOutput, NoSet) == output)
		return;
	QStringList horizontalUuids;
	QStringList verticalUuids;
	store->getChannelUuidsByDualOutput(horizontalUuids, verticalUuids);
	// Each side serves one channel.
	if (!(output == HorizontalOutput ? horizontalUuids : verticalUuids).isEmpty()) {
		VTOAlertView::warning(vto_get_main_view(), tr("Alert.Title"), tr(limitText), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	}
	if (output == HorizontalOutput)
		showHorizontalIcon();
	else
		showVerticalIcon();
	// The record is written before the signals go out, so that a listener reading the store finds
	// the new side.
	store->setChannelInfoValue<int>(m_channelID, g_channelDualOutput, output);
	emit store->channelModified(m_channelID);
	emit store->sigSetChannelDualOutput(m_channelID, static_cast<ChannelDualOutput>(output));
}

// Needs no limit check, as any number of channels may be without a side.
void ChannelConfigPannel::setNoOutput()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	if (store->getChannelInfoValue<int>(m_channelID, g_channelDualOutput, NoSet) == NoSet)
		return;
	showNoneIcon();
	store->setChannelInfoValue<int>(m_channelID, g_channelDualOutput, static_cast<int>(NoSet));
	emit store->channelModified(m_channelID);
	emit store->sigSetChannelDualOutput(m_channelID, NoSet);
}

void ChannelConfigPannel::updateDualOutputIcon(bool dualOutputOn)
{
	// A side cannot be changed while living, so the button is hidden even with dual output on, and
	// the spacers return to their single widths, overriding what updateUi has just set.
	if (VTOChannelDataAPI::instance()->isLiving() || !dualOutputOn) {
		ui->dualOutputBtn->hide();
		updateSpacing(false);
		return;
	}
	switch (VTOChannelDataAPI::instance()->getChannelInfoValue<int>(m_channelID, g_channelDualOutput, NoSet)) {
	case HorizontalOutput:
		showHorizontalIcon();
		break;
	case VerticalOutput:
		showVerticalIcon();
		break;
	case NoSet:
		showNoneIcon();
		break;
	default:
		break;
	}
}

void ChannelConfigPannel::showHorizontalIcon()
{
	showDirection(horizontal, true, "H");
}

void ChannelConfigPannel::showVerticalIcon()
{
	showDirection(vertical, true, "V");
}

void ChannelConfigPannel::showNoneIcon()
{
	// The other two icons show the button unconditionally; this one also runs from the
	// constructor, so it looks at the dual output state itself.
	showDirection(none, vto_is_dual_output_on(), "None");
}

void ChannelConfigPannel::showDirection(int direction, bool visible, const char *orientation)
{
	// The menu later reads this value to mark the current entry and to decide the switch.
	m_outputDirection = direction;
	ui->dualOutputBtn->setVisible(visible);
	ui->dualOutputIconLabel->setProperty("orientation", QString::fromLatin1(orientation));
	// A changed dynamic property has no visible effect until the style is applied again.
	refreshStyle(ui->dualOutputIconLabel);
}

// The spacers shrink to make room for the side button: their widths add up to 105 in single mode
// and 64 in dual mode, which frees 41 pixels.
void ChannelConfigPannel::updateSpacing(bool dualOutputOn)
{
	struct Width {
		QSpacerItem *spacer;
		int single;
		int dual;
	};
	const Width widths[] = {
		{ui->spacerA, 13, 13}, {ui->spacerB, 0, 5},  {ui->spacerC, 13, 9}, {ui->spacerD, 22, 10},
		{ui->spacerE, 20, 9},  {ui->spacerF, 20, 9}, {ui->spacerH, 17, 9},
	};
	for (const Width &width : widths)
		width.spacer->changeSize(dualOutputOn ? width.dual : width.single, 0, QSizePolicy::Fixed,
					 QSizePolicy::Fixed);
	// changeSize alone does not move anything; the layout has to be invalidated to use the new
	// widths.
	ui->horizontalLayout->invalidate();
}

void ChannelConfigPannel::on_ConfigBtn_clicked()
{
	// Blocks only the panel's own signals; those of the buttons, the menu actions and the store
	// still go out. The earlier state is restored at the end, so nested blocking survives.
	const bool wasBlocked = blockSignals(true);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QSharedPointer<QMenu> menu = createSharedMenu(this);
	menu->setWindowFlag(Qt::NoDropShadowWindowHint);

	QAction *disconnectAction = menu->addAction(tr("Channels.Disconnect"));
	disconnectAction->setEnabled(!store->isLiving());
	// The removal confirmation starts once the menu has closed.
	connect(disconnectAction, &QAction::triggered, this, &ChannelConfigPannel::askDeleteChannel,
		Qt::QueuedConnection);

	if (store->getChannelStatus(m_channelID) == EmptyChannel) {
		connect(menu->addAction(tr("Channels.GoTo")), &QAction::triggered, this, [this] {
			openServicePage(vto::settings::youtubeDashboardBaseUrl(), QStringLiteral("/live_dashboard"));
		});
	}
	const QString name = store->getChannelInfoValue<QString>(m_channelID, k_channelName, QString());
	const int type = store->getChannelInfoValue<int>(m_channelID, g_data_type, NoType);
	if (type == ChannelType && name.contains(QLatin1String("YouTube"), Qt::CaseInsensitive)) {
		const QString id = store->getChannelInfoValue<QString>(m_channelID, g_subChannelId, QString());
		// The id is captured by value when the menu is built, so the link belongs to the channel
		// the menu was opened for.
		connect(menu->addAction(tr("Channels.GotoYoutubeOk")), &QAction::triggered, this, [this, id] {
			openServicePage(vto::settings::youtubeStudioBaseUrl(),
					QStringLiteral("/channel/%1/livestreaming/manage").arg(encoded(id)));
		});
	}
	if (type == ChannelType && name.contains(QLatin1String("Twitch"), Qt::CaseInsensitive)) {
		const QString user = store->getChannelInfoValue<QString>(m_channelID, g_userName, QString());
		connect(menu->addAction(tr("Channels.GotoTwitchOk")), &QAction::triggered, this, [this, user] {
			openServicePage(vto::settings::twitchDashboardBaseUrl(),
					QStringLiteral("/u/%1/home").arg(encoded(user)));
		});
	}

	m_isMoreMenuShown = true;
	const QPointer<ChannelConfigPannel> self(this);
	menu->exec(QCursor::pos());
	if (!self)
		return;
	m_isMoreMenuShown = false;
	hide();
	blockSignals(wasBlocked);
}

// Callers must percent-encode the variable parts of encodedPath themselves, which they do with
// encoded.
void ChannelConfigPannel::openServicePage(const QString &baseUrl, const QString &encodedPath)
{
	vto::openWebPage(vto::webPageUrl(baseUrl, encodedPath));
}

void ChannelConfigPannel::askDeleteChannel()
{
	// The question below keeps the event loop running, so a second request can arrive while it is
	// open; that one is only logged.
	if (m_isDeleting) {
		ui_step(QStringLiteral(" Remove Channel again "));
		return;
	}
	ui_step(QStringLiteral(" Remove Channel "));
	m_isDeleting = true;
	const bool wasBlocked = blockSignals(true);
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const int type = store->getChannelInfoValue<int>(m_channelID, g_data_type, NoType);
	const QString rtmp = QStringLiteral("RTMP");
	// A channel that is not of ChannelType is called "RTMP" in the question, whatever its own
	// name.
	const QString name = translatePlatformName(
		type == ChannelType ? store->getChannelInfoValue<QString>(m_channelID, k_channelName, rtmp) : rtmp);
	const QPointer<ChannelConfigPannel> self(this);
	// Copied, as is the store pointer, so that a confirmed removal can still be sent if the panel
	// was destroyed while the question was open.
	const QString uuid = m_channelID;
	const bool confirmed = confirm(tr("Channels.DisconnectWarning").arg(name));
	if (confirmed)
		emit store->sigTryRemoveChannel(uuid, true, true);
	if (!self)
		return;
	blockSignals(wasBlocked);
	m_isDeleting = false;
}

void ChannelConfigPannel::on_showInfoBtn_clicked()
{
	ui_step(QStringLiteral("Show Live Info"));
	hide();
	configureChannel(m_channelID);
}

void ChannelConfigPannel::on_ShareBtn_clicked()
{
	hide();
	ui_step(QStringLiteral(" Share Button "));
	showChannelShare(m_channelID);
}

void ChannelConfigPannel::setSwitchCheckedQuietly(bool checked)
{
	const QSignalBlocker blocker(ui->EnableSwitch);
	ui->EnableSwitch->setChecked(checked);
}

// Only Yes counts as consent; any other result is a refusal, and Cancel is the default button.
bool ChannelConfigPannel::confirm(const QString &text)
{
	const VTOAlertView::ButtonMap buttons = {{QDialogButtonBox::Yes, tr("OK")},
						 {QDialogButtonBox::Cancel, tr("Cancel")}};
	return VTOAlertView::question(vto_get_main_view(), tr("Channels.Confirm"), text, buttons,
				      QDialogButtonBox::Cancel) == QDialogButtonBox::Yes;
}

void ChannelConfigPannel::showSelectionError(const QString &text)
{
	// The log says what the error alert showed, whoever presents it.
	log_warn(false, k_module, __FILE__, __LINE__, "selection refused: %s", text.toUtf8().constData());
	vto_alert_error_message(nullptr, tr("Alert.Title"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}
