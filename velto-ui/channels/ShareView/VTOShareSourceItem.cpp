/*
 * Shows the share window of one broadcast: it opens the broadcast's page or a sharer page, or
 * copies the link. The constructor builds the form and connects the buttons, and initInfo then
 * fills it from a channel record. Full addresses travel as a property on the buttons, which
 * onCopyPressed and openUrl read back, because the visible text may be shortened. The window lives
 * only while it is active: losing activation hides and deletes it.
 */
#include "VTOShareSourceItem.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "log/log-wrappers.hpp"

#include <host-api/settings.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOStyle.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char *k_share_module = "VTOShareSourceItem";
// Service settings: the hosts of the sharer pages.
constexpr const char *k_share_facebook_host_key = "share/facebook_web_host";
constexpr const char *k_share_twitter_host_key = "share/twitter_web_host";

QPushButton *share_flat_button(const QString &name, const QString &text, QWidget *parent)
{
	auto *button = new QPushButton(text, parent);
	button->setObjectName(name);
	button->setFlat(true);
	return button;
}

} // namespace

// The style is refreshed by hand because Qt doesn't evaluate style sheet rules again when a
// property changes.
void CheckedFrame::setChecked(bool checked)
{
	m_checked = checked;
	refreshStyle(this);
}

VTOShareSourceItem::VTOShareSourceItem(QWidget *parent) : VTODialogView(parent)
{
	setObjectName(QStringLiteral("VTOShareSourceItem"));
	setupForm();
	// Connects on_CloseBtn_clicked by finding a child named CloseBtn, so it has to come after
	// setupForm has created and named the buttons.
	QMetaObject::connectSlotsByName(this);
	// Fixed before the centring below, which reads size().
	setFixedSize(480, 369);
	setHasCaption(false);
	setHasHLine(false);
	vto_add_css(this, {QStringLiteral("VTOShareSourceItem")});

	// A checkable button emits toggled before clicked, so the frame already has its checked look
	// when onCopyPressed runs.
	connect(m_copyButton, &QPushButton::toggled, m_urlFrame, &CheckedFrame::setChecked);
	connect(m_copyButton, &QPushButton::clicked, this, &VTOShareSourceItem::onCopyPressed);
	for (QPushButton *button : {m_gotoButton, m_twitterButton, m_facebookButton})
		connect(button, &QPushButton::clicked, this, &VTOShareSourceItem::openUrl);
	// The window filters its own events, so eventFilter sees the loss of activation before the
	// normal handling does.
	installEventFilter(this);

	if (QWidget *owner = parentWidget()) {
		// Half the difference in size is the offset from the owner's corner. An owner of 1000 x
		// 769 at (100, 50) leaves 520 x 400, so the window goes to (360, 250). For a smaller owner
		// the difference is negative and the window sticks out evenly on both sides.
		const QSize room = owner->size() - size();
		move(owner->pos() + QPoint(static_cast<int>(std::lround(room.width() / 2.0)),
					   static_cast<int>(std::lround(room.height() / 2.0))));
	}
}

