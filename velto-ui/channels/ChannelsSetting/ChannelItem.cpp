/*
 * Draws one channel record as a checkable tile and reports clicks on it as selection changes.
 * setData keeps a copy of the record and fills in picture, text and check mark without announcing
 * a selection. A click goes through toggled to onSelectStateChanged, which mirrors the state onto
 * the check mark, logs it and emits the channel's ID. The working status decides between a
 * nickname with badge and an error text.
 */
#include "ChannelItem.h"
#include "ui_ChannelItem.h"

#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>

#include <QEvent>
#include <QResizeEvent>
#include <QSignalBlocker>

using namespace channel_data;

namespace {

constexpr int k_workingStatus = 7;

// A record without a status reads as 0, so it is shown as not working.
int status_of(const QVariantMap &record)
{
	return VTOChannelDataAPI::readValue<int>(record, g_channelStatus, 0);
}

} // namespace

ChannelItem::ChannelItem(QWidget *parent) : QPushButton(parent), ui(std::make_unique<Ui::ChannelItem>())
{
	ui->setupUi(this);
	setCheckable(true);
	// The tile takes every click, so the check mark never parts from the tile's state.
	ui->checkBox->setAttribute(Qt::WA_TransparentForMouseEvents);
	ui->checkBox->setFocusPolicy(Qt::NoFocus);
	connect(this, &QPushButton::toggled, this, &ChannelItem::onSelectStateChanged);
}

ChannelItem::~ChannelItem() = default;

void ChannelItem::setData(const QVariantMap &record)
{
	m_data = record;
	m_uuid = VTOChannelDataAPI::readValue<QString>(record, g_channelUUID, {});

	QString avatar;
	QString badge;
	if (status_of(record) == k_workingStatus) {
		getComplexImageOfChannel(m_uuid, TagIcon, avatar, badge, QStringLiteral("stremsetting-"), {});
	} else {
		avatar = getPlatformImageFromName(record.value(QStringLiteral("channel_name")).toString(), TagIcon, {},
						  QStringLiteral(".*profile"));
	}
	ui->IconLabel->setPixmap(avatar, QSize(34, 34), true);
	ui->IconLabel->setPlatformPixmap(badge, QSize(18, 18), true);
	updateTextLabel();

	const bool displayed = VTOChannelDataAPI::readValue<bool>(record, g_displayState, true);
	// Blocking the tile also silences toggled, which would have moved the check mark, so the check
	// box is set by hand.
	const QSignalBlocker blocker(this);
	ui->checkBox->setChecked(displayed);
	setChecked(displayed);
}

void ChannelItem::resizeEvent(QResizeEvent *event)
{
	QPushButton::resizeEvent(event);
	// The nickname is cut to the label's width, so a new size needs a new cut from the full name
	// in m_data.
	updateTextLabel();
}

void ChannelItem::changeEvent(QEvent *event)
{
	if (event->type() == QEvent::LanguageChange) {
		// retranslateUi may put the form's own text back into the label, so the record's text goes
		// on after it.
		ui->retranslateUi(this);
		updateTextLabel();
	}
	QPushButton::changeEvent(event);
}

void ChannelItem::onSelectStateChanged(bool checked)
{
	{
		const QSignalBlocker blocker(ui->checkBox);
		ui->checkBox->setChecked(checked);
	}
	const QString platform = VTOChannelDataAPI::readValue<QString>(m_data, g_displayPlatformName, {});
	const QString action = platform + QStringLiteral(" select state changed:") +
			       (checked ? QStringLiteral("true") : QStringLiteral("false"));
	const QString controls = QStringLiteral(" UI :%1 , ").arg(QString::fromLatin1(metaObject()->className()));
	vto_ui_step(false, "Channels", controls.toUtf8().constData(), action.toUtf8().constData(), __FILE__, __LINE__);
	emit sigSelectionChanged(m_uuid, checked);
}

void ChannelItem::updateTextLabel()
{
	QString text;
	if (status_of(m_data) == k_workingStatus) {
		text = getElidedText(ui->NameLabel, VTOChannelDataAPI::readValue<QString>(m_data, g_nickName, {}),
				     ui->NameLabel->contentsRect().width());
	} else {
		// An error text is wrapped and kept whole, not elided like a name.
		text = VTOChannelDataAPI::readValue<QString>(m_data, g_errorString, {});
		ui->NameLabel->setWordWrap(true);
	}
	ui->NameLabel->setText(text);
}
