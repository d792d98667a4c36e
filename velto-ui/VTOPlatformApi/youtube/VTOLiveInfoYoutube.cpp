/*
 * Runs the dialog in which a YouTube broadcast is set up or edited. Every form value comes from
 * the platform's temporary selection: showEvent loads categories and the selected broadcast, the
 * refresh methods copy that selection into the widgets, and picking another schedule switches the
 * selection and refills them. Edits stay in the widgets until saveDateWhenClickButton copies them
 * into a record for saveSettings, whose success closes the dialog. The live status decides the
 * stamp, the rehearsal button and whether a failed load closes the dialog. Replies arrive later,
 * so callbacks hold a QPointer and test it first.
 */
#include "VTOLiveInfoYoutube.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoFormHelp.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "log/log-wrappers.hpp"

#include <libjournal/journal.h>
#include <libwidgetkit/ChannelDefines.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOTextEdit.h>
#include <libwidgetkit/named-widget.hpp>

#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMargins>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

using vto::ui::named;

namespace {

constexpr const char *k_module = "VTOLiveInfoYoutube";
// Compared with QString::size(), which counts UTF-16 units, so an emoji outside the basic plane
// uses up two of the 100.
constexpr int k_yli_title_max = 100;
constexpr int k_yli_description_max = 5000;
// The %1 takes the translated label text and the red asterisk marks a field that must be filled.
// pre-wrap keeps spaces in the translation that HTML would otherwise collapse.
constexpr const char *k_yli_required_markup = "<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
					      "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>";

// Asked afresh on each call, so a callback sees the status at the time of its reply, not the one
// the dialog opened with.
int yli_live_status()
{
	return VTOPlatformApi::instance()->getLiveStatus();
}

// True before a broadcast has started. In this state the dialog starts a broadcast rather than
// editing one, so it adds the stamp, may offer a rehearsal and stays open after a failed load.
bool yli_is_preparing()
{
	return yli_live_status() == VTOPlatformApi::PrepareLive;
}

bool yli_is_living()
{
	return yli_live_status() == VTOPlatformApi::Living;
}

// Leaves a text alone when the stamp is anywhere in it, so repeated calls add nothing. "Hi"
// becomes "Hi", a line break and the stamp; an empty text becomes the stamp alone, without a blank
// first line.
QString yli_with_stamp(QString text)
{
	if (text.contains(VTOLiveInfoYoutube::stampText()))
		return text;
	if (!text.isEmpty())
		text += QLatin1Char('\n');
	return text + VTOLiveInfoYoutube::stampText();
}

// Form is not a QObject, so its texts are looked up through the dialog class and share that
// class's translation context.
QString yli_text(const char *key)
{
	return VTOLiveInfoYoutube::tr(key);
}

// The file and line passed on are those of this helper, so the control text is what tells one
// logged click from another.
void yli_step(const char *control)
{
	vto_ui_step(false, k_module, control, "Click", __FILE__, __LINE__);
}

} // namespace

// The widgets of the form, named as the style sheet knows them.
struct VTOLiveInfoYoutube::Form {
	// None of these pointers owns its widget: Qt's parent chain under content() does. Destroying
	// Form therefore deletes no widgets, and the pointers hold as long as the dialog's children
	// do.
	QWidget *form = nullptr;
	QWidget *titleWidget = nullptr;
	// Kept as a member because initUI appends the resolution buttons to this row after setupUi has
	// finished.
	QHBoxLayout *horizontalLayout = nullptr;
	VTOLiveInfoDualWidget *dualWidget = nullptr;
	QScrollArea *scrollArea = nullptr;
	QWidget *scrollAreaWidgetContents_2 = nullptr;
	QWidget *midwidget = nullptr;
	QFormLayout *formLayout = nullptr;
	QLabel *scheduleLabel = nullptr;
	VTOScheduleCombox *sPushButton = nullptr;
	QLabel *liveTitleLabel = nullptr;
	VTOLineEdit *lineEditTitle = nullptr;
	QLabel *publicLabel = nullptr;
	QComboBox *comboBoxPublic = nullptr;
	QLabel *categoryLabel = nullptr;
	QComboBox *comboBoxCategory = nullptr;
	QLabel *describeLabel = nullptr;
	VTOTextEdit *textEditDescribe = nullptr;
	QLabel *latencyTitle = nullptr;
	QWidget *latencyRadioWidget = nullptr;
	QRadioButton *radioButton_normal = nullptr;
	QRadioButton *radioButton_low = nullptr;
	QRadioButton *radioButton_ultraLow = nullptr;
	QLabel *ultraLowTipLabel = nullptr;
	QLabel *thumbnailLabel = nullptr;
	QWidget *thumWidget = nullptr;
	VTOSelectImageButton *thumbnailButton = nullptr;
	QLabel *thumDetailLabel = nullptr;
	QLabel *kidsLabel = nullptr;
	QWidget *kidsRadioWidget = nullptr;
	QRadioButton *kidsRadioButton = nullptr;
	QRadioButton *notKidsRadioButton = nullptr;
	// Stands for "no choice made yet". It is never shown, but as a sibling of the two kids buttons
	// it can take the check mark away from them.
	QRadioButton *hiddenRadioButton = nullptr;
	QLabel *hlsTipLabel = nullptr;
	QWidget *bottomWidget = nullptr;
	QFrame *lineView = nullptr;
	QWidget *bottomButtonWidget = nullptr;
	// Kept so that the constructor can move the cancel button to the end of the row.
	QHBoxLayout *horizontalLayout_3 = nullptr;
	QPushButton *cancelButton = nullptr;
	QPushButton *rehearsalButton = nullptr;
	QPushButton *okButton = nullptr;

	// The label gets a parent but no place in a layout; the caller has to add it to one.
	static QLabel *label(QWidget *parent, const char *name)
	{
		auto *label = new QLabel(parent);
		label->setObjectName(QLatin1String(name));
		label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		return label;
	}

	// A box layout of the form with its name, spacing and margins.
	template<class Layout>
	static Layout *boxOf(QWidget *parent, const char *name, int spacing, const QMargins &margins)
	{
		// Passing the parent installs the layout on it, and a widget takes one layout only. Use
		// this for a widget that has none yet; a layout nested in another is built without a
		// parent, as for the HLS tip.
		auto *layout = new Layout(parent);
		layout->setObjectName(QLatin1String(name));
		layout->setSpacing(spacing);
		layout->setContentsMargins(margins);
		return layout;
	}

