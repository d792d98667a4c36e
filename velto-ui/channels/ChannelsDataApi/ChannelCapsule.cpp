/*
 * Shows one channel as a tile, with a panel that opens on hover, from the record the channel store
 * holds under the tile's ID. updateUi fetches the record, keeps a copy in m_channelData and passes
 * it through the avatar, status and text steps. The status step comes before the texts because it
 * shows or hides the badge whose width the name has to leave free. Counters are the exception: a
 * timer reads them from the store itself while a live runs. setChannelID has to come before
 * updateUi, as the lookups go by that ID.
 */
#include "ChannelCapsule.h"

#include "ui_ChannelCapsule.h"

#include "ChannelCommonFunctions.h"
#include "ChannelConfigPannel.h"
#include "ChannelCounters.h"
#include "VTOChannelDataAPI.h"
#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/zrb2b/VTOPlatformZRB2BPrivacy.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QHoverEvent>

using namespace channel_data;

namespace {

constexpr const char *k_module = "ChannelCapsule";
constexpr int k_statisticsIntervalMs = 5000;
constexpr int k_settleDelayMs = 100;
// How far a tile may stick out of the strip and still open its panel.
constexpr int k_clipAllowance = 20;

const QString k_channelName = QStringLiteral("channel_name");
const QString k_fixPlatformName = QStringLiteral("fix_platform_name");

template<typename T> T value(const QVariantMap &record, const QString &key, const T &defaultValue)
{
	return VTOChannelDataAPI::readValue<T>(record, key, defaultValue);
}

// Compares the whole name, case included; updateTexts splits the second line in two for these
// platforms only.
bool isShoppingPlatform(const QString &platformName)
{
	return platformName == QLatin1String("K MOVA") || platformName == QLatin1String("Torvu Shopping LIVE");
}

} // namespace

ChannelCapsule::ChannelCapsule(QWidget *parent) : QFrame(parent), ui(new Ui::ChannelCapsule)
{
	ui->setupUi(this);
	// Makes Qt send the HoverMove and HoverLeave events that eventFilter opens and closes the
	// panel on.
	setAttribute(Qt::WA_Hover);
	// The tile filters its own events, so one eventFilter serves both the tile and the panel.
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("ChannelCapsule")});

	m_configPannel = new ChannelConfigPannel(this);
	m_configPannel->setAttribute(Qt::WA_Hover);
	m_configPannel->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
	m_configPannel->installEventFilter(this);
	m_configPannel->move(0, 0);
	m_configPannel->hide();

	m_statisticsTimer.setInterval(k_statisticsIntervalMs);
	connect(&m_statisticsTimer, &QTimer::timeout, this, &ChannelCapsule::updateStatistics);
	// Keeps a tick from reaching the store once the application has begun to quit.
	connect(qApp, &QCoreApplication::aboutToQuit, &m_statisticsTimer, &QTimer::stop);

	delayUpdateText();
	ui->UserIcon->setFocusPolicy(Qt::NoFocus);
	ui->OutputDirection->hide();
	ui->OutputDirection->clear();
}

ChannelCapsule::~ChannelCapsule()
{
	m_statisticsTimer.stop();
	if (m_configPannel) {
		// The panel may be inside its own menu's loop (a disconnect removes
		// this tile): it must outlive this call, not go down with its parent.
		m_configPannel->removeEventFilter(this);
		m_configPannel->hide();
		// Without a parent the panel is no longer among the children the base destructor deletes;
		// deleteLater frees it from the event loop.
		m_configPannel->setParent(nullptr);
		m_configPannel->deleteLater();
	}
	delete ui;
}

// Only stores the ID, in the tile and the panel alike so that both look up the same channel;
// nothing is redrawn until updateUi.
void ChannelCapsule::setChannelID(const QString &uuid)
{
	m_channelID = uuid;
	m_configPannel->setChannelID(uuid);
}

