/*
 * Shows one channel as a folded tile: icon, name, viewer and like counters, or an error text.
 * updateUi copies the channel's record from the store into m_record, picks the error, living or
 * idle view by its status, and has name and icon drawn again 100 ms later. Setting the id redraws
 * nothing by itself, so setChannelUUID has to come before updateUi. While a broadcast runs and the
 * channel is enabled, a five-second timer rereads the counters from the store, whereas the name
 * and the choice of view come from the copy.
 */
#include "ChannelFoldCapsule.h"
#include "ui_ChannelFoldCapsule.h"

#include "ChannelCommonFunctions.h"
#include "ChannelCounters.h"
#include "VTOChannelDataAPI.h"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>

using namespace channel_data;

namespace {

constexpr const char *k_module = "ChannelFoldCapsule";
constexpr int k_iconSize = 14;
constexpr int k_statisticsIntervalMs = 5000;
constexpr int k_secondPassMs = 100;
constexpr int k_nameWidth = 84;

template<typename T> T value_of(const QVariantMap &record, const QString &key, const T &defaultValue)
{
	return VTOChannelDataAPI::readValue<T>(record, key, defaultValue);
}

// Services whose records never carry a like count: no counter rather than a
// zero that reads as "nobody likes this".
bool has_no_likes(const QString &channelName)
{
	static const QStringList names = {QStringLiteral("Twitch"), QStringLiteral("TORVU TV"),
					  QStringLiteral("afreecaTV"), QStringLiteral("ZIBBO")};
	return names.contains(channelName);
}

// The counters refresh every few seconds: a sheet set again, even unchanged,
// is parsed and the label re-polished each time.
void set_icon_style(QLabel *label, const QString &iconPath)
{
	const QString style = channelCounterIconStyle(iconPath);
	if (label->styleSheet() != style)
		label->setStyleSheet(style);
}

} // namespace

ChannelFoldCapsule::ChannelFoldCapsule(QWidget *parent) : QFrame(parent), ui(std::make_unique<Ui::ChannelFoldCapsule>())
{
	ui->setupUi(this);
	setAttribute(Qt::WA_Hover);
	installEventFilter(this);
	vto_add_css(this, {QStringLiteral("ChannelFoldCapsule")});
	connect(&m_statisticsTimer, &QTimer::timeout, this, &ChannelFoldCapsule::updateStatistic);
	// Keeps a late tick from reading the store while the application shuts down.
	connect(qApp, &QCoreApplication::aboutToQuit, &m_statisticsTimer, &QTimer::stop);
	delayUpdateTextAndIcons();
}

ChannelFoldCapsule::~ChannelFoldCapsule() = default;

void ChannelFoldCapsule::setChannelUUID(const QString &uuid)
{
	m_channelUUID = uuid;
}

void ChannelFoldCapsule::updateUi()
{
	// A channel the store does not know leaves the tile and m_record as they were.
	const QVariantMap record = VTOChannelDataAPI::instance()->getChannelInfo(m_channelUUID);
	if (record.isEmpty())
		return;
	m_record = record;
	updateIcon();
	updateByStatus();
	updateName();
	delayUpdateTextAndIcons();
}

void ChannelFoldCapsule::changeEvent(QEvent *event)
{
	QFrame::changeEvent(event);
	if (event->type() != QEvent::LanguageChange)
		return;
	ui->retranslateUi(this);
	// The placeholders must not stay over a channel already shown.
	if (!m_record.isEmpty()) {
		updateIcon();
		updateByStatus();
		updateName();
	}
}

bool ChannelFoldCapsule::eventFilter(QObject *watched, QEvent *event)
{
	return QFrame::eventFilter(watched, event);
}

// The second pass reads m_record when it fires, so two quick updates both end on the newer record.
// The timer is bound to this tile, and destroying the tile cancels it.
void ChannelFoldCapsule::delayUpdateTextAndIcons()
{
	if (m_record.isEmpty())
		return;
	// Images often reach the store's cache just after the record does.
	QTimer::singleShot(k_secondPassMs, this, [this] {
		vto_info(false, k_module, __FILE__, __LINE__, 0, "singleShot delayUpdateTextAndIcons");
		updateName();
		updateIcon();
	});
}

void ChannelFoldCapsule::updateByStatus()
{
	// A record without a status counts as WaitingActive and falls to the idle view.
	switch (value_of<int>(m_record, g_channelStatus, WaitingActive)) {
	case EmptyChannel:
	case UnInitialized:
	case UnAuthorized:
		showErrorView();
		break;
	case Expired:
	case Valid:
		// A custom destination has no live counters to switch to.
		if (value_of<int>(m_record, g_data_type, NoType) == ChannelType)
			showLivingView();
		break;
	default:
		showIdleView();
		break;
	}
}

void ChannelFoldCapsule::showErrorView()
{
	ui->HeaderPart->setEnabled(false);
	ui->InfoPart->setEnabled(false);
	ui->UserIcon->setVisible(true);
	const QString error = value_of<QString>(m_record, g_errorString, QString());
	ui->ErrorLabel->setText(error);
	ui->ErrorLabel->setToolTip(error);
	ui->ErrorFrame->setVisible(true);
	// Also stops a timer still running from an earlier living view.
	refreshStatistics(false);
	ui->ChannelInfo->setVisible(false);
}

