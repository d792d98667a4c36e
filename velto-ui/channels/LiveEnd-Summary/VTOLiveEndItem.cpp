/*
 * Draws one channel's result row for the closing page from the record VTOChannelDataAPI holds for
 * its uuid. The constructor builds the widgets and then fills title, icon, relay result and
 * counters from that record; the dialog calls updateLiveTitle again once the row has its real
 * width. Clicks leave in two ways: the tip button's click is passed on as the signal
 * tipButtonClick, while the share button opens the record's share address as a web page.
 */
#include "VTOLiveEndItem.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/ComplexHeaderIcon.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOImageTextButton.h>
#include <libwidgetkit/VTOSvg.h>

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

#include <regex>
#include <string>

using namespace channel_data;

namespace {

constexpr const char *k_item_module = "main/end";
const QString k_item_shopping = QStringLiteral("Torvu Shopping LIVE");
const QString k_item_reply_icon = QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/reply-icon.svg");
const QString k_item_fb_chat_icon =
	QStringLiteral(":/channels/resource/images/ChannelsSource/statistics/ic-liveend-chat-fb.svg");
const QSize k_item_icon_size(45, 45);
// VTOLiveEndDialog reserves 75 per row, this height plus a spacing of 5, so a change here needs
// one there too.
constexpr int k_item_row_height = 70;

// The status images draw their pixmaps at the label's size.
QLabel *item_status_image(QWidget *parent, const char *name)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QLatin1String(name));
	label->setScaledContents(true);
	return label;
}

QLabel *item_label(QWidget *parent, const char *name)
{
	auto *label = new QLabel(parent);
	label->setObjectName(QLatin1String(name));
	return label;
}

} // namespace

// Order counts here: setupForm creates the widgets used below, updateLiveTitle measures the text
// of channelLabel, and updateCounters reads channelName and shareUrl, so those are set before the
// update calls.
VTOLiveEndItem::VTOLiveEndItem(const QString &uuid, QWidget *parent)
	: QFrame(parent), record(VTOChannelDataAPI::instance()->getChannelInfo(uuid))
{
	setupForm();
	channelIcon->setPadding(0);
	channelIcon->setUseContentsRect(true);
	counLayout->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

	channelName = record.value(QStringLiteral("channel_name"), QStringLiteral("--")).toString();
	shareUrl = record.value(g_shareUrlTemp).toString();

	tipWidget->setVisible(isShoppingRow());
	// Only the label gets the translated name; channelName keeps the record's own, which
	// updateCounters compares with fixed names.
	channelLabel->setText(translatePlatformName(channelName));
	dotLabel->setText(QString());
	tipButton->setLabelText(tr("tshopping.end.item.button.text"), false);
	// The share button starts with its content hidden; updateCounters reveals it for rows that
	// show their share link.
	shareButton->onlyHideContent(true);

	updateLiveTitle();
	updateIcon();
	updateRelayResult();
	updateCounters();

	connect(tipButton, &QPushButton::clicked, this, &VTOLiveEndItem::tipButtonClick);
	connect(shareButton, &QPushButton::clicked, this, &VTOLiveEndItem::shareButtonClicked);
}

VTOLiveEndItem::~VTOLiveEndItem() = default;