void ChannelCapsule::updateUi(bool flushEvents)
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const QVariantMap record = store->getChannelInfo(m_channelID);
	// With no record the tile hides and returns early, so m_channelData keeps the last record it
	// had.
	if (record.isEmpty()) {
		hide();
		log_warn(false, k_module, __FILE__, __LINE__, "srcData is empty, hide this channel");
		return;
	}

	const bool dualOutputOn = vto_is_dual_output_on();
	updateDualOutputBadge(dualOutputOn);

	// Kept because the delayed text pass, isYoutube and a language change work from this copy
	// later.
	m_channelData = record;
	updateAvatar(m_channelData);
	updateByStatus(m_channelData);
	updateTexts(m_channelData);
	delayUpdateText();

	m_configPannel->updateDualOutputIcon(dualOutputOn);
	m_configPannel->updateUi();

	// Delivers the events already posted, layout requests among them, so other handlers may run
	// before this call returns.
	if (flushEvents)
		QCoreApplication::sendPostedEvents();
}

// The store's answer, not the widget's own visibility.
bool ChannelCapsule::isDisplayed() const
{
	return VTOChannelDataAPI::instance()->isChannelDisplayed(m_channelID);
}

// Reads back the property that showSelectionBadge writes, so it tells what the badge last
// recorded, not what the store holds now. An unset property reads as false.
bool ChannelCapsule::isSelected() const
{
	return ui->StateActive->property("Checked").toBool();
}

bool ChannelCapsule::isYoutube() const
{
	return value<int>(m_channelData, g_data_type, NoType) == ChannelType &&
	       value<QString>(m_channelData, k_channelName, {}).contains(QLatin1String("YouTube"), Qt::CaseInsensitive);
}

void ChannelCapsule::updateDualOutputBadge(bool dualOutputOn)
{
	m_configPannel->updateDualOutputIcon(dualOutputOn);
	m_configPannel->updateSpacing(dualOutputOn);

	// With dual output off the side is taken as NoSet, whatever the record says, and the badge
	// goes away.
	const int side = dualOutputOn ? VTOChannelDataAPI::instance()->getChannelInfoValue<int>(
						m_channelID, g_channelDualOutput, NoSet)
				      : NoSet;
	if (side == NoSet) {
		ui->OutputDirection->hide();
		ui->OutputDirection->clear();
		return;
	}
	// Any other value leaves the badge as it was.
	if (side != HorizontalOutput && side != VerticalOutput)
		return;
	ui->OutputDirection->show();
	const QVariant shown = ui->OutputDirection->property("VerticalOutput");
	// An unset property must not count as a match: it reads as false, the same as horizontal, and
	// the first horizontal badge would never get its style.
	if (shown.isValid() && shown.toBool() == (side == VerticalOutput))
		return;
	ui->OutputDirection->setProperty("VerticalOutput", side == VerticalOutput);
	refreshStyle(ui->OutputDirection);
}

// For the four login states one call fills both the account picture and the small platform badge.
// In other states the platform's picture is found by channel name and the badge path stays empty.
void ChannelCapsule::updateAvatar(const QVariantMap &record)
{
	QString avatar;
	QString badge;
	switch (value<int>(record, g_channelStatus, LoginError)) {
	case LoginError:
	case Expired:
	case Valid:
	case LoginExpired:
		getComplexImageOfChannel(m_channelID, TagIcon, avatar, badge, QStringLiteral("stremsetting-"), {});
		break;
	default:
		avatar = getPlatformImageFromName(value<QString>(record, k_channelName, {}), TagIcon, {},
						  QStringLiteral(".*profile"));
		break;
	}
	m_avatarPath = avatar;
	m_badgePath = badge;
	ui->UserIcon->setPixmap(avatar, QSize(30, 30), true);
	ui->UserIcon->setPlatformPixmap(badge, QSize(16, 16), true);
}

// Returns early only when the property is set, already equal and the badge is disabled, so the
// first call always applies the style.
void ChannelCapsule::showSelectionBadge(bool selected)
{
	// A re-polish is dear: a strip refreshes every tile at each live-state change.
	const QVariant shown = ui->StateActive->property("Checked");
	if (shown.isValid() && shown.toBool() == selected && !ui->StateActive->isEnabled())
		return;
	ui->StateActive->setProperty("Checked", selected);
	ui->StateActive->setEnabled(false);
	refreshStyle(ui->StateActive);
}

