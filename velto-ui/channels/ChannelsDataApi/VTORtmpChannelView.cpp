/*
 * Runs the dialog that adds or edits one RTMP, SRT or RIST channel and hands the result back as a
 * record map. Three inputs steer each other: a platform choice fills the address, a typed address
 * picks the platform, and a server choice replaces the address. The handlers change these inputs
 * with signals blocked, so that one does not set off the next. m_kind and the current platform
 * entry carry the state between them, and updateSaveBtnAvailable turns it into problem lines and
 * the Save button. Nothing is stored here: getChannelData overlays the fields on the record given
 * to the constructor.
 */
#include "VTORtmpChannelView.h"
#include "ui_VTORtmpChannelView.h"

#include "VTOChannelDataAPI.h"

#include "GuideTips/ResolutionTips/ResolutionGuidePage.h"
#include "VTOPlatformApi/common/VTOLiveInfoBase.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <host-api/host-api.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOStyle.h>

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalBlocker>
#include <QUrl>
#include <QVBoxLayout>

using namespace channel_data;

namespace {

constexpr const char *k_module = "Channels";
constexpr int k_width = 720;
constexpr int k_height = 710;
constexpr int k_visible_platforms = 6;
// The longest address and name a channel keeps. The fields take longer
// texts, so that a paste is told, not cut.
constexpr int k_max_address = 1000;
constexpr int k_max_name = 20;
constexpr int k_field_takes = 32767;

const QString k_custom_rtmp = QStringLiteral("Custom RTMP");
const QString k_custom_srt = QStringLiteral("Custom SRT");
const QString k_custom_rist = QStringLiteral("Custom RIST");
const QString k_twitch = QStringLiteral("Twitch");
const QString k_youtube = QStringLiteral("YouTube");

// The maker's own services stream through their own channels, never as a
// preset of this editor; "TORVU AudioLive" is the live audio service.
const QStringList &own_services()
{
	// The custom RTMP name is in this list too, so one contains() test in the address handler
	// parts the presets from everything that counts as an address of the user's own.
	static const QStringList names = {QStringLiteral("GAVO"), QStringLiteral("ZIBBO"),
					  QStringLiteral("Torvu Shopping LIVE"), k_custom_rtmp,
					  QStringLiteral("TORVU AudioLive")};
	return names;
}

// Finds the pattern anywhere in the text, so each caller anchors its pattern with ^ itself.
bool matches(const QString &pattern, const QString &text)
{
	return QRegularExpression(pattern, QRegularExpression::CaseInsensitiveOption).match(text).hasMatch();
}

bool is_srt_url(const QString &url)
{
	return matches(QStringLiteral("^srt?://\\w+"), url);
}

bool is_rist_url(const QString &url)
{
	return matches(QStringLiteral("^rist?://\\w+"), url);
}

bool is_rtmp_url(const QString &url)
{
	return matches(QStringLiteral("^rtmp[s]?://\\w+"), url);
}

// Serves both as the label of the automatic Twitch entry and as the text getChannelData compares
// with to set the automatic flag, so both must come from here.
QString auto_server_text()
{
	return QString::fromUtf8(vto_translate("setting.output.server.auto"));
}

// A line under the field for what is wrong with its text; hidden while
// nothing is.
QLabel *add_problem_line(QGridLayout *grid, QWidget *field, const char *name)
{
	int row = 0, column = 0, rows = 1, columns = 1;
	const int at = grid->indexOf(field);
	// A field that is not a direct item of the grid gets no line; show_problem accepts the null
	// pointer.
	if (at < 0)
		return nullptr;
	// The position has to be read before removeWidget, which makes the index stale. The new cell
	// then takes the same place and span, with the field on top and the line below it.
	grid->getItemPosition(at, &row, &column, &rows, &columns);
	grid->removeWidget(field);
	auto *cell = new QWidget(field->parentWidget());
	auto *column_layout = new QVBoxLayout(cell);
	column_layout->setContentsMargins(0, 0, 0, 0);
	column_layout->setSpacing(4);
	column_layout->addWidget(field);
	auto *line = new QLabel(cell);
	line->setObjectName(QString::fromLatin1(name));
	line->setWordWrap(true);
	line->hide();
	column_layout->addWidget(line);
	grid->addWidget(cell, row, column, rows, columns);
	return line;
}

void show_problem(QLabel *line, const QString &problem)
{
	if (!line)
		return;
	line->setText(problem);
	line->setVisible(!problem.isEmpty());
}

// Sets a field without running its handlers; the text counts as not typed.
void set_quietly(QLineEdit *edit, const QString &text)
{
	const QSignalBlocker blocker(edit);
	edit->setText(text);
	edit->setModified(false);
}

} // namespace

