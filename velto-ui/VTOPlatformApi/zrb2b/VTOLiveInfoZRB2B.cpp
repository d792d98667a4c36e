/*
 * Builds and runs the modal dialog in which the user picks a reserved broadcast or a new one and
 * edits its title, description and privacy. The platform object holds the data: refreshUI copies
 * its current selection into the widgets, and saving hands a copy with the edited values back.
 * Showing the dialog, opening the schedule menu and saving can each start a platform request,
 * whose callback checks a QPointer to the dialog before touching it. The live status decides which
 * fields can change, the order of the buttons and whether a failed load closes the dialog.
 */
#include "VTOLiveInfoZRB2B.h"

#include "VTOPlatformZRB2B.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOComboBox.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOTextEdit.h>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "Platform/zrb2b";
// Both limits count QString's UTF-16 units, so an emoji outside the basic plane uses two of them.
constexpr int k_title_limit = 100;
constexpr int k_description_limit = 5000;

// The callbacks ask again through this instead of capturing a value, because the status can change
// while a request is under way.
int zrb2b_live_status()
{
	return VTOPlatformApi::instance()->getLiveStatus();
}

// The detail lands in timeText but is not always a time: the New row passes a label there and the
// loading row nothing. Rows with no broadcast behind them carry an empty id.
VTOScheComboxItemData zrb2b_item(const QString &id, const QString &title, const QString &detail,
				 VTOScheComboxItemType type)
{
	VTOScheComboxItemData item;
	item.id = id;
	item.title = title;
	item.timeText = detail;
	item.type = type;
	return item;
}

} // namespace

int VTOLiveInfoZRB2B::exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent)
{
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getPlatformById(channelUUID, channelMap);
	// The cast gives null for a missing platform as well as for one of another type, so both cases
	// return 0, the same value as QDialog::Rejected.
	if (!qobject_cast<VTOPlatformZRB2B *>(platform))
		return 0;
	// The dialog lives on the stack and is gone when this function returns; callbacks still under
	// way then find their QPointer null.
	VTOLiveInfoZRB2B dialog(platform, parent);
	return dialog.exec();
}

// The order matters: buildForm creates the widgets that the later lines use, initLiveInfo runs
// before refreshUI reads the selection, and the edit signals are connected only after that first
// fill. The fill therefore does not reach titleEdited, which is why the last line has to set the
// OK state itself.
VTOLiveInfoZRB2B::VTOLiveInfoZRB2B(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformZRB2B *>(platform))
{
	vto_add_css(this, {QStringLiteral("VTOLiveInfoZRB2B")});
	log_info(false, k_module, __FILE__, __LINE__, "ZRB2B liveinfo Will show");
	buildForm();
	setWindowFlag(Qt::WindowCloseButtonHint, false);
	setWindowTitle(tr("LiveInfo.liveinformation"));
	content()->setFocusPolicy(Qt::StrongFocus);

	if (m_platform) {
		m_platform->initLiveInfo();
		m_dualWidget->setText(translatePlatformName(m_platform->getChannelName()))
			->setUUID(m_platform->getChannelUUID());
	}
	// buildForm ended this row with an expanding spacer, so the frame added here sits at the right
	// edge.
	m_titleWidget->layout()->addWidget(createResolutionButtonsFrame(true));
	m_lineEditTitle->clear();
	m_textEditDescribe->clear();
	m_textEditDescribe->setPlaceholderText(tr("Live.info.Description"));
	// Each item shows the label and carries the scope value as its data, which chosenScope reads
	// back.
	m_comboBoxPrivacy->clear();
	for (const auto &[value, label] : VTOPlatformZRB2B::getScopeList())
		m_comboBoxPrivacy->addItem(label, value);
	refreshUI();

	connect(m_scheduleButton, &QPushButton::pressed, this, &VTOLiveInfoZRB2B::scheduleButtonClicked);
	connect(m_scheduleButton, &VTOScheduleCombox::menuItemClicked, this, &VTOLiveInfoZRB2B::scheduleItemClick);
	// Queued, so each handler runs after the widget has finished the edit that raised the signal.
	// The handlers take no text from the signal but read the widget's current text, and may
	// replace it.
	connect(m_lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoZRB2B::titleEdited, Qt::QueuedConnection);
	connect(m_textEditDescribe, &QTextEdit::textChanged, this, &VTOLiveInfoZRB2B::descriptionEdited,
		Qt::QueuedConnection);
	// With a direct connection the dialog is already rejected when the platform's emit returns.
	if (m_platform)
		connect(
			m_platform, &VTOPlatformZRB2B::closeDialogByExpired, this,
			[this] {
				hideLoading();
				reject();
			},
			Qt::DirectConnection);
	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoZRB2B::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoZRB2B::cancelButtonClicked);
	// The destructor takes this pointer back, so the platform is not left pointing at a destroyed
	// dialog.
	if (m_platform)
		m_platform->receiverWidget = this;
	updateStepTitle(m_okButton);

	const int status = zrb2b_live_status();
	// While going live Cancel comes first, as a step back.
	if (status != VTOPlatformApi::PrepareLive) {
		// Removing Cancel and adding it again moves it to the end of the row: buildForm's order of
		// Cancel, OK becomes OK, Cancel.
		m_buttonLayout->removeWidget(m_cancelButton);
		m_buttonLayout->addWidget(m_cancelButton);
	}
	// Once live, the privacy and the choice of broadcast are locked, while title and description
	// stay editable.
	const bool editable = status != VTOPlatformApi::Living;
	m_comboBoxPrivacy->setEnabled(editable);
	m_scheduleButton->setButtonEnable(editable);
	doUpdateOkState();
}