// Sorts the status into three groups: no usable channel (error text only), Expired or Valid (the
// normal tile, by data type), and the rest (greyed out, perhaps with a relay reason). Each branch
// sets the parts it depends on both ways, because the same tile passes from one state to another.
void ChannelCapsule::updateByStatus(const QVariantMap &record)
{
	const int status = value<int>(record, g_channelStatus, LoginError);
	const int dataType = value<int>(record, g_data_type, NoType);
	const bool living = VTOChannelDataAPI::instance()->isLiving();
	const bool selected = value<int>(record, g_channelUserStatus, NotExist) == Enabled;

	switch (status) {
	case EmptyChannel:
	case UnInitialized:
	case UnAuthorized: {
		ui->HeaderPart->setEnabled(false);
		ui->InfoPart->setEnabled(false);
		ui->UserIcon->setActive(false);
		runStatisticsTimer(false);
		ui->ChannelInfo->hide();
		ui->TextFrame->hide();
		showSelectionBadge(false);
		ui->ErrorFrame->show();
		const QString error = value<QString>(record, g_errorString, {});
		ui->ErrorLabel->setText(error);
		ui->ErrorLabel->setToolTip(error);
		return;
	}
	case Expired:
	case Valid:
		if (dataType == ChannelType) {
			ui->HeaderPart->setEnabled(selected);
			ui->InfoPart->setEnabled(selected);
			ui->UserIcon->setActive(living && selected);
			const bool hasStatistics = runStatisticsTimer(living && selected);
			// Needs a live and a counter but no selection: an unselected channel with likes still
			// shows them during a live, read once here, while the timer stays off.
			ui->ChannelInfo->setVisible(living && hasStatistics);
			ui->TextFrame->show();
			// The badge shows only outside a live; during one its property keeps the last value.
			ui->StateActive->setVisible(!living);
			if (!living)
				showSelectionBadge(selected);
			const bool hasSecondLine = !value<QString>(record, g_displayLine2, {}).isEmpty() ||
						   !value<QString>(record, g_catogry, {}).isEmpty();
			// Outside a live, either a second line or a category is enough to show this row.
			ui->CatogeryFrame->setVisible(!living && hasSecondLine);
			ui->ErrorFrame->hide();
		} else if (dataType >= RTMPType) {
			ui->HeaderPart->setEnabled(selected);
			ui->InfoPart->setEnabled(selected);
			ui->UserIcon->setActive(living && selected);
			// This kind of channel shows no counters, even if its record holds some.
			runStatisticsTimer(false);
			ui->ChannelInfo->hide();
			ui->TextFrame->show();
			ui->StateActive->setVisible(!living);
			if (!living)
				showSelectionBadge(selected);
			ui->CatogeryFrame->hide();
			ui->ErrorFrame->hide();
			setEnabled(true);
		}
		return;
	default: {
		ui->HeaderPart->setEnabled(false);
		ui->InfoPart->setEnabled(false);
		ui->UserIcon->setActive(false);
		const bool hasStatistics = runStatisticsTimer(false);
		// The timer is off here, so during a live the counters stand as they were at this refresh.
		ui->ChannelInfo->setVisible(dataType < RTMPType && living && hasStatistics);
		ui->TextFrame->show();
		// Hidden, yet the property is still written below outside a live, which keeps isSelected
		// current.
		ui->StateActive->hide();
		if (!living)
			showSelectionBadge(selected);
		ui->CatogeryFrame->setVisible(dataType < RTMPType && !living);
		// Set aside during a relayed live: the tile says why the live does not reach it.
		const int relayed = value<int>(record, g_relayResult, 0);
		if (living && (relayed == RelayNotReached || relayed == RelayLost)) {
			const QString reason = value<QString>(record, g_relayReason, {});
			const QString notReached = QString::fromUtf8(vto_translate("Channels.Relay.NotReached"));
			ui->CatogeryFrame->hide();
			// One line under the name: the tile has room for no more.
			ui->ErrorLabel->setText(getElidedText(ui->ErrorLabel, relayReasonText(reason, true),
							      ui->ErrorLabel->maximumWidth()));
			// The label gets the short reason cut to its width; the tooltip carries the longer
			// one.
			ui->ErrorLabel->setToolTip(notReached.arg(relayReasonText(reason)));
			ui->ErrorFrame->show();
		} else {
			ui->ErrorFrame->hide();
		}
		return;
	}
	}
}

