/*
 * Builds and runs the form in which the user checks or edits the broadcast title before or during
 * a broadcast. Showing the dialog queues a dashboard load, whose answer fills both fields from the
 * platform's record; each title edit is then cut to length and decides whether OK is enabled. OK
 * passes the title to the platform's saveSettings and accepts the dialog on success, while Cancel,
 * an expired login, or a failed load outside going live rejects it. The platform may outlive the
 * dialog or vanish before it, so the answers check both through guarded pointers.
 */
#include "VTOLiveInfoAfreecaTV.h"

#include "VTOPlatformAfreecaTV.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "VTOPlatformApi/common/live-info-form.hpp"
#include "locale.hpp"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QVBoxLayout>

using vto::ui::named;

namespace {

constexpr const char *k_module = "VTOLiveInfoAfreecaTV";
// Used both for the cut and for the number shown in the alert, so the two agree.
constexpr int k_aftv_title_limit = 75;
constexpr const char *k_aftv_dialog_required_markup =
	"<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
	"style='color:#c34151;font-weight:normal;'>*</span></p></body></html>";

bool aftv_dialog_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

void aftv_dialog_step(const char *control)
{
	vto_ui_step(false, k_module, control, "Click", __FILE__, __LINE__);
}

} // namespace

// The widgets of the form, named as the style sheet and the tests know them.
struct VTOLiveInfoAfreecaTV::Form {
	// These pointers own nothing: each widget belongs to its Qt parent and goes with the dialog.
	// They are null until setupUi has run, so the constructor calls it before it touches any of
	// them.
	QWidget *form = nullptr;
	QHBoxLayout *horizontalLayout = nullptr;
	VTOLiveInfoDualWidget *dualWidget = nullptr;
	QFormLayout *formLayout = nullptr;
	QLabel *scheduleLabel = nullptr;
	VTOLineEdit *lineEditTitle = nullptr;
	QLabel *liveTitleLabel = nullptr;
	VTOLineEdit *lineEditCategory = nullptr;
	QLabel *tipLabel = nullptr;
	QHBoxLayout *horizontalLayout_4 = nullptr;
	QPushButton *cancelButton = nullptr;
	QPushButton *okButton = nullptr;