void VTOLiveEndItem::setupForm()
{
	setObjectName(QStringLiteral("VTOLiveEndItem"));
	resize(608, 137);
	setFixedHeight(k_item_row_height);
	auto *frameLayout = new QHBoxLayout(this);
	frameLayout->setContentsMargins(0, 0, 0, 0);
	frameLayout->setSpacing(0);

	contentWidget = new QWidget(this);
	contentWidget->setObjectName(QStringLiteral("contentwidget"));
	auto *contentLayout = new QHBoxLayout(contentWidget);
	contentLayout->setContentsMargins(14, 0, 0, 0);
	contentLayout->setSpacing(0);
	frameLayout->addWidget(contentWidget);

	channelIcon = new ComplexHeaderIcon(contentWidget);
	channelIcon->setObjectName(QStringLiteral("channelIcon"));
	contentLayout->addWidget(channelIcon);

	auto *textBox = new QVBoxLayout();
	textBox->setContentsMargins(0, 0, 0, 0);
	textBox->setSpacing(0);
	// This spacer and the one after statusWidget share the spare height, so the text lines stay
	// centred even when some are hidden.
	textBox->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
	nameWidget = new QWidget(contentWidget);
	nameWidget->setObjectName(QStringLiteral("nameWidget"));
	auto *nameLayout = new QHBoxLayout(nameWidget);
	nameLayout->setContentsMargins(0, 0, 0, 0);
	channelLabel = item_label(nameWidget, "channelLabel");
	dotLabel = item_label(nameWidget, "dotLabel");
	liveTitleLabel = item_label(nameWidget, "liveTitleLabel");
	nameLayout->addWidget(channelLabel);
	nameLayout->addWidget(dotLabel);
	nameLayout->addWidget(liveTitleLabel);
	nameLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	textBox->addWidget(nameWidget);
	relayLabel = item_label(contentWidget, "relayResultLabel");
	relayLabel->hide();
	textBox->addWidget(relayLabel);

	statusWidget = new QWidget(contentWidget);
	statusWidget->setObjectName(QStringLiteral("statusWidget"));
	counLayout = new QHBoxLayout(statusWidget);
	counLayout->setObjectName(QStringLiteral("counLayout"));
	counLayout->setContentsMargins(0, 0, 0, 0);
	counLayout->setSpacing(0);
	// updateCounters finds these by position, image k at 2k and its label at 2k + 1, so positions
	// 0 to 5 must keep this alternation, with the share button after them.
	counLayout->addWidget(item_status_image(statusWidget, "statusImage1"));
	counLayout->addWidget(item_label(statusWidget, "statusLabel1"));
	counLayout->addWidget(item_status_image(statusWidget, "statusImage2"));
	counLayout->addWidget(item_label(statusWidget, "statusLabel2"));
	counLayout->addWidget(item_status_image(statusWidget, "statusImage3"));
	counLayout->addWidget(item_label(statusWidget, "statusLabel3"));
	shareButton = new VTOImageTextButton(statusWidget);
	shareButton->setObjectName(QStringLiteral("pushButton_share"));
	counLayout->addWidget(shareButton);
	textBox->addWidget(statusWidget);
	textBox->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
	contentLayout->addLayout(textBox, 1);

	contentLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Minimum, QSizePolicy::Minimum));
	tipWidget = new QWidget(contentWidget);
	tipWidget->setObjectName(QStringLiteral("tipWidget"));
	auto *tipLayout = new QHBoxLayout(tipWidget);
	tipLayout->setContentsMargins(0, 0, 20, 0);
	tipLayout->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	tipButton = new VTOImageTextButton(tipWidget);
	tipButton->setObjectName(QStringLiteral("pushButton_tip"));
	tipButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	tipLayout->addWidget(tipButton);
	contentLayout->addWidget(tipWidget);
}

// A record without a type counts as type 3 and so is no shopping row. Besides showing the tip
// button, the answer changes the room updateLiveTitle leaves for the title.
bool VTOLiveEndItem::isShoppingRow() const
{
	return record.value(g_data_type, 3).toInt() == 1 &&
	       record.value(QStringLiteral("channel_name")).toString() == k_item_shopping;
}

// Cuts the title to the width that the name and fixed allowances leave. With a content width of
// 640 and a name of 100, a normal row has 640 - 100 - 23 - 63 = 454 for it, and a shopping row,
// which also holds the tip button, 640 - 100 - 23 - 248 = 269. It starts from the record's full
// title, not from the label, so repeated calls do not cut an already cut text.
void VTOLiveEndItem::updateLiveTitle()
{
	const int advance = QFontMetrics(channelLabel->font()).horizontalAdvance(channelLabel->text());
	const int room = contentWidget->width() - advance - 23 - (isShoppingRow() ? 248 : 63);
	const QString title = record.value(g_displayLine1, QStringLiteral("--")).toString();
	liveTitleLabel->setText(QFontMetrics(liveTitleLabel->font()).elidedText(title, Qt::ElideRight, room));
}

// A reached relay needs no reason; the other two results put the reason's text into the translated
// sentence. Any other value gives an empty string, on which updateRelayResult hides the label.
QString VTOLiveEndItem::relayResultText() const
{
	switch (record.value(g_relayResult, 0).toInt()) {
	case RelayReached:
		return tr("LiveEnd.Relay.Reached");
	case RelayNotReached:
		return tr("LiveEnd.Relay.NotReached").arg(relayReasonText(record.value(g_relayReason).toString()));
	case RelayLost:
		return tr("LiveEnd.Relay.Lost").arg(relayReasonText(record.value(g_relayReason).toString()));
	default:
		return {};
	}
}

void VTOLiveEndItem::updateRelayResult()
{
	const QString text = relayResultText();
	relayLabel->setText(text);
	relayLabel->setToolTip(text);
	relayLabel->setProperty("reached", record.value(g_relayResult, 0).toInt() == RelayReached);
	relayLabel->setVisible(!text.isEmpty());
}

void VTOLiveEndItem::updateIcon()
{
	QString avatar;
	QString badge;
	getComplexImageOfChannel(record.value(g_channelUUID).toString(), 0, avatar, badge,
				 QStringLiteral("stremsetting-"), QString());
	channelIcon->setPlatformPixmap(badge, QSize(18, 18), true);
	channelIcon->setPixmap(avatar, QSize(34, 34), true);
}

