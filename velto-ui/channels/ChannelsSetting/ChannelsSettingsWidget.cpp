/*
 * Lets the user pick which channels are displayed, as tiles under a platform filter, and writes
 * the choice to the store on OK or on the way to a login. m_initialInfos keeps the records as
 * opened and m_channelsInfo the edited ones; a difference in display state between them is taken
 * as the user's choice. applyChanges writes just that difference, and updateChannelUi lays it over
 * news from the store. setChannelsInfo has to fill the dialog before the filter and the buttons
 * have anything to work on.
 */
#include "ChannelsSettingsWidget.h"
#include "ui_ChannelsSettingsWidget.h"

#include "ChannelItem.h"
#include "GeometryDelegate.h"

#include "VTOPlatformApi/VTOSyncServerManager.h"
#include "channels/ChannelsDataApi/ChannelCommands.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "message-boxes.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPushButton>

using namespace channel_data;

namespace {

// Holds the platform name in combo box entries, whose text is translated, and the channel record
// in list items.
constexpr int k_dataRole = Qt::UserRole + 1;
constexpr int k_platformChannel = 1;
const QString k_customRtmp = QStringLiteral("Custom RTMP");

bool is_displayed(const QVariantMap &record)
{
	// A record without a display state counts as displayed, the same default the tile uses for its
	// check mark.
	return VTOChannelDataAPI::readValue<bool>(record, g_displayState, true);
}

// List items sort as text, so the order is padded to ten digits: 9 and 12 become 0000000009 and
// 0000000012, where a plain 12 would come before 9.
QString sort_key(const QVariantMap &record)
{
	return QStringLiteral("%1").arg(VTOChannelDataAPI::readValue<int>(record, g_displayOrder, 0), 10, 10,
					QLatin1Char('0'));
}

// Lowers the channels area's hold however applying ends.
class AreaHold {
public:
	explicit AreaHold(VTOChannelDataAPI *store) : m_store(store) { emit m_store->holdOnChannelArea(true); }
	~AreaHold() { emit m_store->holdOnChannelArea(false); }
	AreaHold(const AreaHold &) = delete;
	AreaHold &operator=(const AreaHold &) = delete;

private:
	VTOChannelDataAPI *m_store;
};

} // namespace

ChannelsSettingsWidget::ChannelsSettingsWidget(QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Ui::ChannelsSettingsWidget>())
{
	setObjectName(QStringLiteral("ChannelsSettingsWidget"));
	setResizeEnabled(false);
	vto_add_css(this, {QStringLiteral("ChannelsSettingsWidget")});
	ui->setupUi(content());
	// setupUi got content(), so the dialog's own slots are connected here, once the named child
	// widgets exist.
	QMetaObject::connectSlotsByName(this);
	initSize(775, 482);
	initComboBox(getDefaultPlatforms());
	setHasCaption(false);
	ui->CenterStack->setFocus(Qt::OtherFocusReason);
	ui->LogoLabel->setScaledContents(true);
	// Queued, so a change made on another thread is handled on the dialog's, and one made during
	// applyChanges can arrive in its processEvents.
	connect(VTOChannelDataAPI::instance(), &VTOChannelDataAPI::channelModified, this,
		&ChannelsSettingsWidget::updateChannelUi, Qt::QueuedConnection);
}

ChannelsSettingsWidget::~ChannelsSettingsWidget() = default;

QStringList ChannelsSettingsWidget::filterPlatforms(const QStringList &platforms)
{
	QStringList list = platforms;
	const QVariantMap supported = VTOSyncServerManager::instance()->getSupportedPlatformsMap();
	for (auto it = supported.cbegin(); it != supported.cend(); ++it) {
		// The custom destinations' own entry names "Custom RTMP" as its platform
		// too; it stays, as the last item that filters them.
		if (it.key() != k_customRtmp &&
		    it.value().toMap().value(QStringLiteral("platform")).toString() == k_customRtmp)
			list.removeOne(it.key());
	}
	return list;
}

void ChannelsSettingsWidget::initComboBox(const QStringList &platforms)
{
	VTOComboBox *combo = ui->ChannelsListCombox;
	const QString all = tr("Channels.ALL");
	// The first item becomes current at once and fires the filter slot, which stops early because
	// the list is still empty.
	combo->addItem(all);
	combo->setItemData(0, all, k_dataRole);
	for (const QString &name : filterPlatforms(platforms)) {
		combo->addItem(translatePlatformName(name));
		combo->setItemData(combo->count() - 1, name, k_dataRole);
	}
	combo->setMaxVisibleItems(combo->count());

	// A button over the combo box draws it, checked while the list is open.
	auto *layout = new QHBoxLayout(combo);
	layout->setContentsMargins(0, 0, 0, 0);
	m_comboButton = new QPushButton(combo);
	m_comboButton->setObjectName(QStringLiteral("ChannelsListComboxButton"));
	m_comboButton->setCheckable(true);
	m_comboButton->setFocusPolicy(Qt::NoFocus);
	// Set by hand because the first entry's text change came before the connection below.
	m_comboButton->setText(combo->currentText());
	layout->addWidget(m_comboButton);
	connect(combo, &QComboBox::currentTextChanged, m_comboButton, &QPushButton::setText);
	connect(m_comboButton, &QPushButton::clicked, combo, &QComboBox::showPopup);
	connect(combo, &VTOComboBox::popupShown, m_comboButton, &QPushButton::setChecked);
}