	// Builds the form from top to bottom: title row, scrolling fields, button row. Texts come
	// last, because retranslateUi writes to widgets that must exist by then.
	void setupUi(QWidget *content)
	{
		form = named<QWidget>(content, "youtubeForm");
		form->setWindowTitle(yli_text("LiveInfo.liveinformation"));
		form->resize(1268, 521);
		auto *outer = boxOf<QVBoxLayout>(form, "verticalLayout", 0, QMargins(0, 0, 0, 0));

		titleWidget = named<QWidget>(form, "titleWidget");
		horizontalLayout = boxOf<QHBoxLayout>(titleWidget, "horizontalLayout", 0, QMargins(24, 18, 24, 6));
		dualWidget = named<VTOLiveInfoDualWidget>(titleWidget, "dualWidget");
		horizontalLayout->addWidget(dualWidget);
		// Takes up the free width, so what initUI adds after it ends up at the right edge.
		horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		outer->addWidget(titleWidget);

		scrollArea = named<QScrollArea>(form, "scrollArea");
		scrollArea->setFrameShape(QFrame::NoFrame);
		// The contents follow the width of the viewport. With the horizontal scroll bar off, this
		// is what makes long labels wrap instead of running out of sight.
		scrollArea->setWidgetResizable(true);
		scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		scrollAreaWidgetContents_2 = named<QWidget>(scrollArea, "scrollAreaWidgetContents_2");
		auto *scrollLayout =
			boxOf<QVBoxLayout>(scrollAreaWidgetContents_2, "verticalLayout_3", 0, QMargins(0, 0, 0, 0));

		midwidget = named<QWidget>(scrollAreaWidgetContents_2, "midwidget");
		formLayout = new QFormLayout(midwidget);
		formLayout->setObjectName(QStringLiteral("formLayout"));
		formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
		formLayout->setRowWrapPolicy(QFormLayout::DontWrapRows);
		formLayout->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
		formLayout->setHorizontalSpacing(10);
		formLayout->setVerticalSpacing(10);
		formLayout->setContentsMargins(24, 0, 14, 20);

		scheduleLabel = label(midwidget, "scheduleLabel");
		sPushButton = named<VTOScheduleCombox>(midwidget, "sPushButton");
		sPushButton->setFocusPolicy(Qt::NoFocus);
		// Rows are numbered by hand, from 0 here to 7 for the kids choice. A row put in between
		// means renumbering those below it, or two fields would claim the same cell.
		formLayout->setWidget(0, QFormLayout::LabelRole, scheduleLabel);
		formLayout->setWidget(0, QFormLayout::FieldRole, sPushButton);

		liveTitleLabel = label(midwidget, "liveTitleLabel");
		lineEditTitle = named<VTOLineEdit>(midwidget, "lineEditTitle");
		lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		formLayout->setWidget(1, QFormLayout::LabelRole, liveTitleLabel);
		formLayout->setWidget(1, QFormLayout::FieldRole, lineEditTitle);

		publicLabel = label(midwidget, "publicLabel");
		comboBoxPublic = named<QComboBox>(midwidget, "comboBoxPublic");
		comboBoxPublic->setEditable(false);
		formLayout->setWidget(2, QFormLayout::LabelRole, publicLabel);
		formLayout->setWidget(2, QFormLayout::FieldRole, comboBoxPublic);

		categoryLabel = label(midwidget, "categoryLabel");
		comboBoxCategory = named<QComboBox>(midwidget, "comboBoxCategory");
		comboBoxCategory->setEditable(false);
		formLayout->setWidget(3, QFormLayout::LabelRole, categoryLabel);
		formLayout->setWidget(3, QFormLayout::FieldRole, comboBoxCategory);

		describeLabel = label(midwidget, "describeLabel");
		textEditDescribe = named<VTOTextEdit>(midwidget, "textEditDescribe");
		formLayout->setWidget(4, QFormLayout::LabelRole, describeLabel);
		formLayout->setWidget(4, QFormLayout::FieldRole, textEditDescribe);

		latencyTitle = label(midwidget, "latencyTitle");
		latencyRadioWidget = named<QWidget>(midwidget, "latencyRadioWidget");
		auto *latencyLayout =
			boxOf<QHBoxLayout>(latencyRadioWidget, "horizontalLayout_4", 15, QMargins(0, 0, 0, 0));
		// The three buttons share one parent, which makes Qt treat them as exclusive: checking one
		// unchecks the others. Moving one to another parent would break that.
		radioButton_normal = named<QRadioButton>(latencyRadioWidget, "radioButton_normal");
		radioButton_low = named<QRadioButton>(latencyRadioWidget, "radioButton_low");
		radioButton_ultraLow = named<QRadioButton>(latencyRadioWidget, "radioButton_ultraLow");
		ultraLowTipLabel = label(latencyRadioWidget, "ultraLowTipLabel");
		ultraLowTipLabel->setWordWrap(true);
		latencyLayout->addWidget(radioButton_normal);
		latencyLayout->addWidget(radioButton_low);
		latencyLayout->addWidget(radioButton_ultraLow);
		latencyLayout->addWidget(ultraLowTipLabel);
		latencyLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		formLayout->setWidget(5, QFormLayout::LabelRole, latencyTitle);
		formLayout->setWidget(5, QFormLayout::FieldRole, latencyRadioWidget);

		thumbnailLabel = label(midwidget, "thumbnailLabel");
		// The field beside it is much taller than a line of text, so this label goes to the top
		// instead of the vertical centre that label() sets.
		thumbnailLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
		thumWidget = named<QWidget>(midwidget, "thumWidget");
		auto *thumLayout = boxOf<QVBoxLayout>(thumWidget, "verticalLayout_4", 6, QMargins(6, 0, 0, 0));
		thumbnailButton = named<VTOSelectImageButton>(thumWidget, "thumbnailButton");
		thumDetailLabel = label(thumWidget, "thumDetailLabel");
		thumLayout->addWidget(thumbnailButton, 0, Qt::AlignLeft);
		thumLayout->addWidget(thumDetailLabel);
		formLayout->setWidget(6, QFormLayout::LabelRole, thumbnailLabel);
		formLayout->setWidget(6, QFormLayout::FieldRole, thumWidget);

		kidsLabel = label(midwidget, "kidsLabel");
		kidsLabel->setTextFormat(Qt::RichText);
		kidsLabel->setWordWrap(true);
		kidsRadioWidget = named<QWidget>(midwidget, "kidsRadioWidget");
		auto *kidsLayout = boxOf<QHBoxLayout>(kidsRadioWidget, "horizontalLayout_2", 20, QMargins(0, 0, 0, 0));
		kidsRadioButton = named<QRadioButton>(kidsRadioWidget, "kidsRadioButton");
		notKidsRadioButton = named<QRadioButton>(kidsRadioWidget, "notKidsRadioButton");
		// Must have the same parent as the two visible buttons, since exclusivity works among
		// siblings.
		hiddenRadioButton = named<QRadioButton>(kidsRadioWidget, "hiddenRadioButton");
		kidsLayout->addWidget(kidsRadioButton);
		kidsLayout->addWidget(notKidsRadioButton);
		kidsLayout->addWidget(hiddenRadioButton);
		kidsLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		formLayout->setWidget(7, QFormLayout::LabelRole, kidsLabel);
		formLayout->setWidget(7, QFormLayout::FieldRole, kidsRadioWidget);
		scrollLayout->addWidget(midwidget);

		// Created without a parent, because addLayout below hands it to scrollLayout.
		auto *hlsLayout = new QHBoxLayout();
		hlsLayout->setObjectName(QStringLiteral("horizontalLayout_6"));
		const int defaultTop = hlsLayout->contentsMargins().top();
		hlsLayout->setContentsMargins(24, defaultTop, 14, 39);
		hlsTipLabel = label(scrollAreaWidgetContents_2, "hlsTipLabel");
		QFont kerned = hlsTipLabel->font();
		kerned.setKerning(true);
		hlsTipLabel->setFont(kerned);
		hlsTipLabel->setWordWrap(true);
		hlsLayout->addWidget(hlsTipLabel);
		scrollLayout->addLayout(hlsLayout);
		// Soaks up spare height, so the fields stay together at the top when the dialog is taller
		// than they need.
		scrollLayout->addStretch();
		scrollArea->setWidget(scrollAreaWidgetContents_2);
		// The stretch of 1 gives extra height to the scroll area, while the title and button rows
		// keep their own.
		outer->addWidget(scrollArea, 1);

		bottomWidget = named<QWidget>(form, "bottomWidget");
		auto *bottomLayout = boxOf<QVBoxLayout>(bottomWidget, "verticalLayout_2", 0, QMargins(0, 0, 0, 0));
		lineView = named<QFrame>(bottomWidget, "lineView");
		lineView->setFrameShape(QFrame::HLine);
		lineView->setFrameShadow(QFrame::Plain);
		bottomLayout->addWidget(lineView);
		bottomButtonWidget = named<QWidget>(bottomWidget, "bottomButtonWidget");
		horizontalLayout_3 =
			boxOf<QHBoxLayout>(bottomButtonWidget, "horizontalLayout_3", 10, QMargins(0, 0, 30, 0));
		horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
		cancelButton = named<QPushButton>(bottomButtonWidget, "cancelButton");
		cancelButton->setFocusPolicy(Qt::NoFocus);
		rehearsalButton = named<QPushButton>(bottomButtonWidget, "rehearsalButton");
		okButton = named<QPushButton>(bottomButtonWidget, "okButton");
		okButton->setFocusPolicy(Qt::NoFocus);
		for (QPushButton *button : {cancelButton, rehearsalButton, okButton}) {
			// In a dialog, an auto-default button can be pressed by Enter from another field.
			// Turning this off keeps Enter in the title from saving or cancelling.
			button->setAutoDefault(false);
			horizontalLayout_3->addWidget(button);
		}
		bottomLayout->addWidget(bottomButtonWidget);
		outer->addWidget(bottomWidget);

		retranslateUi();
	}