VTOLiveInfoZRB2B::~VTOLiveInfoZRB2B()
{
	// Only the dialog's own registration is cleared; if another dialog has registered since, its
	// pointer stays.
	if (m_platform && m_platform->receiverWidget == this)
		m_platform->receiverWidget = nullptr;
}

// Stacks the title row, the form and the button row. Every widget gets a parent, so Qt deletes
// them with the dialog and the member pointers own nothing. Style sheets can select on the object
// names, so renaming one may cost a widget its styling.
void VTOLiveInfoZRB2B::buildForm()
{
	auto *form = new QWidget(content());
	form->setObjectName(QStringLiteral("VTOLiveInfoZRB2B"));
	form->resize(450, 421);
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->addWidget(form);

	auto *verticalLayout = new QVBoxLayout(form);
	verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
	verticalLayout->setSpacing(0);
	verticalLayout->setContentsMargins(0, 13, 0, 0);

	m_titleWidget = new QWidget(form);
	m_titleWidget->setObjectName(QStringLiteral("titleWidget"));
	auto *titleLayout = new QHBoxLayout(m_titleWidget);
	titleLayout->setObjectName(QStringLiteral("horizontalLayout"));
	titleLayout->setSpacing(0);
	titleLayout->setContentsMargins(19, 0, 25, 0);
	m_dualWidget = new VTOLiveInfoDualWidget(m_titleWidget);
	m_dualWidget->setObjectName(QStringLiteral("dualWidget"));
	titleLayout->addWidget(m_dualWidget);
	titleLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addWidget(m_titleWidget);

	auto *midwidget = new QWidget(form);
	midwidget->setObjectName(QStringLiteral("midwidget"));
	auto *formLayout = new QFormLayout(midwidget);
	formLayout->setObjectName(QStringLiteral("formLayout"));
	formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	formLayout->setHorizontalSpacing(10);
	formLayout->setVerticalSpacing(10);
	// Only the bottom margin keeps the style's default; the other three are fixed.
	const QMargins margins = formLayout->contentsMargins();
	formLayout->setContentsMargins(23, 0, 25, margins.bottom());

	auto *scheduleLabel = new QLabel(tr("LiveInfo.Youtube.scheduled.title"), midwidget);
	scheduleLabel->setObjectName(QStringLiteral("label_2"));
	m_scheduleButton = new VTOScheduleCombox(midwidget);
	m_scheduleButton->setObjectName(QStringLiteral("sPushButton"));
	m_scheduleButton->setFocusPolicy(Qt::NoFocus);
	formLayout->addRow(scheduleLabel, m_scheduleButton);

	auto *titleLabel = new QLabel(midwidget);
	titleLabel->setObjectName(QStringLiteral("titleLabel_2"));
	// The red asterisk marks the title as required, which doUpdateOkState enforces by disabling
	// OK.
	titleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					   "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
				    .arg(tr("LiveInfo.base.Title")));
	m_lineEditTitle = new VTOLineEdit(midwidget);
	m_lineEditTitle->setObjectName(QStringLiteral("lineEditTitle"));
	m_lineEditTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	m_lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	formLayout->addRow(titleLabel, m_lineEditTitle);

	auto *privacyLabel = new QLabel(tr("LiveInfo.Youtube.privacy"), midwidget);
	privacyLabel->setObjectName(QStringLiteral("label"));
	m_comboBoxPrivacy = new VTOComboBox(midwidget);
	m_comboBoxPrivacy->setObjectName(QStringLiteral("comboBoxPrivacy"));
	formLayout->addRow(privacyLabel, m_comboBoxPrivacy);

	auto *describeLabel = new QLabel(tr("LiveInfo.Base.Description"), midwidget);
	describeLabel->setObjectName(QStringLiteral("describeLabel"));
	m_textEditDescribe = new VTOTextEdit(midwidget);
	m_textEditDescribe->setObjectName(QStringLiteral("textEditDescribe"));
	// Pasted formatting is dropped, in line with toPlainText, through which the text is counted
	// and saved.
	m_textEditDescribe->setAcceptRichText(false);
	formLayout->addRow(describeLabel, m_textEditDescribe);
	formLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
	verticalLayout->addWidget(midwidget);

	auto *bottomWidget = new QWidget(form);
	bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
	auto *bottomLayout = new QVBoxLayout(bottomWidget);
	bottomLayout->setObjectName(QStringLiteral("verticalLayout_3"));
	bottomLayout->setContentsMargins(0, 0, 0, 11);
	auto *lineView = new QFrame(bottomWidget);
	lineView->setObjectName(QStringLiteral("lineView"));
	bottomLayout->addWidget(lineView);
	auto *buttons = new QWidget(bottomWidget);
	buttons->setObjectName(QStringLiteral("bottomButtonWidget"));
	m_buttonLayout = new QHBoxLayout(buttons);
	m_buttonLayout->setObjectName(QStringLiteral("horizontalLayout_4"));
	m_buttonLayout->setSpacing(10);
	const QMargins buttonMargins = m_buttonLayout->contentsMargins();
	m_buttonLayout->setContentsMargins(buttonMargins.left(), 0, 30, 0);
	// The spacer stays first in the row, so both buttons keep to the right even after the
	// constructor has swapped them.
	m_buttonLayout->addItem(new QSpacerItem(493, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
	m_cancelButton = new QPushButton(tr("Cancel"), buttons);
	m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
	m_cancelButton->setFocusPolicy(Qt::NoFocus);
	m_cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	m_okButton = new QPushButton(tr("OK"), buttons);
	m_okButton->setObjectName(QStringLiteral("okButton"));
	m_okButton->setFocusPolicy(Qt::NoFocus);
	m_okButton->setProperty("useFor", QStringLiteral("Ok"));
	m_buttonLayout->addWidget(m_cancelButton);
	m_buttonLayout->addWidget(m_okButton);
	bottomLayout->addWidget(buttons);
	verticalLayout->addWidget(bottomWidget);
}

void VTOLiveInfoZRB2B::showEvent(QShowEvent *event)
{
	// Besides showing progress, the loading state makes saveDateWhenClickButton ignore OK until
	// the data has arrived. Without a liveId there is nothing to fetch, and it is lifted at once.
	showLoading(content());
	if (!m_platform || m_platform->getPrepareLiveData().liveId.isEmpty()) {
		hideLoading();
	} else {
		const QPointer<VTOLiveInfoZRB2B> self(this);
		m_platform->requestCurrentSelectData(
			[self](bool ok) {
				if (!self)
					return;
				// This runs after a failure too, so the fields then show whatever selection the
				// platform holds. In the PrepareLive state the dialog stays open with it; in the
				// other states a failed load closes the dialog.
				self->refreshUI();
				self->hideLoading();
				if (!ok && zrb2b_live_status() != VTOPlatformApi::PrepareLive)
					self->reject();
			},
			this);
	}
	VTOLiveInfoBase::showEvent(event);
}

void VTOLiveInfoZRB2B::doUpdateOkState()
{
	// A title of three spaces trims to nothing and leaves OK disabled. The trimming is for this
	// test only: the title is handed to the platform as typed.
	m_okButton->setEnabled(!m_lineEditTitle->text().trimmed().isEmpty());
}

QString VTOLiveInfoZRB2B::chosenScope() const
{
	// With no current item the data is an invalid QVariant, and the result is an empty string.
	return m_comboBoxPrivacy->currentData().toString();
}

// Cuts an overlong title and tells the user: of 103 pasted characters the first 100 are kept,
// while exactly 100 pass untouched.
void VTOLiveInfoZRB2B::titleEdited()
{
	const QString text = m_lineEditTitle->text();
	const bool cut = text.size() > k_title_limit;
	const QString kept = cut ? text.left(k_title_limit) : text;
	if (kept != text) {
		// Without the blocker, setText would emit textChanged and queue this method once more.
		const QSignalBlocker blocker(m_lineEditTitle);
		m_lineEditTitle->setText(kept);
	}
	doUpdateOkState();
	const QString channelName =
		m_platform ? m_platform->syncChannelInfo().value(QStringLiteral("channel_name")).toString() : QString();
	if (cut)
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Title.Length.Check.arg").arg(k_title_limit).arg(channelName),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOLiveInfoZRB2B::descriptionEdited()
{
	const QString text = m_textEditDescribe->toPlainText();
	if (text.size() > k_description_limit) {
		{
			// The inner braces lift the block before the alert appears, so edits from then on are
			// signalled again.
			const QSignalBlocker blocker(m_textEditDescribe);
			m_textEditDescribe->setText(text.left(k_description_limit));
		}
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Youtube.Description.Length.Check.arg")
					      .arg(m_platform ? m_platform->getChannelName() : QString()),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	}
	doUpdateOkState();
}

// Overwrites both fields, so anything typed that is still needed must be stored first, as
// scheduleItemClick does. Once the constructor has connected the signals, a changed text also
// queues the edit handlers, which update the OK state.
void VTOLiveInfoZRB2B::refreshTitleDescri()
{
	if (!m_platform)
		return;
	const VTOZRB2BLiveinfoData &data = m_platform->getSelectData();
	m_lineEditTitle->setText(data.title);
	// setText leaves the cursor at the end; moving it to 0 makes a long title show its beginning.
	m_lineEditTitle->setCursorPosition(0);
	m_textEditDescribe->setText(data.description);
}

void VTOLiveInfoZRB2B::refreshSchedulePopButton()
{
	if (!m_platform)
		return;
	const VTOZRB2BLiveinfoData &data = m_platform->getSelectData();
	m_scheduleButton->setTitleAndDetail(data.isNewLive ? tr("New") : data.title, data.startTimeShort);
}

void VTOLiveInfoZRB2B::refreshUI()
{
	refreshTitleDescri();
	refreshSchedulePopButton();
	if (!m_platform)
		return;
	const QString label =
		getPairedValue(VTOPlatformZRB2B::getScopeList(), m_platform->getSelectData().scope, true, true);
	// A scope without a label leaves the current privacy choice as it is.
	if (!label.isEmpty())
		m_comboBoxPrivacy->setCurrentText(label);
}

// Opens the menu with a loading row, then swaps in the real rows when the list arrives. A press
// while the menu is already open does nothing.
void VTOLiveInfoZRB2B::scheduleButtonClicked()
{
	vto_ui_step(false, k_module, "ZRB2B liveinfo schedule pop button click", "Click", __FILE__, __LINE__);
	if (!m_platform || !m_scheduleButton->isMenuHidden())
		return;
	m_items.clear();
	m_items.push_back(zrb2b_item({}, tr("LiveInfo.live.loading.scheduled"), {}, LoadingItem));
	const QPointer<VTOLiveInfoZRB2B> self(this);
	m_platform->requestScheduleList(
		[self](bool) {
			// If the user has closed the menu in the meantime, it is not opened again. The result
			// flag is ignored: after a failure the rows come from the list the platform kept from
			// before.
			if (self && !self->m_scheduleButton->isMenuInvalid() && !self->m_scheduleButton->isMenuHidden())
				self->reloadScheduleList();
		},
		m_scheduleButton);
	m_scheduleButton->showScheduleMenu(m_items);
}

// Lists what the user could switch to, so the selected broadcast is left out. With A and B
// reserved and A selected, the rows are New and B; with a new broadcast selected, they are A and
// B.
void VTOLiveInfoZRB2B::reloadScheduleList()
{
	if (!m_platform)
		return;
	m_items.clear();
	for (const VTOZRB2BLiveinfoData &data : m_platform->getScheduleDatas())
		if (data.liveId != m_platform->selectID)
			m_items.push_back(zrb2b_item(data.liveId, data.title, data.startTimeFull, ScheduleItem));
	if (!m_platform->getSelectData().isNewLive)
		m_items.insert(m_items.begin(), zrb2b_item({}, tr("New"), tr("New"), NormalItem));
	// Reached only when a new broadcast is selected and nothing is reserved, since otherwise New
	// was inserted above.
	if (m_items.empty())
		m_items.push_back(zrb2b_item({}, tr("New"), tr("LiveInfo.Youtube.no.scheduled"), NoScheduleItem));
	m_scheduleButton->showScheduleMenu(m_items);
}

void VTOLiveInfoZRB2B::scheduleItemClick(const QString &selectID)
{
	if (!m_platform)
		return;
	const auto item = std::find_if(m_items.begin(), m_items.end(),
				       [&selectID](const VTOScheComboxItemData &data) { return data.id == selectID; });
	// The loading and no-schedule rows are only notices, and picking the current selection again
	// would overwrite the user's edits for nothing.
	if (item == m_items.end() || (item->type != NormalItem && item->type != ScheduleItem) ||
	    selectID == m_platform->selectID)
		return;
	// This has to happen before refreshUI replaces the fields. Edits made to a reserved broadcast
	// are not stored when the user switches away.
	if (m_platform->getSelectData().isNewLive && item->type == ScheduleItem) {
		// What the user typed for the new broadcast waits for the way back.
		m_platform->newLiveData.title = m_lineEditTitle->text();
		m_platform->newLiveData.description = m_textEditDescribe->toPlainText();
		m_platform->newLiveData.scope = chosenScope();
	}
	m_platform->selectID = selectID;
	refreshUI();
}

void VTOLiveInfoZRB2B::okButtonClicked()
{
	vto_ui_step(false, k_module, "ZRB2B liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	saveDateWhenClickButton();
}

void VTOLiveInfoZRB2B::cancelButtonClicked()
{
	vto_ui_step(false, k_module, "ZRB2B liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	reject();
}

void VTOLiveInfoZRB2B::saveDateWhenClickButton()
{
	// The loading state set below doubles as the guard against a second click while a save is
	// running.
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "ZRB2B ignore OK Button Click, because is loading");
		return;
	}
	if (!m_platform) {
		reject();
		return;
	}
	showLoading(content());
	// The edits go into a copy, so this method leaves the platform's own selection alone if the
	// save fails.
	VTOZRB2BLiveinfoData data = m_platform->getSelectData();
	data.title = m_lineEditTitle->text();
	data.description = m_textEditDescribe->toPlainText();
	data.scope = chosenScope();
	// Cleared first, so that a reason logged below cannot stem from an earlier attempt.
	m_platform->startFailedReason.clear();
	const QPointer<VTOLiveInfoZRB2B> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "ZRB2B liveinfo Save %s",
				 ok ? "succeed" : "failed");
			if (zrb2b_live_status() == VTOPlatformApi::PrepareLive && self->m_platform) {
				// The log fields are given constData() pointers, so both byte arrays are named
				// locals that live until log_ex has run.
				const QByteArray reason = self->m_platform->startFailedReason.toUtf8();
				const QByteArray channel = self->m_platform->getSubChannelId().toUtf8();
				vto_log_fields_t fields = {{"platformName", "TORVU Cloud B2B"},
							   {"startLiveStatus", ok ? "Success" : "Failed"}};
				if (!ok)
					fields.push_back({"startLiveFailed", reason.constData()});
				fields.push_back({"channelID", channel.constData()});
				log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, k_module, __FILE__, __LINE__, fields,
				       ok ? "ZRB2B start live success" : "ZRB2B start live failed");
			}
			// After a failure the dialog stays open with the user's input, ready for another try.
			if (ok)
				self->accept();
		},
		data, this);
}