// Call it on an empty list: items are added to what is there.
void ChannelsSettingsWidget::setChannelsInfo(const QMap<QString, QVariantMap> &records, int filterIndex)
{
	m_initialInfos = records;
	m_channelsInfo = records;

	QListWidget *list = ui->channelsListWidget;
	for (auto it = records.cbegin(); it != records.cend(); ++it) {
		auto *tile = new ChannelItem(this);
		tile->setData(it.value());
		// The style sheet sizes the tile; the grid cell takes that size.
		tile->ensurePolished();
		auto *item = new QListWidgetItem(sort_key(it.value()));
		item->setData(k_dataRole, it.value());
		item->setSizeHint(tile->size());
		list->addItem(item);
		list->setItemWidget(item, tile);
		m_items.insert(it.key(), tile);
		connect(tile, &ChannelItem::sigSelectionChanged, this, &ChannelsSettingsWidget::onSelectionChanged);
	}
	if (!m_delegate) {
		m_delegate = new GeometryDelegate(this);
		list->setItemDelegate(m_delegate);
	}
	list->sortItems(Qt::AscendingOrder);
	// Goes last, since the filter slot ignores an empty list. If index 0 is already current
	// nothing fires, but new items start out visible, which is what that entry shows.
	ui->ChannelsListCombox->setCurrentIndex(filterIndex);
}

void ChannelsSettingsWidget::setChannelsInfo(const QMap<QString, QVariantMap> &records, const QString &platformName)
{
	// Entry 0 stands for all channels, so the platform at position 2 is entry 3. An unknown name
	// gives -1 and falls back to entry 0.
	const int position = filterPlatforms(getDefaultPlatforms()).indexOf(platformName);
	setChannelsInfo(records, position < 0 ? 0 : position + 1);
}

int ChannelsSettingsWidget::exec()
{
	return VTODialogView::exec();
}

bool ChannelsSettingsWidget::isCustomFilterCurrent() const
{
	// The custom entry is the last one. The count test matters for an empty combo box, where the
	// current index -1 would equal 0 - 1.
	const QComboBox *combo = ui->ChannelsListCombox;
	return combo->count() > 0 && combo->currentIndex() == combo->count() - 1;
}

QString ChannelsSettingsWidget::currentFilter() const
{
	return ui->ChannelsListCombox->currentData(k_dataRole).toString();
}

void ChannelsSettingsWidget::uiStep(const QString &action) const
{
	const QString controls = QStringLiteral(" UI :%1 , ").arg(QString::fromLatin1(metaObject()->className()));
	vto_ui_step(false, "Channels", controls.toUtf8().constData(), action.toUtf8().constData(), __FILE__, __LINE__);
}

void ChannelsSettingsWidget::on_ChannelsListCombox_currentTextChanged(const QString &)
{
	const QString platform = currentFilter();
	uiStep(QStringLiteral("Channels Filter changed to ") + platform);
	QListWidget *list = ui->channelsListWidget;
	if (list->count() == 0)
		return;

	const bool custom = isCustomFilterCurrent();
	const bool all = ui->ChannelsListCombox->currentIndex() == 0;
	int shown = 0;
	for (int row = 0; row < list->count(); ++row) {
		QListWidgetItem *item = list->item(row);
		const QVariantMap record = item->data(k_dataRole).toMap();
		// A record without a data type reads as 0 and falls under the custom entry. A type 3
		// record named Twitch is likewise listed with the custom ones, not under Twitch.
		const bool platformChannel =
			VTOChannelDataAPI::readValue<int>(record, g_data_type, 0) == k_platformChannel;
		bool show = true;
		if (custom)
			show = !platformChannel;
		else if (!all)
			show = platformChannel && record.value(QStringLiteral("channel_name"))
							  .toString()
							  .contains(platform, Qt::CaseInsensitive);
		item->setHidden(!show);
		shown += show ? 1 : 0;
	}
	if (shown > 0) {
		ui->CenterStack->setCurrentIndex(0);
	} else {
		ui->CenterStack->setCurrentIndex(1);
		setGuidePageInfo(platform);
	}
}

void ChannelsSettingsWidget::setGuidePageInfo(const QString &platfom)
{
	if (isCustomFilterCurrent()) {
		ui->GuideLabel->setText(tr("Channels.GuideRTM"));
		ui->GotoLoginBtn->setText(tr("Channels.GotoLoginRTMP"));
	} else {
		ui->GuideLabel->setText(tr("Channels.GuideInfos"));
		ui->GotoLoginBtn->setText(tr("Channels.GotoLogin"));
	}
	// Before the first show the label has not got its style sheet size yet.
	ui->LogoLabel->ensurePolished();
	QPixmap pixmap;
	// Loaded at four times the label's size and scaled down by the label: 50 by 20 asks for 200 by
	// 80.
	const QSize size = ui->LogoLabel->size() * 4;
	loadPixmap(pixmap,
		   getPlatformImageFromName(platfom, ChannelSettingBigIcon, QStringLiteral("addch-"),
					    QStringLiteral("-large")),
		   size);
	ui->LogoLabel->setPixmap(pixmap);
}