	// The title and kids labels are left out: initUI sets them, because their text is wrapped in
	// the required-field markup.
	void retranslateUi()
	{
		scheduleLabel->setText(yli_text("LiveInfo.Youtube.scheduled.title"));
		publicLabel->setText(yli_text("LiveInfo.Youtube.privacy"));
		categoryLabel->setText(yli_text("LiveInfo.Base.Category"));
		describeLabel->setText(yli_text("LiveInfo.Base.Description"));
		latencyTitle->setText(yli_text("LiveInfo.latency.Title"));
		radioButton_normal->setText(yli_text("LiveInfo.latency.normal"));
		radioButton_low->setText(yli_text("LiveInfo.latency.low"));
		radioButton_ultraLow->setText(yli_text("LiveInfo.latency.ultra.low"));
		ultraLowTipLabel->setText(yli_text("LiveInfo.latency.ultra.low.tip"));
		thumbnailLabel->setText(yli_text("LiveInfo.Youtube.Thumbnail"));
		thumDetailLabel->setText(yli_text("2MB text only"));
		kidsRadioButton->setText(yli_text("LiveInfo.Kids.ForKids"));
		notKidsRadioButton->setText(yli_text("LiveInfo.Kids.Not.ForKids"));
		hlsTipLabel->setText(yli_text("youtube.liveinfo.hls.tip"));
		cancelButton->setText(yli_text("Cancel"));
		rehearsalButton->setText(yli_text("Rehearsal"));
		okButton->setText(yli_text("OK"));
	}
};

// Serves both as the text to add and as the text to search for. After a change here, descriptions
// carrying the former wording no longer match and would receive the new stamp as well.
QString VTOLiveInfoYoutube::stampText()
{
	return QStringLiteral("This stream is created with #VeltoCast");
}