// Refreshes the counters even when asked to stop, because callers use the result to decide whether
// the counter row shows. Without a counter the timer stays off even if run is true, until a later
// updateUi finds one. Starting a running timer begins its five seconds again.
bool ChannelCapsule::runStatisticsTimer(bool run)
{
	const bool hasStatistics = updateStatistics();
	if (run && hasStatistics)
		m_statisticsTimer.start(k_statisticsIntervalMs);
	else
		m_statisticsTimer.stop();
	return hasStatistics;
}

// A counter is shown when its key is in the record, whatever its value, and its frame is hidden
// otherwise. Returns true if at least one is shown.
bool ChannelCapsule::updateStatistics()
{
	// The store's record, not the copy: the counters change between refreshes.
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(m_channelID);
	const auto showCounter = [&record](const QString &key, const QString &pixKey, const QString &defaultIcon,
					   QLabel *number, QLabel *picture, QWidget *frame) {
		if (!record.contains(key)) {
			frame->hide();
			return false;
		}
		number->setText(formatChannelCounter(value<QString>(record, key, QStringLiteral("0"))));
		picture->setStyleSheet(channelCounterIconStyle(value<QString>(record, pixKey, defaultIcon)));
		frame->show();
		return true;
	};
	// Both results are taken before they are combined: calling inside the || would skip the likes
	// whenever viewers are present.
	const bool viewers = showCounter(g_viewers, g_viewersPix, g_defaultViewerIcon, ui->ViewerNumberLabel,
					 ui->ViewerPicLabel, ui->ViewerFrame);
	const bool likes = showCounter(g_likes, g_likesPix, g_defaultLikeIcon, ui->LikeNumberLabel, ui->LikePicLabel,
				       ui->LikeInfo);
	return viewers || likes;
}

QString ChannelCapsule::translateSecondLine(const QString &platformName, const QString &line)
{
	// Every string ends with an empty one, so an empty line would match the first key below.
	if (line.isEmpty())
		return line;
	QString translated;
	if (platformName.contains(QLatin1String("YouTube"))) {
		static const char *const keys[] = {"youtube.privacy.public", "youtube.privacy.unlisted",
						   "youtube.privacy.private"};
		// The line is the service's text: it is compared, never run as a pattern.
		for (const char *key : keys) {
			const QLatin1String name(key);
			// Matches the line against the key's tail: "Private" fits "youtube.privacy.private"
			// whatever its case, and that key's translation is used.
			if (name.size() > line.size() && name.endsWith(line, Qt::CaseInsensitive)) {
				translated = QCoreApplication::translate("ChannelCapsule", key);
				break;
			}
		}
	}
	if (translated.isEmpty() && platformName.contains(QLatin1String("TORVU Cloud B2B")))
		translated = getPairedValue(zrb2bPrivacyList(), line, true, true);
	// Text that matches nothing is shown as it came.
	return translated.isEmpty() ? line : translated;
}

void ChannelCapsule::updateTexts(const QVariantMap &record)
{
	int reserved = 0;
	// isHidden tells whether the badge itself was hidden; isVisible would also be false while the
	// tile is not yet on screen, and no room would be kept.
	if (!ui->OutputDirection->isHidden())
		reserved += ui->OutputDirection->width();
	if (!ui->StateActive->isHidden())
		reserved += ui->StateActive->width();
	const int textWidth = ui->TextFrame->width();
	const int nameWidth = textWidth - reserved;
	ui->UserName->resize(nameWidth, ui->UserName->height());
	ui->CatogeryName->resize(textWidth, ui->CatogeryName->height());

	ui->UserName->setText(getElidedText(ui->UserName,
					    value<QString>(record, g_displayLine1, QStringLiteral("No Name")),
					    nameWidth, Qt::ElideRight));

	const QString platformName = value<QString>(record, k_fixPlatformName, {});
	QString line = translateSecondLine(platformName, value<QString>(record, g_displayLine2, {}));

	const int lineWidth = ui->CatogeryName->width();
	if (isShoppingPlatform(platformName) && !line.isEmpty()) {
		static const QString separator(3, QChar(0x00B7));
		// Empty parts are kept, so a line that ends in the separator still gives two parts.
		const QStringList parts = line.split(separator, Qt::KeepEmptyParts);
		if (parts.size() == 2) {
			// Each part gets 45 percent, which leaves a tenth for the dot between them: 90, 20 and
			// 90 of a width of 200. A long first part therefore cannot push the second out.
			const int halfWidth = static_cast<int>(lineWidth * 0.45);
			line = getElidedText(ui->CatogeryName, parts[0], halfWidth, Qt::ElideRight) +
			       QStringLiteral(" \u00B7 ") +
			       getElidedText(ui->CatogeryName, parts[1], halfWidth, Qt::ElideRight);
		} else {
			line = getElidedText(ui->CatogeryName, line, lineWidth, Qt::ElideRight);
		}
	} else {
		line = getElidedText(ui->CatogeryName, line, lineWidth, Qt::ElideRight);
	}
	ui->CatogeryName->setText(line);
	ui->TextFrame->update();
}