void ChannelFoldCapsule::showLivingView()
{
	// A record without a user status counts as NotExist, so its parts are disabled and the timer
	// stays off.
	const bool selected = value_of<int>(m_record, g_channelUserStatus, NotExist) == Enabled;
	ui->HeaderPart->setEnabled(selected);
	ui->InfoPart->setEnabled(selected);
	const bool reported = refreshStatistics(VTOChannelDataAPI::instance()->isLiving() && selected);
	ui->ChannelInfo->setVisible(reported);
	ui->ErrorFrame->setVisible(false);
}

void ChannelFoldCapsule::showIdleView()
{
	ui->HeaderPart->setEnabled(false);
	ui->InfoPart->setEnabled(false);
	const bool reported = refreshStatistics(false);
	// Relies on the enum order: types from RTMPType upward show no counters here.
	ui->ChannelInfo->setVisible(value_of<int>(m_record, g_data_type, NoType) < RTMPType &&
				    VTOChannelDataAPI::instance()->isLiving() && reported);
	ui->ErrorFrame->setVisible(false);
}

// The counters are read once in either case; then the timer is stopped, or started anew, which
// begins a fresh five-second period. The error, living and idle views all pass through here, so
// switching between them also settles whether the timer runs.
bool ChannelFoldCapsule::refreshStatistics(bool keepRefreshing)
{
	const bool reported = updateStatistic();
	if (keepRefreshing && reported)
		m_statisticsTimer.start(k_statisticsIntervalMs);
	else
		m_statisticsTimer.stop();
	return reported;
}

bool ChannelFoldCapsule::updateStatistic()
{
	// Counters change without a new updateUi: read the store, not the copy.
	auto *store = VTOChannelDataAPI::instance();
	const QVariantMap record = store->getChannelInfo(m_channelUUID);
	const bool living = store->isLiving();
	// Numbers left from an earlier broadcast are not shown: "15234" reads "15.23K" while living
	// and "0" otherwise.
	const auto counter = [&](const QString &key) {
		return living ? formatChannelCounter(value_of<QString>(record, key, QStringLiteral("0")))
			      : QStringLiteral("0");
	};

	QString viewers = QStringLiteral("0");
	if (record.contains(g_viewers))
		viewers = counter(g_viewers);
	ui->ViewerNumberLabel->setText(viewers);
	set_icon_style(ui->ViewerPicLabel, value_of<QString>(record, g_viewersPix, g_defaultViewerIcon));
	ui->ViewerFrame->setVisible(true);

	QString likes;
	// A recorded count is shown, a service listed in has_no_likes hides the counter, and any other
	// record without a count shows "0" with the default icon.
	if (record.contains(g_likes)) {
		likes = counter(g_likes);
		ui->LikeNumberLabel->setText(likes);
		set_icon_style(ui->LikePicLabel, value_of<QString>(record, g_likesPix, g_defaultLikeIcon));
		ui->LikeInfo->setVisible(true);
	} else if (has_no_likes(value_of<QString>(record, QStringLiteral("channel_name"), QString()))) {
		ui->LikeInfo->setVisible(false);
	} else {
		likes = QStringLiteral("0");
		ui->LikeNumberLabel->setText(likes);
		set_icon_style(ui->LikePicLabel, g_defaultLikeIcon);
		ui->LikeInfo->setVisible(true);
	}
	return !viewers.isEmpty() || !likes.isEmpty();
}

void ChannelFoldCapsule::updateName()
{
	// The placeholder is translated at each call, so it follows a language change.
	const QString name = value_of<QString>(m_record, g_displayLine1, tr("No Name"));
	ui->UserName->setText(getElidedText(ui->UserName, name, k_nameWidth));
}

void ChannelFoldCapsule::updateIcon()
{
	QString path;
	// These four states look the picture up by channel id; the others look it up by platform name.
	switch (value_of<int>(m_record, g_channelStatus, WaitingActive)) {
	case LoginError:
	case Expired:
	case Valid:
	case LoginExpired: {
		QString avatar;
		getComplexImageOfChannel(m_channelUUID, TagIcon, avatar, path, QStringLiteral("stremsetting-"),
					 QString());
		break;
	}
	default:
		path = getPlatformImageFromName(value_of<QString>(m_record, QStringLiteral("channel_name"), QString()),
						TagIcon, QString(), QStringLiteral(".*profile"));
		break;
	}

	// No picture known for the channel: nothing to read.
	QPixmap pixmap;
	// Asked for at 56 pixels, four times the drawn side, which leaves room to scale down on
	// high-density screens.
	if (!path.isEmpty())
		pixmap = VTOChannelDataAPI::instance()->getImage(path, QSize(4 * k_iconSize, 4 * k_iconSize));
	const qreal ratio = devicePixelRatioF();
	const int side = qRound(k_iconSize * ratio);
	// At a ratio of 1.5 the side is 21 pixels, and marking the scaled pixmap with that ratio makes
	// it draw at 14 again. The aspect ratio is ignored, so a picture that is not square is
	// stretched into one.
	if (!pixmap.isNull() && pixmap.size() != QSize(side, side)) {
		pixmap = pixmap.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
		pixmap.setDevicePixelRatio(ratio);
	}
	ui->UserIcon->setPixmap(vto_shared_circle_mask_image(pixmap));
}