// Shows the counter line only for type 1 rows whose channel is in the list or has statistics of
// its own in the store. The share button sits in the same line, so a row that returns early has no
// share link either, whatever g_showEndShare says.
void VTOLiveEndItem::updateCounters()
{
	statusWidget->hide();
	if (record.value(g_data_type, 3).toInt() != 1)
		return;
	static const QStringList withCounters = {QStringLiteral("YouTube"),  QStringLiteral("K MOVA"),
						 QStringLiteral("TORVU TV"), QStringLiteral("afreecaTV"),
						 QStringLiteral("Facebook"), k_item_shopping};
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const bool ownStatistics = store->isPlatformShowLiveEndData(channelName);
	if (!ownStatistics && !withCounters.contains(channelName))
		return;
	statusWidget->show();

	if (channelName == QLatin1String("YouTube") || record.value(g_showEndShare).toBool()) {
		shareButton->seIsLeftAlign(true);
		shareButton->setLabelText(shareUrl, true);
		shareButton->onlyHideContent(false);
	}

	const QString viewers = record.value(g_viewers).toString();
	const QString likes = record.value(g_likes).toString();
	const QString comments = record.value(g_comments).toString();
	const QString totalViewers = record.value(g_totalViewers).toString();
	// The fallback icon serves when the record lacks the key; an entry that is present but empty
	// is not replaced.
	const auto pix = [this](const QString &key, const QString &fallback) {
		return vto_shared_paint_svg(record.value(key, fallback).toString(), k_item_icon_size);
	};
	const QPixmap viewerIcon = pix(g_viewersPix, g_defaultViewerIcon);
	const QPixmap likeIcon = pix(g_likesPix, g_defaultLikeIcon);
	const QPixmap commentIcon = pix(g_commentsPix, k_item_reply_icon);
	const QPixmap fbCommentIcon = pix(g_commentsPix, k_item_fb_chat_icon);

	struct Pair {
		bool shown = false;
		QPixmap icon;
		QString count;
	};
	// The index is the slot on the line, not a running number: Facebook fills 1 and 2, so slot 0
	// stays hidden.
	Pair pairs[3];
	if (channelName == QLatin1String("YouTube") || channelName == k_item_shopping) {
		pairs[0] = {true, viewerIcon, viewers};
		pairs[1] = {true, likeIcon, likes};
	} else if (channelName == QLatin1String("K MOVA")) {
		pairs[0] = {true, viewerIcon, viewers};
		pairs[1] = {true, likeIcon, likes};
		pairs[2] = {true, commentIcon, comments};
	} else if (channelName == QLatin1String("TORVU TV")) {
		pairs[0] = {true, viewerIcon, viewers};
	} else if (channelName == QLatin1String("afreecaTV")) {
		pairs[0] = {true, viewerIcon, totalViewers};
	} else if (channelName == QLatin1String("Facebook")) {
		pairs[1] = {true, likeIcon, likes};
		pairs[2] = {true, fbCommentIcon, comments};
	} else {
		// Reached only for channels with their own statistics, since each name in withCounters has
		// a branch above. At most three entries are taken, and one with an empty text leaves its
		// slot hidden.
		const QList<QPair<QString, QPixmap>> statistics = store->getChannelLiveEndData(record);
		for (int k = 0; k < 3 && k < statistics.size(); ++k)
			if (!statistics[k].first.isEmpty())
				pairs[k] = {true, statistics[k].second, statistics[k].first};
	}

	for (int k = 0; k < 3; ++k) {
		QLayoutItem *imageItem = counLayout->itemAt(2 * k);
		QLayoutItem *textItem = counLayout->itemAt(2 * k + 1);
		auto *image = imageItem ? qobject_cast<QLabel *>(imageItem->widget()) : nullptr;
		auto *text = textItem ? qobject_cast<QLabel *>(textItem->widget()) : nullptr;
		// A position that holds no label is skipped, so the loop depends on the order set up in
		// setupForm but never uses a null widget.
		if (!image || !text)
			continue;
		image->setVisible(pairs[k].shown);
		text->setVisible(pairs[k].shown);
		if (!pairs[k].shown)
			continue;
		image->setPixmap(pairs[k].icon);
		text->setText(formatCount(pairs[k].count));
	}
}

// Groups digits by thousands. The greedy first group leaves the last three digits of the leading
// run to the second, and each pass adds one comma until that run has three digits or fewer:
// 1234567 becomes 1234,567, then 1,234,567. A minus sign is not counted as a digit, so -123 stays
// as it is. Text that is empty, not a whole number or too large for 64 bits shows as 0.
QString VTOLiveEndItem::formatCount(const QString &text)
{
	bool ok = false;
	const qlonglong value = text.toLongLong(&ok, 10);
	std::string shown = std::to_string(ok ? value : 0);
	static const std::regex group("^(-?\\d+)(\\d{3})", std::regex::ECMAScript);
	while (std::regex_search(shown, group))
		shown = std::regex_replace(shown, group, "$1,$2", std::regex_constants::format_first_only);
	return QString::fromStdString(shown);
}

// An empty address or a failed opening is logged and leaves the row as it is.
void VTOLiveEndItem::shareButtonClicked()
{
	vto_ui_step(false, k_item_module, "VTOEnd Dialog share Button Click", "Click", __FILE__, __LINE__);
	if (shareUrl.isEmpty()) {
		log_info(false, k_item_module, __FILE__, __LINE__, "VTOEnd Dialog shared url is empty");
		return;
	}
	// Only web pages: a record's address never starts another program.
	if (!vto::openWebPage(QUrl(shareUrl)))
		log_warn(false, k_item_module, __FILE__, __LINE__, "shareButtonClicked failed");
}