void ChannelCapsule::delayUpdateText()
{
	if (m_channelData.isEmpty())
		return;
	// Once the layout has settled, the widths are the final ones.
	QTimer::singleShot(k_settleDelayMs, this, [this] {
		// Runs with the record held at that moment, not the one at the time of the call. The timer
		// has the tile as its context, so it does not fire once the tile is gone.
		log_info(false, k_module, __FILE__, __LINE__, "singleShot delayUpdateText");
		updateTexts(m_channelData);
	});
}

// Tests three points on the tile's middle line: the centre and one 20 pixels in from each side. A
// tile 100 wide with its centre at 60 is tested at 30, 60 and 90. Without a scroll area nothing
// counts as hidden.
bool ChannelCapsule::isPartlyHidden() const
{
	if (!m_scrollArea)
		return false;
	// mapTo requires the scroll area to be an ancestor of the tile.
	const QPoint centre = mapTo(m_scrollArea, contentsRect().center());
	const int half = width() / 2;
	const QRect visible = m_scrollArea->contentsRect();
	return !visible.contains(centre) ||
	       !visible.contains(QPoint(centre.x() - half + k_clipAllowance, centre.y())) ||
	       !visible.contains(QPoint(centre.x() + half - k_clipAllowance, centre.y()));
}

bool ChannelCapsule::eventFilter(QObject *watched, QEvent *event)
{
	if (watched == m_configPannel) {
		// The strip still scrolls: the wheel only closes the panel.
		if (event->type() == QEvent::Wheel)
			hideConfigPannel();
		return QFrame::eventFilter(watched, event);
	}
	if (watched != this)
		return QFrame::eventFilter(watched, event);

	switch (event->type()) {
	case QEvent::HoverLeave: {
		const QPoint position = static_cast<QHoverEvent *>(event)->position().toPoint();
		// The panel stays open if the pointer is still within the tile's rectangle or the panel's
		// menu is open.
		if (!rect().contains(position) && !m_configPannel->m_isMoreMenuShown) {
			hideConfigPannel();
			return true;
		}
		break;
	}
	case QEvent::HoverMove: {
		VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
		// Opens only when isLocked() returns true and no broadcast change is under way. With the
		// panel already visible, further moves fall through to the default handling.
		if (isVisible() && store->isLocked() && !isPartlyHidden() && !m_configPannel->isVisible() &&
		    !store->isBroadcastChanging()) {
			showConfigPannel();
			return true;
		}
		break;
	}
	default:
		break;
	}
	return QFrame::eventFilter(watched, event);
}

void ChannelCapsule::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() != QEvent::LanguageChange)
		return;
	// A tile that never had a record stops after this, since updateUi would hide it if the store
	// had none.
	ui->retranslateUi(this);
	// The form's texts are placeholders: the channel's own come back at once.
	if (!m_channelData.isEmpty())
		updateUi();
}

// Does nothing unless the panel is hidden, so repeated hover moves are harmless.
void ChannelCapsule::showConfigPannel()
{
	if (m_configPannel && m_configPannel->isHidden())
		m_configPannel->show();
}

void ChannelCapsule::hideConfigPannel()
{
	if (m_configPannel && m_configPannel->isVisible())
		m_configPannel->hide();
}