// Changes just the working copy. Hiding a channel also zeroes its user status and dual output, and
// showing it again does not bring them back here; the store keeps its values, since applyChanges
// skips a display state that is back where it began.
void ChannelsSettingsWidget::onSelectionChanged(const QString &uuid, bool isSelected)
{
	const auto it = m_channelsInfo.find(uuid);
	if (it == m_channelsInfo.end())
		return;
	it->insert(g_displayState, isSelected);
	if (!isSelected) {
		it->insert(g_channelUserStatus, 0);
		it->insert(g_channelDualOutput, 0);
	}
}

bool ChannelsSettingsWidget::hasDisplayedChannel() const
{
	// An empty map has none displayed, so OK and the login button refuse it.
	for (const QVariantMap &record : m_channelsInfo) {
		if (is_displayed(record))
			return true;
	}
	return false;
}

void ChannelsSettingsWidget::on_ApplySettingsBtn_clicked()
{
	if (!hasDisplayedChannel()) {
		alert_warning(this, tr("Alert.Title"), tr("Channels.NoChannelSelected"));
		return;
	}
	uiStep(QStringLiteral("try apply changes  "));
	applyChanges();
	accept();
}

void ChannelsSettingsWidget::on_Cancel_clicked()
{
	uiStep(QStringLiteral("cancel   "));
	reject();
}

void ChannelsSettingsWidget::on_GotoLoginBtn_clicked()
{
	if (!hasDisplayedChannel()) {
		VTOAlertView::warning(this, tr("Alert.Title"), tr("Channels.AtLeastOneSelected"), QDialogButtonBox::Ok,
				      QDialogButtonBox::Ok);
		return;
	}
	uiStep(QStringLiteral("try to go to login page   "));
	// The filter is read before applying and the command runs after accept, so the choices are
	// written before the login starts.
	const QString command = currentFilter();
	applyChanges();
	accept();
	runCMD(command);
}

void ChannelsSettingsWidget::applyChanges()
{
	// Stays set, so change notices delivered from here on no longer touch the records or tiles.
	m_isApplying = true;
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	const AreaHold hold(store);
	const QMap<QString, QVariantMap> records = m_channelsInfo;
	for (auto it = records.cbegin(); it != records.cend(); ++it) {
		// Pending repaints and signals run here, but clicks and keys wait, so the choice cannot
		// change halfway.
		QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
		const bool shown = is_displayed(it.value());
		if (shown == is_displayed(m_initialInfos.value(it.key())))
			continue;
		// Only the user's choice goes onto the store's record: what the store
		// took in since (without a notice) is not rolled back.
		QVariantMap current = store->getChannelInfo(it.key());
		// Going on with an empty record would hand the store one with little more than a display
		// state.
		if (current.isEmpty())
			continue;
		current.insert(g_displayState, shown);
		if (!shown) {
			current.insert(g_channelUserStatus, 0);
			current.insert(g_channelDualOutput, 0);
		}
		store->setChannelInfo(current, false, false);
		emit store->addChannelForDashBord(it.key());
	}
}

void ChannelsSettingsWidget::closeEvent(QCloseEvent *event)
{
	// Closing the frame is a Cancel: only OK and the login button write.
	uiStep(QStringLiteral("close   "));
	VTODialogView::closeEvent(event);
}

void ChannelsSettingsWidget::updateChannelUi(const QString &uuid)
{
	if (m_isApplying)
		return;
	const auto it = m_channelsInfo.find(uuid);
	QVariantMap current = VTOChannelDataAPI::instance()->getChannelInfo(uuid);
	if (it == m_channelsInfo.end() || current.isEmpty())
		return;
	// The store's news for this channel, with the user's choice still on top.
	const bool chosen = is_displayed(it.value());
	// If the user left the display state alone, the store's own value is taken. A channel that was
	// shown and then deselected stays deselected while the rest of its record is renewed.
	if (chosen != is_displayed(m_initialInfos.value(uuid))) {
		current.insert(g_displayState, chosen);
		if (!chosen) {
			current.insert(g_channelUserStatus, 0);
			current.insert(g_channelDualOutput, 0);
		}
	}
	it.value() = current;
	// setData announces no selection, so this refresh is not taken for a click.
	if (ChannelItem *tile = m_items.value(uuid))
		tile->setData(current);
}

void ChannelsSettingsWidget::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::LanguageChange) {
		ui->retranslateUi(content());
		// The guide texts are chosen in code, so they are set again after retranslateUi.
		if (ui->CenterStack->currentIndex() == 1)
			setGuidePageInfo(currentFilter());
	}
	VTODialogView::changeEvent(event);
}