// m_platform is null when the platform passed in is not a YouTube one, which is why the methods
// test it before use. The order matters: widgets first, then temporary data, then initUI, which
// reads both.
VTOLiveInfoYoutube::VTOLiveInfoYoutube(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), ui(std::make_unique<Form>()),
	  m_platform(qobject_cast<VTOPlatformYoutube *>(platform))
{
	log_info(false, k_module, __FILE__, __LINE__, "Youtube liveinfo Will show");
	auto *contentLayout = new QVBoxLayout(content());
	contentLayout->setContentsMargins(0, 0, 0, 0);
	contentLayout->setSpacing(0);
	ui->setupUi(content());
	// Added once the form exists: the form's widgets polished while being
	// built would otherwise keep the plain look.
	vto_add_css(this, {QStringLiteral("VTOLiveInfoYoutube")});
	contentLayout->addWidget(ui->form);
	setWindowTitle(ui->form->windowTitle());
	// Matches slots named on_object_signal with the object names of child widgets, so it has to
	// come after setupUi has created and named them.
	QMetaObject::connectSlotsByName(this);
	setHasCloseButton(false);
	ui->sPushButton->setFocusPolicy(Qt::NoFocus);
	content()->setFocusPolicy(Qt::StrongFocus);

	// Has to run before initUI, whose first refresh already reads the temporary selection.
	if (m_platform)
		m_platform->initTempData();
	if (platform) {
		ui->dualWidget->setText(platform->getFixPlatformName());
		ui->dualWidget->setUUID(platform->getChannelUUID());
	}
	// Latency cannot be changed once the broadcast is running. The radios still show the current
	// value.
	ui->latencyRadioWidget->setEnabled(!yli_is_living());
	// Covers a broadcast that ended before the dialog opened; a later end arrives through the
	// receiveLiveStop signal connected in initUI.
	m_isLiveStopped = m_platform && m_platform->isLiveStopped();
	initUI();

	connect(ui->okButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::okButtonClicked);
	connect(ui->cancelButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::cancelButtonClicked);
	connect(ui->rehearsalButton, &QPushButton::clicked, this, &VTOLiveInfoYoutube::rehearsalButtonClicked);
	if (m_platform)
		m_platform->setLiveInfoDialog(this);
	updateStepTitle(ui->okButton);

	// addWidget appends, so taking the button out and adding it again turns cancel, rehearsal, OK
	// into rehearsal, OK, cancel.
	if (!yli_is_preparing()) {
		ui->horizontalLayout_3->removeWidget(ui->cancelButton);
		ui->horizontalLayout_3->addWidget(ui->cancelButton);
	}
	// A rehearsal is offered only before the start, and only when this channel is the single one
	// selected.
	ui->rehearsalButton->setVisible(yli_is_preparing() &&
					VTOChannelDataAPI::instance()->currentSelectedChannelsCount() == 1);
	// While live, the dialog stays with the running broadcast, so no other can be picked.
	ui->sPushButton->setButtonEnable(!yli_is_living());
	ui->thumbnailButton->setIgnoreMinimumSize(true);
	addFormLabelHelpIcon(ui->latencyTitle, QStringLiteral("<qt>%1</qt>").arg(tr("LiveInfo.latency.title.tip")),
			     ui->formLayout, this, &VTOLiveInfoYoutube::shown);
	// Called explicitly because initUI fills the form before it connects the change signals, so
	// that first filling did not set the button state through the combo boxes.
	doUpdateOkState();
	refreshThumbnailButton();
}

// The comparison matters when another dialog has registered itself with the platform in the
// meantime: its registration must survive the end of this one.
VTOLiveInfoYoutube::~VTOLiveInfoYoutube()
{
	if (m_platform && m_platform->getLiveInfoDialog() == this)
		m_platform->setLiveInfoDialog(nullptr);
}

void VTOLiveInfoYoutube::initUI()
{
	ui->liveTitleLabel->setText(QString::fromLatin1(k_yli_required_markup).arg(tr("LiveInfo.base.Title")));
	ui->kidsLabel->setText(QString::fromLatin1(k_yli_required_markup).arg(tr("LiveInfo.Kids.Title")));
	// Goes in behind the spacer from setupUi, hence to the right of the channel name.
	ui->horizontalLayout->addWidget(createResolutionButtonsFrame());
	ui->hiddenRadioButton->hide();
	ui->lineEditTitle->clear();
	ui->textEditDescribe->clear();
	ui->textEditDescribe->setPlaceholderText(tr("Live.info.Description"));
	ui->comboBoxPublic->clear();
	ui->comboBoxCategory->clear();

	// Fills the form before the connections below exist, so the first values do not count as user
	// edits.
	refreshUI();

	connect(ui->sPushButton, &QPushButton::pressed, this, &VTOLiveInfoYoutube::scheduleButtonClicked);
	connect(ui->sPushButton, &VTOScheduleCombox::menuItemClicked, this, &VTOLiveInfoYoutube::scheduleItemClick);
	connect(ui->kidsRadioButton, &QRadioButton::clicked, this, &VTOLiveInfoYoutube::setKidsRadioButtonClick);
	connect(ui->notKidsRadioButton, &QRadioButton::clicked, this, &VTOLiveInfoYoutube::setNotKidsRadioButtonClick);
	const std::pair<QRadioButton *, const char *> latencyRadios[] = {
		{ui->radioButton_normal, "Youtube radioButton normal click"},
		{ui->radioButton_low, "Youtube radioButton low click"},
		{ui->radioButton_ultraLow, "Youtube radioButton ultraLow click"},
	};
	// The init-capture copies the text pointer into the lambda, as C++17 does not allow a
	// structured binding to be captured by name. clicked comes from the user and not from
	// setChecked, so filling the form logs no step.
	for (const auto &[radio, step] : latencyRadios)
		connect(radio, &QRadioButton::clicked, this, [this, step = step] {
			yli_step(step);
			refreshUltraTipLabelVisible();
		});
	// Queued, so the handler replaces the text and opens alerts after the line edit has finished
	// its own change. By then the signal's argument may be outdated, so titleEdited reads the
	// current text from the widget.
	connect(ui->lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoYoutube::titleEdited,
		Qt::QueuedConnection);
	connect(ui->textEditDescribe, &QTextEdit::textChanged, this, &VTOLiveInfoYoutube::descriptionEdited,
		Qt::QueuedConnection);
	// Also fires while the refresh methods clear and refill the combo box, so the button state is
	// worked out again after a refill.
	connect(ui->comboBoxPublic, &QComboBox::currentIndexChanged, this, &VTOLiveInfoYoutube::doUpdateOkState);
	connect(ui->comboBoxCategory, &QComboBox::currentIndexChanged, this, &VTOLiveInfoYoutube::doUpdateOkState);
	if (m_platform) {
		// An expired login leaves nothing to save: closed in the emitting call.
		connect(
			m_platform, &VTOPlatformYoutube::closeDialogByExpired, this,
			[this] {
				// The loading view goes first, because the login may expire while a request of
				// this dialog is still pending.
				hideLoading();
				reject();
			},
			Qt::DirectConnection);
		// Nothing sets this back. From then on, OK and Rehearsal close the dialog without saving.
		connect(m_platform, &VTOPlatformYoutube::receiveLiveStop, this, [this] { m_isLiveStopped = true; });
	}
	connect(ui->thumbnailButton, &VTOSelectImageButton::takeButtonClicked, this,
		[] { yli_step("Youtube LiveInfo's Thumbnail Take Button"); });
	connect(ui->thumbnailButton, &VTOSelectImageButton::selectButtonClicked, this,
		[] { yli_step("Youtube LiveInfo's Thumbnail Select Button"); });
	connect(ui->thumbnailButton, &VTOSelectImageButton::imageSelected, this, &VTOLiveInfoYoutube::onImageSelected);
	// Queued, so the reply callback that emits the signal returns before the selection is changed
	// and the form filled again.
	connect(this, &VTOLiveInfoYoutube::loadingFinished, this, &VTOLiveInfoYoutube::selectScheduleCheck,
		Qt::QueuedConnection);
}