// The record is kept whole in m_oldData, as the base for getChannelData and the reference for
// isDataChanged.
VTORtmpChannelView::VTORtmpChannelView(const QVariantMap &record, QWidget *parent)
	: VTODialogView(parent), ui(std::make_unique<Ui::RtmpChannelView>()), m_oldData(record)
{
	vto_add_css(this, {QStringLiteral("VTORTMPChannelView"), QStringLiteral("VTOLiveInfoBase")});
	initUi();

	// Both lists must be there before loadFromData, which already fills the server box for a
	// Twitch or YouTube channel.
	m_twitchServers = getTwitchServerList();
	m_youtubeServers = getRtmpServiceServers(QStringLiteral("YouTube - RTMPS"));

	loadFromData(record);

	// Queued, so the styles are refreshed once control is back in the event loop; with this view
	// as the context, the call is dropped if the view is gone by then.
	QMetaObject::invokeMethod(
		this,
		[this] {
			vto_flush_style(ui->UserIDEdit);
			vto_flush_style(ui->UserPasswordEdit);
		},
		Qt::QueuedConnection);

	// Comes after loadFromData because the server entry is found by the address in the field. For
	// a new channel the placeholder is current, so the list stays as it is and the server row is
	// hidden.
	updateServerList(currentPlatform());
	selectCurrentServer(currentPlatform());
	updateSaveBtnAvailable();
}

VTORtmpChannelView::~VTORtmpChannelView() = default;

void VTORtmpChannelView::initUi()
{
	ui->setupUi(content());
	// setupUi binds the content's slots; the handlers are the dialog's.
	QMetaObject::connectSlotsByName(this);
	ui->MenuFrame->hide();
	setHasCloseButton(false);
	setFixedSize(k_width, k_height);

	QFrame *guide = VTOLiveInfoBase::createResolutionButtonsFrame(this, false);
	ui->categoryLayout->addWidget(guide, 0, Qt::AlignRight);

	ui->RTMPUrlEdit->setMaxLength(k_field_takes);
	ui->NameEdit->setMaxLength(k_field_takes);
	// Moves the address field into a cell of its own within the grid; code that looks for it as a
	// direct grid item will no longer find it.
	m_addressProblem = add_problem_line(ui->gridLayout, ui->RTMPUrlEdit, "AddressProblemLabel");
	m_nameProblem = add_problem_line(ui->gridLayout, ui->NameEdit, "NameProblemLabel");

	ui->UserIDEdit->setPlaceholderText(tr("Channels.Optional"));
	ui->UserPasswordEdit->setPlaceholderText(tr("Channels.Optional"));

	// fillPlatforms goes through the names that loadPresets fetches, so this order matters.
	loadPresets();
	fillPlatforms();

	ui->UserPasswordEdit->installEventFilter(this);
	ui->StreamKeyEdit->installEventFilter(this);
	// textEdited fires on the user's typing only, so setText and clear in this class do not pass
	// through here and their callers refresh the Save button themselves.
	for (QLineEdit *edit : {ui->NameEdit, ui->StreamKeyEdit, ui->RTMPUrlEdit, ui->UserIDEdit, ui->UserPasswordEdit})
		connect(edit, &QLineEdit::textEdited, this, &VTORtmpChannelView::updateSaveBtnAvailable);
}

void VTORtmpChannelView::loadPresets()
{
	VTOChannelDataAPI *store = VTOChannelDataAPI::instance();
	m_presetUrls = store->getPresetRtmpUrls();
	m_presetNames = store->getPresetRtmpNames();
}