	void setupUi(QWidget *content)
	{
		QVBoxLayout *outer = live_info_form(content, "afreecatvForm", form);

		auto *titleWidget = named<QWidget>(form, "titleWidget");
		horizontalLayout = new QHBoxLayout(titleWidget);
		horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
		horizontalLayout->setSpacing(0);
		horizontalLayout->setContentsMargins(19, 0, 25, 0);
		dualWidget = named<VTOLiveInfoDualWidget>(titleWidget, "dualWidget");
		horizontalLayout->addWidget(dualWidget);
		// The expanding spacer pushes whatever is added after it to the right edge; the
		// constructor later appends the resolution buttons there.
		horizontalLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
		outer->addWidget(titleWidget);

		auto *midwidget = named<QWidget>(form, "midwidget");
		formLayout = new QFormLayout(midwidget);
		formLayout->setObjectName(QStringLiteral("formLayout"));
		formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
		formLayout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
		formLayout->setHorizontalSpacing(20);
		formLayout->setVerticalSpacing(10);
		formLayout->setContentsMargins(24, 0, 25, formLayout->contentsMargins().bottom());

		// The names mislead: scheduleLabel marks the title row, and liveTitleLabel below marks the
		// category row.
		scheduleLabel = named<QLabel>(midwidget, "scheduleLabel");
		lineEditTitle = named<VTOLineEdit>(midwidget, "lineEditTitle");
		lineEditTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
		lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setWidget(0, QFormLayout::LabelRole, scheduleLabel);
		formLayout->setWidget(0, QFormLayout::FieldRole, lineEditTitle);

		liveTitleLabel = named<QLabel>(midwidget, "liveTitleLabel");
		lineEditCategory = named<VTOLineEdit>(midwidget, "lineEditCategory");
		lineEditCategory->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setWidget(1, QFormLayout::LabelRole, liveTitleLabel);
		formLayout->setWidget(1, QFormLayout::FieldRole, lineEditCategory);

		tipLabel = named<QLabel>(midwidget, "tipLabel");
		tipLabel->setWordWrap(true);
		formLayout->setWidget(2, QFormLayout::FieldRole, tipLabel);
		outer->addWidget(midwidget, 1);

		auto *bottomWidget = named<QWidget>(form, "bottomWidget");
		auto *bottomLayout = new QVBoxLayout(bottomWidget);
		bottomLayout->setObjectName(QStringLiteral("verticalLayout_3"));
		bottomLayout->setContentsMargins(0, 0, 0, 11);
		bottomLayout->addWidget(named<QWidget>(bottomWidget, "lineView"));
		auto *bottomButtonWidget = named<QWidget>(bottomWidget, "bottomButtonWidget");
		horizontalLayout_4 = new QHBoxLayout(bottomButtonWidget);
		horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
		horizontalLayout_4->setSpacing(10);
		const QMargins margins = horizontalLayout_4->contentsMargins();
		horizontalLayout_4->setContentsMargins(margins.left(), 0, 30, 0);
		horizontalLayout_4->addItem(new QSpacerItem(493, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		cancelButton = named<QPushButton>(bottomButtonWidget, "cancelButton");
		cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
		okButton = named<QPushButton>(bottomButtonWidget, "okButton");
		okButton->setProperty("useFor", QStringLiteral("Ok"));
		for (QPushButton *button : {cancelButton, okButton}) {
			// With auto-default off, QDialog doesn't promote either button to the default one that
			// Enter would press, and without focus a click leaves the keyboard in the title field.
			button->setFocusPolicy(Qt::NoFocus);
			button->setAutoDefault(false);
			horizontalLayout_4->addWidget(button);
		}
		bottomLayout->addWidget(bottomButtonWidget);
		outer->addWidget(bottomWidget);

		liveTitleLabel->setText(VTOLiveInfoAfreecaTV::tr("LiveInfo.Base.Category"));
		tipLabel->setText(VTOLiveInfoAfreecaTV::tr("LiveInfo.live.afreecatv.category.detail"));
		cancelButton->setText(VTOLiveInfoAfreecaTV::tr("Cancel"));
		okButton->setText(VTOLiveInfoAfreecaTV::tr("OK"));
	}
};

VTOLiveInfoAfreecaTV::VTOLiveInfoAfreecaTV(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), ui(std::make_unique<Form>()),
	  m_platform(qobject_cast<VTOPlatformAfreecaTV *>(platform))
{
	log_info(false, k_module, __FILE__, __LINE__, "AfreecaTV liveinfo Will show");
	if (content()->objectName().isEmpty())
		content()->setObjectName(QStringLiteral("VTOLiveInfoAfreecaTV"));
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->setSpacing(0);
	ui->setupUi(content());
	// Added once the form exists, so that its widgets take the sheet's look.
	vto_add_css(this, {QStringLiteral("VTOLiveinfoAfreecaTV")});
	contentLayout->addWidget(ui->form);
	content()->resize(744, 304);
	// Appended after the spacer that setupUi put in this layout, so it must follow the setupUi
	// call.
	ui->horizontalLayout->addWidget(createResolutionButtonsFrame());
	setHasCloseButton(false);
	setWindowTitle(tr("LiveInfo.liveinformation"));
	ui->dualWidget->setText(tr("Channels.afreeca_tv"));
	if (platform)
		ui->dualWidget->setUUID(platform->getChannelUUID());
	content()->setFocusPolicy(Qt::StrongFocus);
	// The platform's alerts take this widget as their parent, so they open over the dialog.
	if (m_platform)
		m_platform->receiverWidget = this;

	ui->scheduleLabel->setText(QString::fromLatin1(k_aftv_dialog_required_markup).arg(tr("LiveInfo.base.Title")));
	// Queued, so titleEdited rewrites the field after the line edit has finished handling the
	// keystroke, not in the middle of it.
	connect(ui->lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoAfreecaTV::titleEdited,
		Qt::QueuedConnection);
	connect(ui->okButton, &QPushButton::clicked, this, &VTOLiveInfoAfreecaTV::okButtonClicked);
	connect(ui->cancelButton, &QPushButton::clicked, this, &VTOLiveInfoAfreecaTV::cancelButtonClicked);
	updateStepTitle(ui->okButton);
	ui->lineEditCategory->setEnabled(false);
	// The title is still empty here, so OK starts disabled. Filling in the loaded title emits
	// textChanged, and titleEdited then enables the button.
	updateOkState();
	if (m_platform)
		connect(m_platform, &VTOPlatformAfreecaTV::closeDialogByExpired, this, &QDialog::reject,
			Qt::DirectConnection);
	// Taking Cancel out and adding it again moves it to the end: the row reads Cancel, OK while
	// going live and OK, Cancel at other times. The status is read once, at construction.
	if (!aftv_dialog_is_preparing()) {
		ui->horizontalLayout_4->removeWidget(ui->cancelButton);
		ui->horizontalLayout_4->addWidget(ui->cancelButton);
	}
}

// Defined here because the unique_ptr needs the complete Form type to delete it, and the header
// only declares that type.
VTOLiveInfoAfreecaTV::~VTOLiveInfoAfreecaTV() = default;

void VTOLiveInfoAfreecaTV::showEvent(QShowEvent *event)
{
	// A window shown again by the desktop (restored from minimised) loads nothing.
	if (event->spontaneous() || !m_platform) {
		VTOLiveInfoBase::showEvent(event);
		return;
	}
	// Shown before the load is queued, so that an OK clicked in between is ignored by the
	// isLoading check in saveDateWhenClickButton.
	showLoading(content());
	// A turn later: the modal loop's pass that runs a Cancel queued on the
	// show would still run an answer already queued, before exec returns.
	QMetaObject::invokeMethod(this, &VTOLiveInfoAfreecaTV::loadDashboard, Qt::QueuedConnection);
	VTOLiveInfoBase::showEvent(event);
}

void VTOLiveInfoAfreecaTV::loadDashboard()
{
	// Closed before its load began: the platform's record stays as it was.
	if (!isVisible() || !m_platform) {
		hideLoading();
		return;
	}
	// The answer can come after the dialog is gone, so the lambda holds a guarded pointer instead
	// of a bare this.
	QPointer<VTOLiveInfoAfreecaTV> self(this);
	m_platform->requestDashborad(
		[self](bool ok) {
			if (!self || !self->m_platform)
				return;
			self->hideLoading();
			// The fields are filled after a failed load too, with whatever the platform's record
			// holds at that moment.
			const AfreecaTVBroadcastInfo &info = self->m_platform->getLiveInfo();
			self->ui->lineEditTitle->setText(info.title);
			self->ui->lineEditCategory->setText(info.categoryName);
			// While going live a failed load leaves the form open for OK or Cancel.
			if (!ok && !aftv_dialog_is_preparing())
				self->reject();
		},
		this, false);
}

void VTOLiveInfoAfreecaTV::titleEdited()
{
	const QString text = ui->lineEditTitle->text();
	const QString cut = vto_cut_text(text, k_aftv_title_limit);
	// A cut that alters the text without making it shorter is written back but raises no alert.
	const bool truncated = cut.size() < text.size();
	if (cut != text) {
		// Without the blocker, setText would emit textChanged and queue another titleEdited for
		// the text that was just cut.
		const QSignalBlocker blocker(ui->lineEditTitle);
		ui->lineEditTitle->setText(cut);
	}
	updateOkState();
	if (!truncated)
		return;
	// The channel name only completes the alert's text; without a platform it stays empty. The
	// first arg call below fills the lowest marker with 75, the second fills the next one with
	// this name.
	const QString channel =
		m_platform ? m_platform->syncChannelInfo().value(QStringLiteral("channel_name")).toString() : QString();
	VTOAlertView::warning(this, lookup_text("Alert.Title"),
			      lookup_text("LiveInfo.Title.Length.Check.arg").arg(k_aftv_title_limit).arg(channel),
			      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void VTOLiveInfoAfreecaTV::updateOkState()
{
	// A title of three spaces trims to nothing and keeps OK disabled. The trimming serves this
	// test alone: the save receives the field's text untrimmed.
	ui->okButton->setEnabled(!ui->lineEditTitle->text().trimmed().isEmpty());
}

void VTOLiveInfoAfreecaTV::okButtonClicked()
{
	aftv_dialog_step("afreecatv liveinfo OK Button Click");
	saveDateWhenClickButton();
}

void VTOLiveInfoAfreecaTV::cancelButtonClicked()
{
	aftv_dialog_step("afreecatv liveinfo Cancel Button Click");
	reject();
}

void VTOLiveInfoAfreecaTV::saveDateWhenClickButton()
{
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "afreecatv ignore OK Button Click, because is loading");
		return;
	}
	if (!m_platform)
		return;
	// Cleared so that a reason left by an earlier try can't end up in this try's log record;
	// showFailedAlert writes a new one when a request fails.
	m_platform->m_failedText.clear();
	// This has to come before saveSettings, which may answer before it returns when nothing
	// changed. In the reverse order hideLoading would run first and the loading view would stay
	// up.
	showLoading(content());
	QPointer<VTOLiveInfoAfreecaTV> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self || !self->m_platform)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "afreecatv liveinfo Save %s",
				 ok ? "succeed" : "failed");
			if (aftv_dialog_is_preparing()) {
				// The log field keeps a bare pointer into this array, so the array must live until
				// log_ex has been called.
				const QByteArray failed = self->m_platform->m_failedText.toUtf8();
				vto_log_fields_t fields = {{"platformName", "afreecaTV"},
							   {"startLiveStatus", ok ? "Success" : "Failed"}};
				if (!ok)
					fields.push_back({"startLiveFailed", failed.constData()});
				log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, k_module, __FILE__, __LINE__, fields,
				       ok ? "afreecaTV start live success" : "afreecaTV start live failed");
			}
			// A failure was shown by the platform's alert; the form stays for another try.
			if (ok)
				self->accept();
		},
		ui->lineEditTitle->text());
}