// ---- Opening ------------------------------------------------------------------------

void VTOLiveInfoYoutube::showEvent(QShowEvent *event)
{
	// A window shown again by the desktop (restored from minimised) loads nothing.
	if (event->spontaneous()) {
		VTOLiveInfoBase::showEvent(event);
		return;
	}
	// Put up before the request goes out, so the callbacks find it there to remove, even if one
	// were to run inside the call.
	showLoading(content());
	if (m_platform) {
		QPointer<VTOLiveInfoYoutube> self(this);
		// The loading runs as a chain: categories first, then the selected broadcast if there is
		// one, then the refill. Categories lead because refreshCategory can match the broadcast's
		// category id only against a filled list.
		m_platform->requestCategoryList(
			[self](bool ok) {
				if (!self || !self->m_platform)
					return;
				VTOPlatformYoutube *platform = self->m_platform;
				// The second request is skipped when the categories failed, when no broadcast id
				// is selected, and when the broadcast has already ended.
				if (ok && !platform->getSelectID().isEmpty() && !self->m_isLiveStopped) {
					platform->requestCurrentSelectData(
						[self](bool selected) {
							if (!self || !self->m_platform)
								return;
							self->m_platform->mergeSelectDataToScheduleList();
							self->refreshUI();
							self->hideLoading();
							// Before a start, a failed load still leaves the form open. During a
							// broadcast there would be no reliable values to edit, so the dialog
							// closes.
							if (selected || yli_is_preparing())
								emit self->loadingFinished();
							else
								self->reject();
						},
						self);
					return;
				}
				// The end of the chain without a second request. Here the result of the category
				// request alone decides whether the dialog stays open.
				platform->mergeSelectDataToScheduleList();
				self->refreshUI();
				self->hideLoading();
				if (ok || yli_is_preparing())
					emit self->loadingFinished();
				else
					self->reject();
			},
			this);
	}
	VTOLiveInfoBase::showEvent(event);
	emit shown();
}

// Runs after a successful opening and moves the selection to a scheduled broadcast if the
// channel's record says one was picked. With no schedules or no stored pick, the selection stays
// as it is.
void VTOLiveInfoYoutube::selectScheduleCheck()
{
	if (!m_platform)
		return;
	const std::vector<VTOYoutubeLiveinfoData> schedules = m_platform->getYoutubeScheduleList();
	if (schedules.empty())
		return;
	const QVariantMap stored = m_platform->syncChannelInfo().value(channel_data::g_selectedSchedule).toMap();
	if (stored.isEmpty())
		return;
	// The stored choice only says that a scheduled broadcast was picked;
	// the soonest one is offered.
	m_platform->setTempSelectID(schedules.front().id);
	refreshUI();
}

// ---- Filling the form ------------------------------------------------------------------

void VTOLiveInfoYoutube::refreshUI()
{
	// The radios come first: setChecked emits no clicked, but the combo refills further down do
	// run doUpdateOkState, which reads the kids choice. The thumbnail is not part of this refresh,
	// since refreshThumbnailButton also starts a download.
	refreshRadios();
	refreshTitleDescri();
	refreshPrivacy();
	refreshSchedulePopButton();
	refreshCategory();
	refreshLatency();
}

void VTOLiveInfoYoutube::refreshRadios()
{
	if (!m_platform)
		return;
	const VTOYoutubeLiveinfoData &data = m_platform->getTempSelectData();
	// Qt does not let the checked button of an exclusive group be unchecked directly. Checking the
	// hidden one is how both visible buttons become empty again.
	if (!data.isKidsChoiceMade)
		ui->hiddenRadioButton->setChecked(true);
	else if (data.isForKids)
		ui->kidsRadioButton->setChecked(true);
	else
		ui->notKidsRadioButton->setChecked(true);
}

void VTOLiveInfoYoutube::refreshTitleDescri()
{
	if (!m_platform)
		return;
	const VTOYoutubeLiveinfoData &data = m_platform->getTempSelectData();
	ui->lineEditTitle->setText(data.title);
	// setText leaves the cursor at the end, which would scroll a long title so that its beginning
	// is hidden.
	ui->lineEditTitle->setCursorPosition(0);
	// The stamp is shown beforehand, so the user sees what will be published. During a broadcast
	// the stored text appears unchanged.
	ui->textEditDescribe->setText(yli_is_preparing() ? yli_with_stamp(data.description) : data.description);
}