// Lays out the entries by position: the placeholder at 0, then the presets, then RTMP, SRT and
// RIST as the last three. rtmpEntryIndex and the handlers count on this order, so a new entry must
// not go behind or between the custom ones.
void VTORtmpChannelView::fillPlatforms()
{
	// Filling is no choice of the user's: the handler runs only on one.
	const QSignalBlocker blocker(ui->PlatformCombbox);
	QComboBox *combo = ui->PlatformCombbox;
	combo->clear();
	const QString select = tr("Channels.select");
	combo->addItem(QIcon(), select, select);
	// The item data keeps the preset's own name even where the shown text differs, as with "SOOP";
	// lookups and saved records use the data.
	for (const QString &name : m_presetNames)
		combo->addItem(QIcon(), name == QLatin1String("afreecaTV") ? QStringLiteral("SOOP") : name, name);
	// The data of these entries is translated text, so they are told by index and never by name.
	for (const char *key : {"Channels.UserInputRTMP", "Channels.UserInputSRT", "Channels.UserInputRIST"}) {
		const QString text = tr(key);
		combo->addItem(QIcon(), text, text);
	}
	combo->setMaxVisibleItems(k_visible_platforms);
	// The placeholder can be current but is not offered in the opened list.
	if (auto *list = qobject_cast<QListView *>(combo->view()))
		list->setRowHidden(0, true);
	combo->setCurrentIndex(0);
}

QString VTORtmpChannelView::currentPlatform() const
{
	return ui->PlatformCombbox->currentData().toString();
}

bool VTORtmpChannelView::isFirstItemCurrent() const
{
	return ui->PlatformCombbox->currentIndex() == 0;
}

// Counts back from the end, past the three custom entries. With 4 presets there are 8 entries, so
// RTMP is at 5, SRT at 6 and RIST at 7.
int VTORtmpChannelView::rtmpEntryIndex() const
{
	return ui->PlatformCombbox->count() - 3;
}

bool VTORtmpChannelView::isCustomEntryCurrent() const
{
	return ui->PlatformCombbox->currentIndex() >= rtmpEntryIndex();
}

// Changes the entry without running the platform handler, which would clear or replace the
// address; callers update m_kind and the edit area themselves.
void VTORtmpChannelView::selectEntry(int index)
{
	const QSignalBlocker blocker(ui->PlatformCombbox);
	ui->PlatformCombbox->setCurrentIndex(index);
}

// Offers a default name without overwriting a typed one. A suggested "Twitch" gives way to the
// next suggestion, a typed "My show" stays, and a field the user emptied is filled again.
void VTORtmpChannelView::setNameIfUntouched(const QString &name)
{
	if (!ui->NameEdit->text().isEmpty() && ui->NameEdit->isModified())
		return;
	set_quietly(ui->NameEdit, name);
}