// Only builds and names the widgets; the name, the links and the pictures stay empty until
// initInfo.
void VTOShareSourceItem::setupForm()
{
	QWidget *form = content();
	auto *layout = new QVBoxLayout(form);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setSpacing(0);

	auto *titleFrame = new QFrame(form);
	titleFrame->setObjectName(QStringLiteral("TitleFrame"));
	auto *titleLayout = new QHBoxLayout(titleFrame);
	titleLayout->setContentsMargins(0, 10, 10, 0);
	titleLayout->addStretch();
	m_closeButton = new QPushButton(tr("close"), titleFrame);
	m_closeButton->setObjectName(QStringLiteral("CloseBtn"));
	titleLayout->addWidget(m_closeButton);
	layout->addWidget(titleFrame);

	auto *contentFrame = new QFrame(form);
	contentFrame->setObjectName(QStringLiteral("ContentFrame"));
	auto *contentLayout = new QVBoxLayout(contentFrame);
	contentLayout->setContentsMargins(0, 0, 0, 0);
	m_titleLabel = new QLabel(tr("Channels.ShareBroadcast"), contentFrame);
	m_titleLabel->setObjectName(QStringLiteral("TitleLabel"));
	m_titleLabel->setAlignment(Qt::AlignCenter);
	contentLayout->addWidget(m_titleLabel);
	m_userIcon = new ComplexHeaderIcon(contentFrame);
	m_userIcon->setObjectName(QStringLiteral("UserIconLabel"));
	m_userIcon->setAlignment(Qt::AlignCenter);
	m_userIcon->setScaledContents(true);
	contentLayout->addWidget(m_userIcon, 0, Qt::AlignHCenter);
	m_nameLabel = new QLabel(contentFrame);
	m_nameLabel->setObjectName(QStringLiteral("DisnameLabel"));
	m_nameLabel->setAlignment(Qt::AlignCenter);
	contentLayout->addWidget(m_nameLabel);
	m_gotoButton = new QPushButton(tr("Channels.GotoShare"), contentFrame);
	m_gotoButton->setObjectName(QStringLiteral("GotoBtn"));
	contentLayout->addWidget(m_gotoButton);

	auto *urlsFrame = new QFrame(contentFrame);
	urlsFrame->setObjectName(QStringLiteral("UrlSFrame"));
	auto *urlsLayout = new QHBoxLayout(urlsFrame);
	urlsLayout->setSpacing(5);
	urlsLayout->setContentsMargins(0, 5, 0, 0);
	m_urlFrame = new CheckedFrame(urlsFrame);
	m_urlFrame->setObjectName(QStringLiteral("UrlComplexFrame"));
	auto *urlLayout = new QHBoxLayout(m_urlFrame);
	m_urlButton = share_flat_button(QStringLiteral("UrlPtn"), {}, m_urlFrame);
	urlLayout->addWidget(m_urlButton, 1);
	m_copyButton = share_flat_button(QStringLiteral("CopyBtn"), tr("Copy"), m_urlFrame);
	// Being checkable is what makes the button emit toggled, and with it lights up the frame
	// around the address.
	m_copyButton->setCheckable(true);
	urlLayout->addWidget(m_copyButton);
	urlsLayout->addWidget(m_urlFrame, 1);
	auto *linkFrame = new QFrame(urlsFrame);
	linkFrame->setObjectName(QStringLiteral("UrlLinkFrame"));
	auto *linkLayout = new QHBoxLayout(linkFrame);
	linkLayout->setObjectName(QStringLiteral("UrlsLayout"));
	linkLayout->setSpacing(5);
	m_facebookButton = share_flat_button(QStringLiteral("OpenUrlFaceBook"), QStringLiteral("f"), linkFrame);
	m_facebookButton->setToolTip(tr("Channels.FacebookShareTip"));
	linkLayout->addWidget(m_facebookButton);
	m_twitterButton = share_flat_button(QStringLiteral("OpenUrlTwitter"), QStringLiteral("t"), linkFrame);
	m_twitterButton->setToolTip(tr("Channels.TwitterShareTip"));
	linkLayout->addWidget(m_twitterButton);
	urlsLayout->addWidget(linkFrame);
	contentLayout->addWidget(urlsFrame);
	layout->addWidget(contentFrame, 1);
}