void VTOLiveInfoYoutube::refreshPrivacy()
{
	ui->comboBoxPublic->clear();
	if (!m_platform)
		return;
	// The two lists run in parallel: the key at an index belongs to the name at that index.
	// saveTempNormalData relies on this to turn the combo index back into a key.
	const std::vector<QString> names = m_platform->getPrivacyNames();
	const std::vector<QString> keys = m_platform->getPrivacyKeys();
	for (const QString &name : names)
		ui->comboBoxPublic->addItem(name);
	const QString &privacy = m_platform->getTempSelectData().privacyStatus;
	// Stops at the end of the shorter list. Without a match the first entry stays selected,
	// because a combo box selects the first item added to it.
	for (size_t i = 0; i < keys.size() && i < names.size(); ++i)
		if (keys[i].compare(privacy, Qt::CaseInsensitive) == 0) {
			ui->comboBoxPublic->setCurrentIndex(int(i));
			break;
		}
}

void VTOLiveInfoYoutube::refreshSchedulePopButton()
{
	if (!m_platform)
		return;
	const VTOYoutubeLiveinfoData &data = m_platform->getTempSelectData();
	// The new broadcast is always listed as "New", whatever title has been typed for it.
	ui->sPushButton->setTitleAndDetail(data.isNormalLive ? tr("New") : data.title, data.startTimeShort);
}

void VTOLiveInfoYoutube::refreshCategory()
{
	ui->comboBoxCategory->clear();
	if (!m_platform)
		return;
	const VTOPlatformYoutube::CategoryList &categories = m_platform->getCategoryList();
	const QString &categoryId = m_platform->getTempSelectData().categoryID;
	// With ids 1, 10 and 20, a stored 20 gives index 2 and an unknown id falls back to 0. An empty
	// list keeps -1, which selects nothing.
	int current = -1;
	for (size_t i = 0; i < categories.size(); ++i) {
		ui->comboBoxCategory->addItem(categories[i].second);
		if (current < 0 && categories[i].first.compare(categoryId, Qt::CaseInsensitive) == 0)
			current = int(i);
	}
	if (current < 0 && !categories.empty())
		current = 0;
	ui->comboBoxCategory->setCurrentIndex(current);
}

void VTOLiveInfoYoutube::refreshLatency()
{
	if (!m_platform)
		return;
	const VTOYoutubeLiveinfoData &data = m_platform->getTempSelectData();
	switch (data.latency) {
	case VTOYoutubeLiveinfoData::Latency::Low:
		ui->radioButton_low->setChecked(true);
		break;
	case VTOYoutubeLiveinfoData::Latency::Normal:
		ui->radioButton_normal->setChecked(true);
		break;
	case VTOYoutubeLiveinfoData::Latency::UltraLow:
		ui->radioButton_ultraLow->setChecked(true);
		break;
	}
	// YouTube offers no ultra-low latency with closed captions.
	ui->radioButton_ultraLow->setEnabled(!data.isCaptionsOn);
	// setChecked emits no clicked, so the tip has to be updated here as well as in the click
	// handler.
	refreshUltraTipLabelVisible();
}

void VTOLiveInfoYoutube::refreshUltraTipLabelVisible()
{
	ui->ultraLowTipLabel->setVisible(ui->radioButton_ultraLow->isChecked());
}

// Ultra-low is what remains when neither of the others is checked. refreshLatency always checks
// one of the three, so this holds once the form has been filled from a platform.
VTOYoutubeLiveinfoData::Latency VTOLiveInfoYoutube::getUILatency()
{
	if (ui->radioButton_normal->isChecked())
		return VTOYoutubeLiveinfoData::Latency::Normal;
	if (ui->radioButton_low->isChecked())
		return VTOYoutubeLiveinfoData::Latency::Low;
	return VTOYoutubeLiveinfoData::Latency::UltraLow;
}

void VTOLiveInfoYoutube::doUpdateOkState()
{
	// Spaces alone do not count as a title, and the hidden radio does not count as a kids choice.
	// An empty category list, as after a failed load, keeps both buttons disabled although the
	// dialog is open.
	const bool enabled = m_platform && !ui->lineEditTitle->text().trimmed().isEmpty() &&
			     !m_platform->getCategoryList().empty() &&
			     (ui->kidsRadioButton->isChecked() || ui->notKidsRadioButton->isChecked());
	ui->okButton->setEnabled(enabled);
	ui->rehearsalButton->setEnabled(enabled);
}

// ---- Edits ----------------------------------------------------------------------------

void VTOLiveInfoYoutube::titleEdited()
{
	// The cut comes before the removal. A title of 101 characters starting with "<" is first cut
	// to 100 and then loses the bracket, leaving 99.
	const QString typed = ui->lineEditTitle->text();
	QString title = typed;
	const bool tooLong = title.size() > k_yli_title_max;
	if (tooLong)
		title.truncate(k_yli_title_max);
	// Looks at what was typed, not at the shortened title, so a bracket that was cut off with the
	// excess still brings up its warning.
	const bool special = typed.contains(QLatin1Char('<')) || typed.contains(QLatin1Char('>'));
	if (special)
		title.remove(QLatin1Char('<')).remove(QLatin1Char('>'));
	if (title != typed) {
		// Without the blocker, the corrected text would queue another titleEdited. Because the
		// signal is held back, the button state is updated directly below.
		const QSignalBlocker blocker(ui->lineEditTitle);
		ui->lineEditTitle->setText(title);
	}
	// Comes after the correction, which may have emptied the title: "<>" becomes an empty text and
	// disables both buttons.
	doUpdateOkState();
	// By now the field holds the corrected title. One that was both too long and had brackets gets
	// both warnings, the length first.
	const QString channelName = platform() ? platform()->getChannelName() : QString();
	if (tooLong)
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Title.Length.Check.arg").arg(k_yli_title_max).arg(channelName),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
	if (special)
		VTOAlertView::warning(this, tr("Alert.Title"), tr("LiveInfo.Youtube.Title.Contain.Special.Text"),
				      QDialogButtonBox::Ok);
}