// Signals stay on here, so a changed entry runs the platform handler as if the user had picked it.
// An unknown platform changes nothing.
void VTORtmpChannelView::setPlatform(const QString &platform)
{
	const int index =
		ui->PlatformCombbox->findData(platform, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
	if (index >= 0)
		ui->PlatformCombbox->setCurrentIndex(index);
}

void VTORtmpChannelView::loadFromData(const QVariantMap &record)
{
	const QString uuid = record.value(g_channelUUID).toString();
	ui->CategoryLabel->setText(tr("Channels.RTMadd.Catogry"))->setUUID(uuid);
	m_isEdit = record.value(g_isUpdated, false).toBool();
	setWindowTitle(m_isEdit ? tr("Channels.RTMPEdit") : tr("Channels.RTMPadd.titlebar"));
	// A new channel needs only the texts set above; all that follows restores a saved one.
	if (!m_isEdit)
		return;

	const QString name = record.value(QStringLiteral("channel_name")).toString();
	QComboBox *combo = ui->PlatformCombbox;
	if (!name.isEmpty()) {
		for (int i = 0; i < combo->count(); ++i) {
			// Takes the first entry whose data contains the saved name in any letter case. The
			// switch below then overrides this choice for SRT, RIST and custom RTMP.
			if (combo->itemData(i).toString().contains(name, Qt::CaseInsensitive)) {
				selectEntry(i);
				break;
			}
		}
	}
	// The platform of an existing channel cannot be changed, only its name, key and login.
	combo->setEnabled(false);
	const int rtmp = rtmpEntryIndex();
	switch (VTOChannelDataAPI::readValue<int>(record, g_data_type, RTMPType)) {
	case SRTType:
		selectEntry(rtmp + 1);
		m_kind = CustomSrt;
		break;
	case RISTType:
		selectEntry(rtmp + 2);
		m_kind = CustomRist;
		break;
	default:
		if (name == k_custom_rtmp)
			selectEntry(rtmp);
		// A preset keeps the RTMP kind, so its user area stays open.
		m_kind = CustomRtmp;
		break;
	}

	updateEditArea(isSrtOrRist());
	// Must run before the address is set, since the automatic Twitch case reads its address from
	// the server box.
	updateServerList(currentPlatform());

	ui->TitleLabel->setText(tr("Channels.RTMPEdit"));
	ui->NameEdit->setText(record.value(g_nickName).toString());
	// setText clears the modified flag, so it is set again afterwards; otherwise
	// setNameIfUntouched could replace the saved name with a suggestion.
	ui->NameEdit->setModified(true);

	{
		// Without the blocker the address handler would run and choose the platform and kind anew
		// from the saved address.
		const QSignalBlocker blocker(ui->RTMPUrlEdit);
		ui->RTMPUrlEdit->setEnabled(false);
		ui->RTMPUrlEdit->setText(record.value(g_channelRtmpUrl).toString());
		// The rebuilt server box stands on its first entry, so an automatic channel shows that
		// entry's current address rather than the saved one.
		if (currentPlatform() == k_twitch && record.value(g_isTwitchRtmpServerAuto, false).toBool())
			ui->RTMPUrlEdit->setText(ui->ServerComboBox->currentData().toString());
		ui->RTMPUrlEdit->setModified(false);
	}

	ui->StreamKeyEdit->setText(record.value(g_streamKey).toString());
	ui->UserIDEdit->setText(record.value(g_rtmpUserID).toString());
	ui->UserPasswordEdit->setText(record.value(g_password).toString());

	// The call is bound to the application, not to this view, so the dialog may be closed before
	// it runs; the guarded pointer then reads null and the check is skipped.
	QPointer<QWidget> self(this);
	vto_async_call(QCoreApplication::instance(), [self, uuid] {
		if (self)
			ResolutionGuidePage::checkResolutionForChannel(self, uuid);
	});
}

// Rebuilds the box for Twitch and YouTube and leaves it untouched for other platforms. The first
// entry becomes current again, so a caller that wants another one runs selectCurrentServer
// afterwards.
void VTORtmpChannelView::updateServerList(const QString &platform)
{
	if (platform != k_twitch && platform != k_youtube)
		return;
	QComboBox *servers = ui->ServerComboBox;
	const QSignalBlocker blocker(servers);
	servers->clear();
	// Without a fetched Twitch list the box still gets one automatic entry, which carries the
	// preset address.
	if (platform == k_twitch && m_twitchServers.empty())
		servers->addItem(auto_server_text(), m_presetUrls.value(k_twitch));
	for (const auto &[name, url] : platform == k_twitch ? m_twitchServers : m_youtubeServers)
		servers->addItem(name, url);
}

// Points the server box at the address in the field, and shows the box only for platforms that
// have servers.
void VTORtmpChannelView::selectCurrentServer(const QString &platform)
{
	const bool hasServers = platform == k_twitch || platform == k_youtube;
	if (hasServers) {
		int index = ui->ServerComboBox->findData(ui->RTMPUrlEdit->text(), Qt::UserRole,
							 Qt::MatchExactly | Qt::MatchCaseSensitive);
		if (platform == k_twitch) {
			// The first Twitch entry stands for automatic choice. If the address is found at 0 but
			// the record is not automatic, entry 1 is taken when there is one; an address not
			// found falls back to 0. For YouTube an unknown address gives -1, which leaves nothing
			// selected.
			const bool automatic = m_oldData.value(g_isTwitchRtmpServerAuto, false).toBool();
			if (index == 0 && !automatic && ui->ServerComboBox->count() > 1)
				index = 1;
			else if (index == -1)
				index = 0;
		}
		const QSignalBlocker blocker(ui->ServerComboBox);
		ui->ServerComboBox->setCurrentIndex(index);
	}
	ui->ServerFrame->setVisible(hasServers);
	ui->ServerComboBox->setVisible(hasServers);
}

// Runs when the user picks a platform or setPlatform changes it, since selectEntry and
// fillPlatforms block the signal.
void VTORtmpChannelView::on_PlatformCombbox_currentTextChanged(const QString &showText)
{
	const QString platform = currentPlatform();
	// The list has to be rebuilt first, because the YouTube and Twitch case at the end takes the
	// address from its current entry.
	updateServerList(platform);
	uiStep((QStringLiteral("PlatformCombbox clicked to:") + platform).toUtf8().constData());
	ResolutionGuidePage::checkResolutionAndShowTip(this, platform, RTMPType, false);

	// These entries have no address of their own, so the field is opened and emptied for the user,
	// along with the stream key.
	if (isCustomEntryCurrent() || isFirstItemCurrent()) {
		ui->RTMPUrlEdit->setEnabled(true);
		set_quietly(ui->RTMPUrlEdit, QString());
		ui->StreamKeyEdit->clear();
		// The distance from the RTMP entry: 0 for RTMP, 1 for SRT, 2 for RIST. It is negative at
		// the placeholder, so it may be used only in the branch for custom entries.
		const int offset = ui->PlatformCombbox->currentIndex() - rtmpEntryIndex();
		if (isFirstItemCurrent()) {
			m_kind = PresetService;
			set_quietly(ui->NameEdit, QString());
		} else {
			static const QString names[] = {k_custom_rtmp, k_custom_srt, k_custom_rist};
			// The cast needs the custom values of EditKind to run 0, 1, 2 in the order of the
			// entries and of the names array.
			m_kind = static_cast<EditKind>(offset);
			setNameIfUntouched(names[offset]);
		}
		updateEditArea(isSrtOrRist());
		ui->ServerFrame->hide();
		ui->ServerComboBox->hide();
		updateSaveBtnAvailable();
		return;
	}

	m_kind = PresetService;
	updateEditArea(false);
	ui->RTMPUrlEdit->setEnabled(false);
	setNameIfUntouched(showText);
	// A platform without a preset address keeps whatever text the field already has.
	if (m_presetUrls.contains(platform))
		set_quietly(ui->RTMPUrlEdit, m_presetUrls.value(platform));
	const bool hasServers = platform == k_twitch || platform == k_youtube;
	ui->ServerFrame->setVisible(hasServers);
	ui->ServerComboBox->setVisible(hasServers);
	// Replaces the preset address set just above with that of the current server entry.
	if (platform == k_youtube || (platform == k_twitch && twitchServersFromIngests))
		set_quietly(ui->RTMPUrlEdit, ui->ServerComboBox->currentData().toString());
	updateSaveBtnAvailable();
}

void VTORtmpChannelView::on_RTMPUrlEdit_textChanged(const QString &text)
{
	// Once the kind is SRT or RIST the address no longer changes it; a scheme that does not fit is
	// reported as a problem instead.
	if (isSrtOrRist()) {
		updateSaveBtnAvailable();
		return;
	}
	if (isFirstItemCurrent())
		selectEntry(rtmpEntryIndex());

	const QString url = text.trimmed();
	QString name = getPlatformNameOfRtmpUrl(url);
	const int presetIndex = ui->PlatformCombbox->findData(name, Qt::UserRole, Qt::MatchExactly);
	// A service the recogniser names but the policy does not offer here is
	// an address of the user's own.
	if (!own_services().contains(name) && presetIndex < 0)
		name = k_custom_rtmp;

	// A name that reaches this branch has a preset entry, because the check above turned the
	// others into custom RTMP; presetIndex is therefore 0 or more.
	if (!own_services().contains(name)) {
		selectEntry(presetIndex);
		if (name == QLatin1String("afreecaTV"))
			name = tr("Channels.afreeca_tv");
		updateServerList(currentPlatform());
		m_kind = PresetService;
		updateEditArea(false);
		// Follows updateServerList, which put the box back on its first entry, and looks up the
		// typed address among the new entries.
		selectCurrentServer(currentPlatform());
	} else if (name == k_custom_rtmp) {
		int entry = rtmpEntryIndex();
		if (is_srt_url(url)) {
			entry += 1;
			m_kind = CustomSrt;
			name = k_custom_srt;
		} else if (is_rist_url(url)) {
			entry += 2;
			m_kind = CustomRist;
			name = k_custom_rist;
		} else {
			m_kind = CustomRtmp;
		}
		updateEditArea(isSrtOrRist());
		selectEntry(entry);
	} else {
		// An address of one of the maker's own services is kept as a custom RTMP channel, under
		// the custom name.
		name = k_custom_rtmp;
		m_kind = CustomRtmp;
		updateEditArea(false);
	}

	setNameIfUntouched(name);
	updateSaveBtnAvailable();
}

void VTORtmpChannelView::on_ServerComboBox_currentTextChanged(const QString &)
{
	// The text is not used; the entry's data holds the address.
	const QString platform = currentPlatform();
	if (platform != k_twitch && platform != k_youtube) {
		log_info(false, "VTORtmpChannelView", __FILE__, __LINE__, "current platform is %s",
			 platform.toUtf8().constData());
		return;
	}
	ui->RTMPUrlEdit->setEnabled(false);
	QString server = ui->ServerComboBox->currentData().toString();
	// An entry without an address leaves the field as it was.
	if (!server.isEmpty()) {
		// The word "auto" is not an address, so the preset one is put in its place unless the
		// servers came from the ingest list.
		if (platform == k_twitch && server == QLatin1String("auto") && !twitchServersFromIngests)
			server = m_presetUrls.value(k_twitch);
		log_info(false, "VTORtmpChannelView", __FILE__, __LINE__, "current server is %s",
			 server.toUtf8().constData());
		// Set quietly, as the address handler would rebuild the very list the user is choosing
		// from.
		set_quietly(ui->RTMPUrlEdit, server);
	}
	updateSaveBtnAvailable();
}

// Reads m_kind as well as the argument, so callers set m_kind first.
void VTORtmpChannelView::updateEditArea(bool isSrtOrRist)
{
	// SRT and RIST can be saved without a stream key, as isInfoValid shows, so the required mark
	// and the key help link are hidden.
	if (this->isSrtOrRist() && isSrtOrRist) {
		ui->EditAreaFrame->show();
		ui->MustBeLabelStreamKey->hide();
		ui->OpenLink->hide();
		return;
	}
	// Hidden only for a preset service; custom kinds show the area.
	ui->EditAreaFrame->setVisible(!(m_kind == PresetService && !isSrtOrRist));
	ui->MustBeLabelStreamKey->show();
	ui->OpenLink->show();
}

void VTORtmpChannelView::updateSaveBtnAvailable()
{
	// Has to come first: for kinds other than SRT and RIST it strips line breaks from the name,
	// and nameProblem should measure the text that remains.
	const bool valid = isInfoValid();
	show_problem(m_addressProblem, addressProblem());
	show_problem(m_nameProblem, nameProblem());
	ui->SaveBtn->setEnabled(valid);
}

bool VTORtmpChannelView::isInfoValid()
{
	const QString url = ui->RTMPUrlEdit->text().trimmed();
	// SRT and RIST need a name and an address with the matching scheme; the other kinds need a
	// stream key too.
	if (isSrtOrRist()) {
		const bool schemeFits = m_kind == CustomSrt ? is_srt_url(url) : is_rist_url(url);
		return !ui->NameEdit->text().isEmpty() && !ui->RTMPUrlEdit->text().isEmpty() && schemeFits &&
		       addressProblem().isEmpty() && nameProblem().isEmpty();
	}
	removeNameLineBreaks();
	return !ui->NameEdit->text().isEmpty() && !ui->RTMPUrlEdit->text().isEmpty() &&
	       !ui->StreamKeyEdit->text().isEmpty() && is_rtmp_url(url) && addressProblem().isEmpty() &&
	       nameProblem().isEmpty();
}

// Gives the first problem found, or an empty text. An empty address counts as no problem, so a
// fresh dialog shows no message, while isInfoValid still keeps Save disabled.
QString VTORtmpChannelView::addressProblem() const
{
	const QString url = ui->RTMPUrlEdit->text().trimmed();
	if (url.isEmpty())
		return {};
	// 1000 characters pass and 1001 are reported, counted after the blanks at both ends are
	// trimmed.
	if (url.size() > k_max_address)
		return tr("Channels.RTMP.Address.TooLong").arg(url.size()).arg(k_max_address);
	static const QRegularExpression blank(QStringLiteral("\\s"));
	if (url.contains(blank))
		return tr("Channels.RTMP.Address.Blank");
	// The scheme each kind's pattern takes, and the server it then needs.
	const char *scheme = m_kind == CustomSrt ? "^srt?://" : m_kind == CustomRist ? "^rist?://" : "^rtmps?://";
	const QRegularExpressionMatch typed =
		QRegularExpression(QString::fromLatin1(scheme), QRegularExpression::CaseInsensitiveOption).match(url);
	if (!typed.hasMatch())
		return tr(m_kind == CustomSrt    ? "Channels.RTMP.Address.SchemeSrt"
			  : m_kind == CustomRist ? "Channels.RTMP.Address.SchemeRist"
						 : "Channels.RTMP.Address.SchemeRtmp");
	if (!matches(QString::fromLatin1(scheme) + QStringLiteral("\\w+"), url))
		return tr("Channels.RTMP.Address.NoServer").arg(typed.captured(0));
	return {};
}

// Counts UTF-16 units, so 20 letters pass and 21 do not, and a character outside the basic plane,
// such as most emoji, counts as two.
QString VTORtmpChannelView::nameProblem() const
{
	const int length = int(ui->NameEdit->text().size());
	return length > k_max_name ? tr("Channels.RTMP.Name.TooLong").arg(length).arg(k_max_name) : QString();
}

void VTORtmpChannelView::removeNameLineBreaks()
{
	static const QRegularExpression breaks(QStringLiteral("[\r\n]"));
	QLineEdit *edit = ui->NameEdit;
	const QString text = edit->text();
	if (!text.contains(breaks))
		return;
	// The cursor stays where it was in the text the user sees.
	const int cursor = edit->cursorPosition();
	// Counts the breaks left of the cursor while the old text is at hand. With "ab", a break and
	// "cd" and the cursor at 4, one break lies before it, so the cursor ends at 3 in "abcd".
	const int before = text.left(cursor).count(breaks);
	const bool modified = edit->isModified();
	// setText would report a change, clear the modified flag and move the cursor to the end; the
	// signal is blocked and the other two are put back.
	const QSignalBlocker blocker(edit);
	edit->setText(QString(text).remove(breaks));
	edit->setModified(modified);
	edit->setCursorPosition(cursor - before);
}

QVariantMap VTORtmpChannelView::getChannelData() const
{
	// Starts from the original record, so keys this dialog does not edit are passed on unchanged.
	QVariantMap data = m_oldData;
	const QString url = ui->RTMPUrlEdit->text().trimmed();
	if (isSrtOrRist()) {
		data.insert(g_channelRtmpUrl, url);
		data.insert(g_streamKey, ui->StreamKeyEdit->text());
		const bool srt = m_kind == CustomSrt;
		data.insert(g_data_type, static_cast<int>(srt ? SRTType : RISTType));
		data.insert(QStringLiteral("channel_name"), srt ? k_custom_srt : k_custom_rist);
		data.insert(g_nickName, ui->NameEdit->text());
		data.insert(g_rtmpUserID, ui->UserIDEdit->text());
		data.insert(g_password, ui->UserPasswordEdit->text());
		return data;
	}
	data.insert(g_nickName, ui->NameEdit->text());
	data.insert(g_channelRtmpUrl, url);
	data.insert(g_streamKey, ui->StreamKeyEdit->text());
	// The placeholder also counts as custom RTMP, so its translated text never ends up as a
	// channel name in the record.
	const bool custom = isFirstItemCurrent() || ui->PlatformCombbox->currentIndex() == rtmpEntryIndex();
	data.insert(QStringLiteral("channel_name"), custom ? k_custom_rtmp : currentPlatform());
	data.insert(g_rtmpUserID, ui->UserIDEdit->text());
	data.insert(g_password, ui->UserPasswordEdit->text());
	if (currentPlatform() == k_twitch)
		data.insert(g_isTwitchRtmpServerAuto, ui->ServerComboBox->currentText() == auto_server_text());
	return data;
}

// Going through the new data is enough, since getChannelData only adds or replaces keys and never
// drops one.
bool VTORtmpChannelView::isDataChanged() const
{
	const QVariantMap data = getChannelData();
	for (auto it = data.cbegin(); it != data.cend(); ++it) {
		const auto old = m_oldData.constFind(it.key());
		// A text key the record never had is unchanged while it stays empty.
		if (old == m_oldData.cend()) {
			// If the record had no user ID, for example, leaving that field empty is no change,
			// while typing one is.
			if (it.value().typeId() == QMetaType::QString && it.value().toString().isEmpty())
				continue;
			return true;
		}
		if (old.value() != it.value())
			return true;
	}
	return false;
}

bool VTORtmpChannelView::checkNameUnique()
{
	const QString name = ui->NameEdit->text();
	const QString ownUuid = m_oldData.value(g_channelUUID).toString();
	const QMap<QString, QVariantMap> all = VTOChannelDataAPI::instance()->getAllChannelInfoRef();
	for (auto it = all.cbegin(); it != all.cend(); ++it) {
		// Names are compared exactly, so "Live" and "live" may both exist.
		if (it.value().value(g_nickName).toString() != name)
			continue;
		// While editing, the channel would otherwise clash with its own stored name.
		if (m_isEdit && it.value().value(g_channelUUID).toString() == ownUuid)
			continue;
		VTOAlertView::warning(this, tr("Alert.Title"), tr("setting.channel.rtmp.existname"),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
		return false;
	}
	return true;
}

void VTORtmpChannelView::on_SaveBtn_clicked()
{
	uiStep("save clicked");
	const QSignalBlocker blocker(ui->NameEdit);
	if (!checkNameUnique())
		return;
	// Accepts only when something differs, so saving an untouched record ends like a cancel and
	// the caller has nothing to store.
	if (isDataChanged())
		accept();
	else
		reject();
}

void VTORtmpChannelView::on_CancelBtn_clicked()
{
	uiStep("cancle clicked");
	reject();
}

void VTORtmpChannelView::on_StreamKeyVisible_toggled(bool checked)
{
	uiStep("StreamKeyVisible clicked");
	ui->StreamKeyEdit->setEchoMode(checked ? QLineEdit::Password : QLineEdit::Normal);
}

void VTORtmpChannelView::on_PasswordVisible_toggled(bool checked)
{
	uiStep("PasswordVisible clicked");
	ui->UserPasswordEdit->setEchoMode(checked ? QLineEdit::Password : QLineEdit::Normal);
}

bool VTORtmpChannelView::eventFilter(QObject *watched, QEvent *event)
{
	if ((watched == ui->StreamKeyEdit || watched == ui->UserPasswordEdit) &&
	    (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
		// The frame around the field carries the focus look: the property is set on the parent and
		// its style refreshed, because a changed property does not restyle a widget by itself. The
		// event still goes on to the base class.
		QWidget *frame = static_cast<QWidget *>(watched)->parentWidget();
		frame->setProperty("isFocus", event->type() == QEvent::FocusIn);
		refreshStyle(frame);
	}
	return VTODialogView::eventFilter(watched, event);
}

void VTORtmpChannelView::on_OpenLink_clicked()
{
	uiStep("open link clicked");
	const QString country = vto_get_current_country_short_str().toUpper();
	const QString url = vto::settings::streamKeyHelpUrl(country);
	// An empty address, meaning no help page for the country, and a page that fails to open are
	// both only logged; the user sees no message.
	if (url.isEmpty() || !vto::openWebPage(QUrl(url))) {
		const QByteArray text = (QStringLiteral(" error open url ") + url).toUtf8();
		log_error(false, k_module, __FILE__, __LINE__, "Channels :%s ", text.constData());
	}
}

void VTORtmpChannelView::showResolutionGuide()
{
	ResolutionGuidePage::showResolutionGuideCloseAfterChange(this);
}

void VTORtmpChannelView::uiStep(const char *action) const
{
	// className comes from the meta object, so a subclass with Q_OBJECT is logged under its own
	// name.
	const QByteArray controls = QByteArrayLiteral(" UI :") + metaObject()->className() + QByteArrayLiteral(" , ");
	vto_ui_step(false, k_module, controls.constData(), action, __FILE__, __LINE__);
}