void VTOShareSourceItem::initInfo(const QVariantMap &record)
{
	using namespace channel_data;
	m_record = record;
	const QString name = record.value(g_displayLine1).toString();
	m_nameLabel->setText(getElidedText(m_nameLabel, name, m_nameLabel->contentsRect().width()));

	// The temporary address wins; the regular one is used only when it is empty. If both are
	// empty, the copy button does nothing and the go-to button only logs an error.
	QString shareUrl = record.value(g_shareUrlTemp).toString();
	if (shareUrl.isEmpty())
		shareUrl = record.value(g_shareUrl).toString();
	// Holds the full address for opening and for copying, since the text of m_urlButton is cut to
	// the width of that button.
	m_gotoButton->setProperty(channel_data::SHARE_URL_KEY, shareUrl);
	m_urlButton->setText(getElidedText(m_urlButton, shareUrl, m_urlButton->contentsRect().width()));

	// Encoded so that the values can't break the query they are put into: a name such as A&B
	// becomes A%26B and doesn't start a new parameter.
	const QString encodedName = QString::fromLatin1(QUrl::toPercentEncoding(name));
	const QString encodedUrl = QString::fromLatin1(QUrl::toPercentEncoding(shareUrl));
	// The sharer page is reached over https: the link names the broadcast.
	const QString facebookHost = vto::settings::value(QString::fromLatin1(k_share_facebook_host_key));
	// Both values go into a single arg call on purpose. An encoded address contains pieces such as
	// %3A and %2F, which a second, chained arg could take for place markers.
	m_facebookButton->setProperty(
		channel_data::SHARE_URL_KEY,
		QStringLiteral("https://%1/sharer/sharer.php?u=%2").arg(facebookHost, encodedUrl));
	const QString twitterHost = vto::settings::value(QString::fromLatin1(k_share_twitter_host_key));
	// One arg call here too, for the same reason. The blanks around the added words are not
	// encoded; QUrl's tolerant parsing in openUrl accepts them.
	m_twitterButton->setProperty(
		channel_data::SHARE_URL_KEY,
		QStringLiteral("https://%1/intent/tweet?text=%2&url=%3")
			.arg(twitterHost, encodedName + QStringLiteral(" Broadcast Share "), encodedUrl));

	QString avatar;
	QString badge;
	getComplexImageOfChannel(record.value(g_channelUUID).toString(), 0, avatar, badge, QString(),
				 QStringLiteral(".*profile"));
	m_userIcon->setPixmap(avatar, QSize(110, 110), true);
	m_userIcon->setPlatformPixmap(badge, QSize(34, 34), true);
}

void VTOShareSourceItem::onCopyPressed()
{
	const QString url = m_gotoButton->property(channel_data::SHARE_URL_KEY).toString();
	// With nothing to copy, the clipboard keeps its content, UrlCopied isn't sent and the button
	// stays enabled.
	if (url.isEmpty())
		return;
	QGuiApplication::clipboard()->setText(url);
	emit UrlCopied();
	// One copy per window.
	m_copyButton->setEnabled(false);
}

// One slot for three buttons: sender() tells which was clicked, and that button's property holds
// the address. Called directly and not through a signal, it finds no sender and returns.
void VTOShareSourceItem::openUrl()
{
	log_info(false, k_share_module, __FILE__, __LINE__, "start show share link url");
	const auto *button = qobject_cast<QPushButton *>(sender());
	if (!button)
		return;
	const QUrl url(button->property(channel_data::SHARE_URL_KEY).toString());
	// The link comes from a service's answer: only web pages are opened.
	const QString scheme = url.scheme().toLower();
	// A button without an address gives an empty QUrl, which is not valid and so ends in the error
	// log as well.
	const bool web = url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
	if (!web || !QDesktopServices::openUrl(url))
		log_error(false, k_share_module, __FILE__, __LINE__, "error on openning url");
	log_info(false, k_share_module, __FILE__, __LINE__, "open url finished");
}

// Connected by its name alone: if the slot or the CloseBtn object is renamed, the code still
// compiles but the button no longer closes the window.
void VTOShareSourceItem::on_CloseBtn_clicked()
{
	close();
}

bool VTOShareSourceItem::eventFilter(QObject *watched, QEvent *event)
{
	// Opening a link can bring this about too, when the browser takes the activation.
	if (watched == this && event->type() == QEvent::WindowDeactivate) {
		hide();
		// Deferred, because deleting the object here would destroy it while Qt is still delivering
		// its event. It is gone once the event loop runs again, so a caller mustn't keep a bare
		// pointer to the window.
		deleteLater();
		return true;
	}
	return VTODialogView::eventFilter(watched, event);
}