void VTOLiveInfoYoutube::descriptionEdited()
{
	const QString text = ui->textEditDescribe->toPlainText();
	if (text.size() > k_yli_description_max) {
		{
			// The inner scope ends the blocking before the warning appears. A text of 5003
			// characters becomes its first 5000 without queuing this handler again.
			const QSignalBlocker blocker(ui->textEditDescribe);
			ui->textEditDescribe->setText(text.left(k_yli_description_max));
			// setText puts the cursor at the start; this returns it to the end, where typing can
			// go on.
			ui->textEditDescribe->moveCursor(QTextCursor::End);
		}
		const QString channelName = platform() ? platform()->getChannelName() : QString();
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Youtube.Description.Length.Check.arg").arg(channelName),
				      QDialogButtonBox::Ok);
	}
	doUpdateOkState();
}

// Reached by a user's click and not by refreshRadios. The first click takes the check mark from
// the hidden button, which may be the last thing OK was waiting for.
void VTOLiveInfoYoutube::setKidsRadioButtonClick(bool)
{
	yli_step("VTOLiveInfoYoutube::setKidsRadioButtonClick");
	doUpdateOkState();
}

void VTOLiveInfoYoutube::setNotKidsRadioButtonClick(bool)
{
	yli_step("VTOLiveInfoYoutube::setNotKidsRadioButtonClick");
	doUpdateOkState();
}

// ---- The schedule drop-down -------------------------------------------------------------

void VTOLiveInfoYoutube::scheduleButtonClicked()
{
	yli_step("Youtube liveinfo schedule pop button click");
	// A press while the menu is open neither sends a second request nor resets the rows.
	if (!ui->sPushButton->isMenuHidden())
		return;
	// A single loading row fills the menu until the reply arrives and reloadScheduleList replaces
	// it.
	m_vecItemDatas.clear();
	VTOScheComboxItemData loading;
	loading.type = LoadingItem;
	loading.title = tr("LiveInfo.live.loading.scheduled");
	m_vecItemDatas.push_back(loading);
	if (m_platform) {
		QPointer<VTOScheduleCombox> button(ui->sPushButton);
		QPointer<VTOLiveInfoYoutube> self(this);
		// The result flag is ignored: after a failure the menu lists whatever schedules the
		// platform still holds, which also removes the loading row.
		m_platform->requestScheduleList(
			[self, button](bool) {
				// A menu the user closed meanwhile stays closed.
				if (!self || !button || button->isMenuInvalid() || button->isMenuHidden())
					return;
				self->reloadScheduleList();
			},
			ui->sPushButton, true);
	}
	ui->sPushButton->showScheduleMenu(m_vecItemDatas);
}

// Builds the rows for switching away from the current broadcast. With schedules A and B, editing A
// gives "New" and B; editing the new broadcast gives A and B.
void VTOLiveInfoYoutube::reloadScheduleList()
{
	m_vecItemDatas.clear();
	if (m_platform) {
		const QString &editedId = m_platform->getTempSelectID();
		for (const VTOYoutubeLiveinfoData &record : m_platform->getYoutubeScheduleList()) {
			if (record.id == editedId)
				continue;
			VTOScheComboxItemData item;
			item.id = record.id;
			item.title = record.title;
			item.type = ScheduleItem;
			item.timeText = record.startTimeUTC;
			m_vecItemDatas.push_back(item);
		}
		if (!m_platform->getTempSelectData().isNormalLive) {
			// The row's id is left unset, because an empty id is how scheduleItemClick recognises
			// the new broadcast.
			VTOScheComboxItemData item;
			item.title = tr("New");
			item.timeText = tr("New");
			item.type = NormalItem;
			m_vecItemDatas.insert(m_vecItemDatas.begin(), item);
		}
	}
	// Reached when the new broadcast is being edited and nothing is scheduled. The row is a
	// notice: its type makes scheduleItemClick ignore it.
	if (m_vecItemDatas.empty()) {
		VTOScheComboxItemData item;
		item.title = tr("New");
		item.timeText = tr("LiveInfo.Youtube.no.scheduled");
		item.type = NoScheduleItem;
		m_vecItemDatas.push_back(item);
	}
	ui->sPushButton->showScheduleMenu(m_vecItemDatas);
}

void VTOLiveInfoYoutube::scheduleItemClick(const QString &selectID)
{
	if (!m_platform)
		return;
	// The rows last shown are searched for the id, and the type test then drops the loading and
	// "no schedule" rows, which are not choices.
	const auto entry = std::find_if(m_vecItemDatas.begin(), m_vecItemDatas.end(),
					[&selectID](const VTOScheComboxItemData &item) { return item.id == selectID; });
	if (entry == m_vecItemDatas.end() || (entry->type != NormalItem && entry->type != ScheduleItem))
		return;
	// Picking the current broadcast again changes nothing, so edits already typed are not
	// overwritten by a refill.
	if (selectID == m_platform->getTempSelectID())
		return;
	// The new broadcast's unsaved edits come back when the user returns to it.
	if (m_platform->getTempSelectData().isNormalLive && entry->type == ScheduleItem)
		saveTempNormalData();
	// Must follow the saving above, which reads the widgets while they still hold the new
	// broadcast's values. The refreshes below then work from the new selection.
	m_platform->setTempSelectID(selectID);
	refreshThumbnailButton();
	// The new broadcast's category is already in its temporary record, so the form can be filled
	// without a request.
	if (selectID.isEmpty()) {
		refreshUI();
		return;
	}
	showLoading(content());
	QPointer<VTOLiveInfoYoutube> self(this);
	m_platform->requestCategoryID(
		[self](bool) {
			// The form is filled whether or not the category arrived; an unknown one falls back to
			// the first entry in refreshCategory.
			if (!self)
				return;
			self->refreshUI();
			self->hideLoading();
		},
		selectID, this, true);
}

// Keeps the edits of the new broadcast alone. Those made to a scheduled one are replaced by the
// next refill when the user switches away.
void VTOLiveInfoYoutube::saveTempNormalData()
{
	if (!m_platform)
		return;
	// A reference, so the assignments below write straight into the platform's record.
	VTOYoutubeLiveinfoData &normal = m_platform->getTempNormalData();
	normal.title = ui->lineEditTitle->text();
	normal.description = ui->textEditDescribe->toPlainText();
	const VTOPlatformYoutube::CategoryList &categories = m_platform->getCategoryList();
	const int categoryIndex = ui->comboBoxCategory->currentIndex();
	// refreshCategory adds the items in list order, so the combo index is also the list index. It
	// is -1 when nothing is selected, hence the test before the conversion to size_t.
	if (!categories.empty() && categoryIndex >= 0 && size_t(categoryIndex) < categories.size()) {
		normal.categoryID = categories[size_t(categoryIndex)].first;
	} else {
		log_warn(false, k_module, __FILE__, __LINE__, "category size invalid. all count:%d, currentIndex:%d",
			 int(categories.size()), categoryIndex);
		normal.categoryID = QStringLiteral("22");
	}
	const std::vector<QString> keys = m_platform->getPrivacyKeys();
	const int privacyIndex = ui->comboBoxPublic->currentIndex();
	// With no usable index, the record keeps the privacy it had.
	if (privacyIndex >= 0 && size_t(privacyIndex) < keys.size())
		normal.privacyStatus = keys[size_t(privacyIndex)];
	normal.latency = getUILatency();
	// Recorded separately from the answer, so that "not answered" and "not for kids" stay distinct
	// when refreshRadios reads them back.
	normal.isKidsChoiceMade = ui->kidsRadioButton->isChecked() || ui->notKidsRadioButton->isChecked();
	normal.isForKids = ui->kidsRadioButton->isChecked();
	normal.pixmap = ui->thumbnailButton->picture();
}

// ---- The thumbnail ------------------------------------------------------------------------

void VTOLiveInfoYoutube::refreshThumbnailButton()
{
	ui->thumDetailLabel->hide();
	if (!m_platform)
		return;
	// Shows the picture already held, so the button does not keep the previous broadcast's image
	// while the download runs.
	ui->thumbnailButton->updateImage(m_platform->getTempSelectData().pixmap, QSize());
	QPointer<VTOLiveInfoYoutube> self(this);
	m_platform->downloadThumImage(
		[self] {
			// Reads the selection again instead of remembering the one asked for. If the user has
			// switched meanwhile, the button shows the picture of the broadcast now being edited.
			if (self && self->m_platform)
				self->ui->thumbnailButton->updateImage(self->m_platform->getTempSelectData().pixmap,
								       QSize());
		},
		m_platform->getTempSelectData().thumbnailUrl, ui->thumbnailButton, false);
}

void VTOLiveInfoYoutube::onImageSelected(const QString &imageFilePath)
{
	// The chooser keeps the picture; the file is not needed any more.
	if (!imageFilePath.isEmpty() && QFile::exists(imageFilePath))
		QFile::remove(imageFilePath);
}

// ---- Buttons ----------------------------------------------------------------------------------

void VTOLiveInfoYoutube::okButtonClicked()
{
	yli_step("Youtube liveinfo OK Button Click");
	// Clears the choice of an earlier Rehearsal click whose save failed. During a broadcast the
	// flag is left alone, as it then describes the one running.
	if (m_platform && yli_is_preparing())
		m_platform->setIsRehearsal(false);
	saveDateWhenClickButton();
}

void VTOLiveInfoYoutube::rehearsalButtonClicked()
{
	yli_step("Youtube liveinfo Rehearsal Button Click");
	if (m_platform && yli_is_preparing())
		m_platform->setIsRehearsal(true);
	saveDateWhenClickButton();
}

void VTOLiveInfoYoutube::cancelButtonClicked()
{
	yli_step("Youtube liveinfo Cancel Button Click");
	reject();
}

void VTOLiveInfoYoutube::logStartResult(bool ok) const
{
	vto_log_fields_t fields = {{"platformName", "YouTube"}, {"startLiveStatus", ok ? "Success" : "Failed"}};
	// Held in a local variable because constData() points into it, and the pointer has to stay
	// good until log_ex returns.
	const QByteArray error = m_platform ? m_platform->getErrorText().toUtf8() : QByteArray();
	if (!ok)
		fields.push_back({"startLiveFailed", error.constData()});
	log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, k_module, __FILE__, __LINE__, fields,
	       ok ? "YouTube start live success" : "YouTube start live failed");
}

void VTOLiveInfoYoutube::saveDateWhenClickButton()
{
	// Tested before the loading state, so a click after the broadcast has ended closes the dialog
	// even while a request is pending.
	if (m_isLiveStopped || !m_platform) {
		log_info(false, k_module, __FILE__, __LINE__, "Youtube live stopped, ignore OK Button Click");
		reject();
		return;
	}
	// Keeps a second click from starting another save before the first has answered.
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "Youtube ignore OK Button Click, because is loading");
		return;
	}
	showLoading(content());

	// A copy, so the temporary selection itself is not touched by the assignments below.
	VTOYoutubeLiveinfoData record = m_platform->getTempSelectData();
	record.title = ui->lineEditTitle->text();
	record.description = ui->textEditDescribe->toPlainText();
	record.latency = getUILatency();
	record.pixmap = ui->thumbnailButton->picture();
	// Category, privacy and the kids choice are passed as the state of their controls; the other
	// edits travel in the record.
	bool isNeedUpdate = m_platform->isModifiedWithNewData(
		ui->comboBoxCategory->currentIndex(), ui->comboBoxPublic->currentIndex(),
		ui->kidsRadioButton->isChecked(), ui->notKidsRadioButton->isChecked(), record);
	// A broadcast started from here always carries the stamp.
	if (yli_is_preparing() && !record.description.contains(stampText())) {
		// Needed when the user has deleted the stamp: "Hi" is sent as "Hi" with the stamp on the
		// next line. The flag is set by hand because the comparison above ran on the text without
		// it.
		record.description = yli_with_stamp(record.description);
		isNeedUpdate = true;
	}
	// Emptied before the save, so that logStartResult cannot report the error of an earlier
	// attempt.
	m_platform->clearErrorText();
	QPointer<VTOLiveInfoYoutube> self(this);
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Youtube liveinfo Save %s",
				 ok ? "succeed" : "failed");
			// The status is read when the reply arrives, so the start result is logged only if the
			// broadcast is still being prepared then.
			if (yli_is_preparing())
				self->logStartResult(ok);
			// After a failure the dialog stays open with the edits in place, and the user can try
			// again.
			if (ok)
				self->accept();
		},
		isNeedUpdate, record, this);
}
