/*
 * Shows the ZIBBO live settings as a modal dialog and saves them through the channel's platform
 * object. The constructor builds the widgets, connects them and fills them from the live info the
 * platform holds; each real show then asks the service for fresh info and fills them again. OK
 * copies the fields into a copy of that info and passes it to saveSettings, and the dialog closes
 * as accepted only when the save succeeds. The platform pointer may be null, so it is checked
 * before use, and answers that come later hold the dialog through a QPointer.
 */
#include "VTOLiveInfoZibbo.h"

#include "VTOPlatformZibbo.h"

#include "VTOPlatformApi/VTOAPICommon.h"
#include "VTOPlatformApi/VTOPlatformApi.h"
#include "VTOPlatformApi/common/GuideButton.h"
#include "VTOPlatformApi/common/VTOLiveInfoDualWidget.h"
#include "VTOPlatformApi/common/VTOLiveInfoFormHelp.h"
#include "VTOPlatformApi/common/VTOSearchCombobox.h"
#include "VTOPlatformApi/common/VTOSelectImageButton.h"
#include "VTOPlatformApi/common/VTOTextCut.h"
#include "common/VTOWebPageOpener.h"
#include "log/log-wrappers.hpp"

#include <host-api/net-url-values.h>

#include <libjournal/journal.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOHelpIcon.h>
#include <libwidgetkit/VTOLineEdit.h>
#include <libwidgetkit/VTORadioButton.h>
#include <libwidgetkit/VTORadioButtonGroup.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/named-widget.hpp>

#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "VTOLiveInfoZibbo";
constexpr int k_zibbo_title_limit = 100;

// Asked anew at each use rather than remembered, so an answer arriving late follows the status of
// that moment. It decides the button order, whether a failed load closes the dialog and whether a
// save is logged as a start result.
bool zibbo_dialog_is_preparing()
{
	return VTOPlatformApi::instance()->getLiveStatus() == VTOPlatformApi::PrepareLive;
}

} // namespace

// A channel that is not a ZIBBO one gives 0, the same value as QDialog::Rejected, so callers see
// it as a cancel. The dialog lives on this stack frame and is destroyed on return, which is why
// its pending callbacks must not hold a plain pointer.
int VTOLiveInfoZibbo::exec(const QString &channelUUID, const QVariantMap &channelMap, QWidget *parent)
{
	VTOPlatformBase *platform = VTOPlatformApi::instance()->getPlatformById(channelUUID, channelMap);
	if (!qobject_cast<VTOPlatformZibbo *>(platform))
		return 0;
	VTOLiveInfoZibbo dialog(platform, parent);
	return dialog.exec();
}

// The order matters: buildForm creates the widgets the rest uses, initLiveInfo prepares the info
// before setupFields shows it, and the guide buttons go into the title row that buildForm made.
// The cast leaves m_platform null for a platform of another kind.
VTOLiveInfoZibbo::VTOLiveInfoZibbo(VTOPlatformBase *platform, QWidget *parent)
	: VTOLiveInfoBase(platform, parent), m_platform(qobject_cast<VTOPlatformZibbo *>(platform))
{
	vto_register_search_types();
	buildForm();
	// Added once the form exists, so that its widgets take the sheet's look.
	vto_add_css(this, {QStringLiteral("VTOLiveInfoZibbo")});

	connect(m_okButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::okButtonClicked);
	connect(m_cancelButton, &QPushButton::clicked, this, &VTOLiveInfoZibbo::cancelButtonClicked);
	updateStepTitle(m_okButton);
	m_dualWidget->setText(tr("zibbo.liveinfo.title"))->setUUID(platform ? platform->getChannelUUID() : QString());
	m_imageButton->setTipText(QStringLiteral("(1280x720)"));
	// Once the old thumbnail was deleted the service must be told, also when
	// a new picture is chosen after.
	m_imageButton->setDeleteButtonEnabled(true);
	// While going live Cancel comes first, as a step back.
	if (!zibbo_dialog_is_preparing()) {
		// buildForm adds Cancel, then OK. Taking Cancel out and adding it again moves it to the
		// end, giving OK, Cancel; removeWidget touches the layout only, the button keeps its
		// parent.
		m_buttonLayout->removeWidget(m_cancelButton);
		m_buttonLayout->addWidget(m_cancelButton);
	}

	if (m_platform) {
		// The platform holds this as a raw pointer, so the destructor has to take it back.
		m_platform->receiverWidget = this;
		m_platform->initLiveInfo();
	}
	setupFields();
	setupGuideButton();
	// shown is emitted on each show event, also when the window is restored; the single-shot
	// connection lets the help icon react to the first one only.
	addFormLabelHelpIcon(m_categoryLabel, tr("zibbo.category.tooltip"), m_formLayout, this,
			     &VTOLiveInfoZibbo::shown, Qt::SingleShotConnection);
	addFormLabelHelpIcon(m_ageLabel, tr("zibbo.age.limit.tooltip"), m_formLayout, this, &VTOLiveInfoZibbo::shown,
			     Qt::SingleShotConnection);
	addFormLabelHelpIcon(m_moneyLabel, tr("zibbo.need.money.tooltip"), m_formLayout, this, &VTOLiveInfoZibbo::shown,
			     Qt::SingleShotConnection);
	vto_format_help_icon_tooltips(content(), this);
}

// Creates and lays out the widgets and sets their fixed texts; connections and values follow in
// setupFields. The object names are more than labels: setupFields finds the chat buttons by name,
// and style sheets can select widgets by them, so a renamed widget may lose its function or its
// look.
void VTOLiveInfoZibbo::buildForm()
{
	setWindowTitle(tr("LiveInfo.liveinformation"));
	QWidget *form = content();
	if (form->objectName().isEmpty())
		form->setObjectName(QStringLiteral("VTOLiveInfoZibbo"));
	form->resize(543, 438);
	auto *verticalLayout = vto::ui::named_layout<QVBoxLayout>(form, "verticalLayout", 0, {0, 0, 0, 0});

	auto *titleWidget = vto::ui::named<QWidget>(form, "titleWidget");
	m_titleLayout = vto::ui::named_layout<QHBoxLayout>(titleWidget, "horizontalLayout", 0, {24, 18, 24, 6});
	m_dualWidget = vto::ui::named<VTOLiveInfoDualWidget>(titleWidget, "dualWidget");
	m_titleLayout->addWidget(m_dualWidget);
	// The expanding spacer takes the free width, so what setupGuideButton appends after it ends up
	// at the right edge.
	m_titleLayout->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
	verticalLayout->addWidget(titleWidget);

	auto *scrollArea = vto::ui::named<QScrollArea>(form, "scrollArea");
	// Lets the content follow the width of the view; with the horizontal bar off, a fixed content
	// width could be cut without a way to scroll to it.
	scrollArea->setWidgetResizable(true);
	scrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	// The rows fit the dialog's width; only a tall form scrolls.
	scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	auto *scrollContent = vto::ui::named<QWidget>(scrollArea, "scrollAreaWidgetContents_2");
	scrollContent->setGeometry(0, 0, 541, 350);
	auto *scrollLayout = vto::ui::named_layout<QVBoxLayout>(scrollContent, "verticalLayout_3", 0, {0, 0, 0, 0});

	auto *thumWidget = vto::ui::named<QWidget>(scrollContent, "thumWidget");
	auto *thumLayout = vto::ui::named_layout<QVBoxLayout>(thumWidget, "verticalLayout_4", 6, {0, 0, 0, 0});
	m_imageButton = vto::ui::named<VTOSelectImageButton>(thumWidget, "thumbnailButton");
	thumLayout->addWidget(m_imageButton, 0, Qt::AlignHCenter);
	m_thumDetailLabel = vto::ui::named<QLabel>(thumWidget, "thumDetailLabel");
	m_thumDetailLabel->setText(tr("zibbo.thum.tip"));
	thumLayout->addWidget(m_thumDetailLabel, 0, Qt::AlignHCenter | Qt::AlignTop);
	thumLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	scrollLayout->addWidget(thumWidget, 0, Qt::AlignTop);

	auto *midwidget = vto::ui::named<QWidget>(scrollContent, "midwidget");
	m_formLayout = new QFormLayout(midwidget);
	m_formLayout->setObjectName(QStringLiteral("formLayout"));
	m_formLayout->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
	m_formLayout->setRowWrapPolicy(QFormLayout::DontWrapRows);
	m_formLayout->setLabelAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_formLayout->setFormAlignment(Qt::AlignLeft | Qt::AlignTop);
	m_formLayout->setHorizontalSpacing(10);
	m_formLayout->setVerticalSpacing(10);
	m_formLayout->setContentsMargins(27, 0, 14, 20);

	m_liveTitleLabel = vto::ui::named<QLabel>(midwidget, "liveTitleLabel");
	m_liveTitleLabel->setText(tr("LiveInfo.base.Title"));
	m_lineEditTitle = vto::ui::named<VTOLineEdit>(midwidget, "lineEditTitle");
	m_lineEditTitle->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
	m_lineEditTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	m_lineEditTitle->setPlaceholderText(tr("zibbo.title.placeholder"));
	m_formLayout->addRow(m_liveTitleLabel, m_lineEditTitle);

	m_categoryLabel = vto::ui::named<QLabel>(midwidget, "leftTitle_category");
	m_categoryLabel->setText(tr("LiveInfo.Base.Category"));
	m_lineEditCategory = vto::ui::named<VTOSearchCombobox>(midwidget, "lineEditCategory");
	m_lineEditCategory->setPlaceholderText(tr("LiveInfo.Twitch.Category.Placeholder"));
	m_formLayout->addRow(m_categoryLabel, m_lineEditCategory);

	m_ageLabel = vto::ui::named<QLabel>(midwidget, "leftTitle_age");
	m_ageLabel->setText(tr("zibbo.age.limit"));
	auto *ageWidget = vto::ui::named<QWidget>(midwidget, "widget_2");
	auto *ageLayout = vto::ui::named_layout<QHBoxLayout>(ageWidget, "horizontalLayout_7", 5, {0, 0, 0, 0});
	m_ageCheckBox = vto::ui::named<VTOCheckBox>(ageWidget, "age_checkbox");
	m_ageCheckBox->setText(tr("zibbo.age.limit.content"));
	m_ageButton = vto::ui::named<QPushButton>(ageWidget, "pushButton_age");
	m_ageButton->setText(tr("Notice.Bottom.Learn.Button.Text"));
	ageLayout->addWidget(m_ageCheckBox);
	ageLayout->addWidget(m_ageButton);
	// The stretch takes the spare width and keeps the check box and its button together at the
	// left.
	ageLayout->addStretch();
	m_formLayout->addRow(m_ageLabel, ageWidget);

	m_moneyLabel = vto::ui::named<QLabel>(midwidget, "leftTitle_money");
	m_moneyLabel->setText(tr("zibbo.need.money"));
	m_moneyCheckBox = vto::ui::named<VTOCheckBox>(midwidget, "money_checkbox");
	m_moneyCheckBox->setText(tr("zibbo.need.money.content"));
	m_formLayout->addRow(m_moneyLabel, m_moneyCheckBox);

	auto *chatLabel = vto::ui::named<QLabel>(midwidget, "leftTitle_chat");
	chatLabel->setText(tr("zibbo.chat.limit"));
	m_chatWidget = vto::ui::named<QWidget>(midwidget, "ageRadioWidget");
	auto *chatLayout = vto::ui::named_layout<QHBoxLayout>(m_chatWidget, "horizontalLayout_4", 2, {0, 0, 0, 0});
	// The names of the three chat buttons are looked up again in setupFields, so they must be
	// changed in both places.
	auto *chatAll = vto::ui::named<VTORadioButton>(m_chatWidget, "radioButton_chat_all");
	chatAll->setText(tr("zibbo.chat.limit.all"));
	auto *chatFollow = vto::ui::named<VTORadioButton>(m_chatWidget, "radioButton_chat_follow");
	chatFollow->setText(tr("zibbo.chat.limit.followers"));
	auto *followHelp = vto::ui::named<VTOHelpIcon>(m_chatWidget, "label");
	followHelp->setToolTip(tr("zibbo.chat.limit.followers.tooltip"));
	auto *chatManager = vto::ui::named<VTORadioButton>(m_chatWidget, "radioButton_chat_manager");
	chatManager->setToolTip(tr("zibbo.chat.limit.admin.tooltip"));
	chatManager->setText(tr("zibbo.chat.limit.admin"));
	auto *managerHelp = vto::ui::named<VTOHelpIcon>(m_chatWidget, "label_2");
	managerHelp->setToolTip(tr("zibbo.chat.limit.admin.tooltip"));
	chatLayout->addWidget(chatAll);
	chatLayout->addSpacing(18);
	chatLayout->addWidget(chatFollow);
	chatLayout->addWidget(followHelp);
	chatLayout->addSpacing(18);
	chatLayout->addWidget(chatManager);
	chatLayout->addWidget(managerHelp);
	chatLayout->addStretch();
	m_formLayout->addRow(chatLabel, m_chatWidget);

	auto *clipLabel = vto::ui::named<QLabel>(midwidget, "label_clip");
	clipLabel->setText(tr("zibbo.clip.title"));
	auto *clipWidget = vto::ui::named<QWidget>(midwidget, "widget");
	auto *clipLayout = vto::ui::named_layout<QHBoxLayout>(clipWidget, "horizontalLayout_2", 18, {0, 0, 0, 0});
	m_clipAllow = vto::ui::named<VTORadioButton>(clipWidget, "radioButton_clip_allow");
	m_clipAllow->setText(tr("zibbo.clip.allow"));
	m_clipNotAllow = vto::ui::named<VTORadioButton>(clipWidget, "radioButton_clip_not_allow");
	m_clipNotAllow->setText(tr("zibbo.clip.not.allow"));
	clipLayout->addWidget(m_clipAllow);
	clipLayout->addWidget(m_clipNotAllow);
	clipLayout->addStretch();
	m_formLayout->addRow(clipLabel, clipWidget);
	// Takes the height left over, so that the rows stay at the top when the form is taller than
	// they need.
	m_formLayout->addItem(new QSpacerItem(20, 1, QSizePolicy::Minimum, QSizePolicy::Expanding));
	scrollLayout->addWidget(midwidget);
	// Set after the content has its layout and children: QScrollArea expects the layout to be
	// there before setWidget. The scroll area owns the content from here on.
	scrollArea->setWidget(scrollContent);
	verticalLayout->addWidget(scrollArea);

	auto *bottomWidget = vto::ui::named<QWidget>(form, "bottomWidget");
	auto *bottomLayout = vto::ui::named_layout<QVBoxLayout>(bottomWidget, "verticalLayout_2", 0, {0, 0, 0, 0});
	bottomLayout->addWidget(vto::ui::named<QWidget>(bottomWidget, "lineView"));
	auto *buttons = vto::ui::named<QWidget>(bottomWidget, "bottomButtonWidget");
	m_buttonLayout = vto::ui::named_layout<QHBoxLayout>(buttons, "horizontalLayout_3", 10, {0, 0, 30, 0});
	m_cancelButton = vto::ui::named<QPushButton>(buttons, "cancelButton");
	m_cancelButton->setText(tr("Cancel"));
	// Without a focus policy a click or Tab does not move the keyboard focus here, so the field
	// being edited keeps it. The same holds for OK.
	m_cancelButton->setFocusPolicy(Qt::NoFocus);
	m_cancelButton->setProperty("useFor", QStringLiteral("Cancel"));
	m_okButton = vto::ui::named<QPushButton>(buttons, "okButton");
	m_okButton->setText(tr("OK"));
	m_okButton->setFocusPolicy(Qt::NoFocus);
	m_okButton->setProperty("useFor", QStringLiteral("Ok"));
	m_buttonLayout->addWidget(m_cancelButton);
	m_buttonLayout->addWidget(m_okButton);
	bottomLayout->addWidget(buttons, 0, Qt::AlignRight);
	verticalLayout->addWidget(bottomWidget);
}

// Runs once, after buildForm. It groups the chat buttons, connects the signals and ends with the
// first fill of the fields.
void VTOLiveInfoZibbo::setupFields()
{
	// Replaces the plain label by rich text with a red asterisk: the title is required, and
	// doUpdateOkState keeps OK off while it is blank.
	m_liveTitleLabel->setText(QStringLiteral("<html><head/><body><p style='white-space: pre-wrap;'>%1<span "
						 "style='color:#c34151;font-weight:normal;'>*</span></p></body></html>")
					  .arg(tr("LiveInfo.base.Title")));
	m_lineEditTitle->setText(QString());
	// The ids are the link between the buttons and the service's group names: refreshUI maps a
	// name to an id with getChatGroupIndex, and okButtonClicked maps it back with
	// getChatGroupName. Both have to agree with 0 for all, 1 for followers and 2 for managers.
	m_chatGroup = new VTORadioButtonGroup(m_chatWidget);
	m_chatGroup->addButton(m_chatWidget->findChild<VTORadioButton *>(QStringLiteral("radioButton_chat_all")), 0);
	m_chatGroup->addButton(m_chatWidget->findChild<VTORadioButton *>(QStringLiteral("radioButton_chat_follow")), 1);
	m_chatGroup->addButton(m_chatWidget->findChild<VTORadioButton *>(QStringLiteral("radioButton_chat_manager")),
			       2);

	// Queued, so the line edit has finished its own change before titleEdited may replace the text
	// or open an alert. Several queued calls do no harm, as each reads the text of the moment:
	// once one has cut it, the next finds nothing to cut.
	connect(m_lineEditTitle, &QLineEdit::textChanged, this, &VTOLiveInfoZibbo::titleEdited, Qt::QueuedConnection);
	// A change of choice toggles two buttons, so this runs twice; the second run only computes the
	// same state again.
	connect(m_chatGroup, &QButtonGroup::idToggled, this, [this] { doUpdateOkState(); });
	connect(m_imageButton, &VTOSelectImageButton::takeButtonClicked, this, [] {
		vto_ui_step(false, k_module, "Zibbo LiveInfo's Thumbnail Take Button", "Click", __FILE__, __LINE__);
	});
	connect(m_imageButton, &VTOSelectImageButton::selectButtonClicked, this, [] {
		vto_ui_step(false, k_module, "Zibbo LiveInfo's Thumbnail Select Button", "Click", __FILE__, __LINE__);
	});
	// Only ever set to true here, and handed to saveSettings on OK. Choosing a new picture
	// afterwards does not undo it.
	connect(m_imageButton, &VTOSelectImageButton::deleteButtonClicked, this, [this] { m_deletePressed = true; });
	connect(
		m_ageButton, &QPushButton::clicked, this,
		[] { vto::openWebPage(QUrl(g_vtoZibboStudioHost() + QStringLiteral("/content-guidelines"))); },
		Qt::DirectConnection);
	if (m_platform) {
		// Runs inside the platform's emit, so the dialog is already rejected when the emit
		// returns. The loading display is taken down first because no answer may come to do it.
		connect(
			m_platform, &VTOPlatformZibbo::closeDialogByExpired, this,
			[this] {
				hideLoading();
				reject();
			},
			Qt::DirectConnection);
		// A search goes round through signals: the typed text goes to the platform, and its
		// results come back to the combo box through onGetCategory. The dialog itself does not
		// handle them.
		connect(m_lineEditCategory, &VTOSearchCombobox::startSearchText, m_platform,
			&VTOPlatformZibbo::requestSearchCategory);
		connect(m_platform, &VTOPlatformZibbo::onGetCategory, m_lineEditCategory,
			&VTOSearchCombobox::receiveSearchData);
	}
	// Has to be last, since it uses the chat group and its ids.
	refreshUI();
}

// Builds the row at the right of the title: the link to the studio, a separator and the resolution
// buttons. The container's parent is the dialog's content, so it is freed with the dialog.
void VTOLiveInfoZibbo::setupGuideButton()
{
	auto *guideBackView = new QWidget(content());
	guideBackView->setObjectName(QStringLiteral("guideBackView"));
	auto *layout = new QHBoxLayout(guideBackView);
	layout->setContentsMargins(0, 0, 25, 0);
	layout->setSpacing(10);
	auto *manage = new GuideButton(tr("zibbo.goto.studio"), false, guideBackView,
				       [] { vto::openWebPage(QUrl(g_vtoZibboStudioHost())); });
	manage->setObjectName(QStringLiteral("manageButton"));
	manage->setProperty("showHandCursor", true);
	layout->addWidget(manage, 0, Qt::AlignRight | Qt::AlignVCenter);
	layout->addWidget(vto::ui::named<QWidget>(guideBackView, "lineView"), 0, Qt::AlignCenter);
	layout->addWidget(createResolutionButtonsFrame(false));
	m_titleLayout->addWidget(guideBackView);
}

// Writes the platform's live info into the fields, replacing whatever was typed. It runs once from
// setupFields and again after each load. Without a platform the fields stay as built.
void VTOLiveInfoZibbo::refreshUI()
{
	if (!m_platform)
		return;
	refreshThumButton();
	const VTOZibboLiveinfoData info = m_platform->getLiveInfo();
	{
		// A blocked textChanged keeps titleEdited from running, so a long title from the service
		// brings up no length alert that the user did not cause. The inner scope ends the block
		// right after the one call that needs it.
		const QSignalBlocker blocker(m_lineEditTitle);
		m_lineEditTitle->setText(info.title);
	}
	// setText leaves the cursor at the end, where a long title would show its tail; position 0
	// shows its beginning.
	m_lineEditTitle->setCursorPosition(0);
	m_lineEditCategory->setSelectData({info.categoryId, info.categoryName, info.categoryLogoUrl});
	m_ageCheckBox->setChecked(info.adult);
	m_moneyCheckBox->setChecked(info.paidPromotion);
	// Of these two calls exactly one is setChecked(true), so either value leaves a choice: with
	// clipActive false it is the second that checks its button.
	m_clipAllow->setChecked(info.clipActive);
	m_clipNotAllow->setChecked(!info.clipActive);
	// button() is null for an index without a button. Then nothing is newly checked, and with no
	// earlier choice OK stays disabled.
	if (QAbstractButton *chat = m_chatGroup->button(VTOPlatformZibbo::getChatGroupIndex(info.chatAvailableGroup)))
		chat->setChecked(true);
	// Called directly because the blocked title change does not lead to it.
	doUpdateOkState();
}

// Loads the live info each time the dialog is shown by the application. The fields filled by the
// constructor are visible under the loading display until the answer comes.
void VTOLiveInfoZibbo::showEvent(QShowEvent *event)
{
	// A window shown again by the desktop (restored from minimised) loads nothing.
	if (!event->spontaneous() && m_platform) {
		// Comes before the request, so that the state is set even if the answer arrives at once;
		// okButtonClicked ignores clicks as long as it lasts.
		showLoading(content());
		const QPointer<VTOLiveInfoZibbo> self(this);
		m_platform->requestLiveInfo(this, [self](bool ok) {
			if (!self)
				return;
			// Done for a failed load too: the fields then show the info the platform still has.
			// The loading display has to go before a possible reject.
			self->refreshUI();
			self->hideLoading();
			// While going live a failed load leaves the form open for OK or Cancel.
			if (!ok && !zibbo_dialog_is_preparing())
				self->reject();
		});
	}
	// Outside the condition, as the base class and the listeners of shown get every show event,
	// also a restore.
	VTOLiveInfoBase::showEvent(event);
	emit shown();
}

// Shows the current thumbnail from its cached file, or fetches it into that file first. With no
// address the button keeps the picture it has.
void VTOLiveInfoZibbo::refreshThumButton()
{
	const QString url = m_platform ? m_platform->getLiveInfo().thumbnailUrl : QString();
	if (url.isEmpty())
		return;
	// The file path is derived from the address, so the same thumbnail finds its file again and a
	// changed address leads to another one.
	const QString path = getMd5ImagePath(url);
	// The cached picture of the current thumbnail, as the last upload or download left it.
	if (QFileInfo::exists(path)) {
		m_imageButton->setImagePath(path);
		return;
	}
	const QPointer<VTOLiveInfoZibbo> self(this);
	// The download writes to the path computed above, and the answer is used only if that is still
	// the current path. If address A is loading when the info changes to B, A's file no longer
	// matches the path of B and is not shown.
	VTOAPICommon::downloadImageAsync(
		this, url,
		[self](bool ok, const QString &file) {
			if (!self || !self->m_platform)
				return;
			if (!ok) {
				log_info(false, k_module, __FILE__, __LINE__, "download user icon failed");
				return;
			}
			// A newer thumbnail address makes this download stale.
			if (getMd5ImagePath(self->m_platform->getLiveInfo().thumbnailUrl) == file)
				self->m_imageButton->setImagePath(file);
		},
		false, path);
}

// Cuts an overlong title to the limit, then updates OK, then tells the user. Both texts are kept,
// as the alert depends on whether something was cut.
void VTOLiveInfoZibbo::titleEdited()
{
	const QString text = m_lineEditTitle->text();
	const QString cut = vto_cut_text(text, k_zibbo_title_limit);
	if (cut != text) {
		// Without the block, putting back the cut text would queue another call of this slot.
		const QSignalBlocker blocker(m_lineEditTitle);
		m_lineEditTitle->setText(cut);
	}
	// Before the alert, so that field and button already agree with the cut text while the alert
	// is open.
	doUpdateOkState();
	if (cut.size() < text.size())
		VTOAlertView::warning(this, tr("Alert.Title"),
				      tr("LiveInfo.Title.Length.Check.arg")
					      .arg(k_zibbo_title_limit)
					      .arg(m_platform ? m_platform->getChannelName() : QString()),
				      QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

// OK needs a title with more than white space and a chosen chat group: "  " keeps it off, " a "
// turns it on. Trimming serves the test only; the title is saved as typed.
void VTOLiveInfoZibbo::doUpdateOkState()
{
	m_okButton->setEnabled(!m_lineEditTitle->text().trimmed().isEmpty() && m_chatGroup->checkedButton());
}

// Clears the pointer only if it is still this dialog's. Another dialog may have registered itself
// since, and its entry must stay.
VTOLiveInfoZibbo::~VTOLiveInfoZibbo()
{
	if (m_platform && m_platform->receiverWidget == this)
		m_platform->receiverWidget = nullptr;
}

void VTOLiveInfoZibbo::cancelButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo Cancel Button Click", "Click", __FILE__, __LINE__);
	reject();
}

// Logs one line for the outcome of going live, with the error text added only on failure. The byte
// arrays are named locals because the fields are given their constData() pointers, which must stay
// valid until log_ex has returned.
void VTOLiveInfoZibbo::logStartResult(bool ok) const
{
	const QByteArray error = m_platform ? m_platform->getLastErrorText().toUtf8() : QByteArray();
	const QByteArray channel = m_platform ? m_platform->getSubChannelId().toUtf8() : QByteArray();
	vto_log_fields_t fields = {{"platformName", "ZIBBO"}, {"startLiveStatus", ok ? "Success" : "Failed"}};
	if (!ok)
		fields.push_back({"startLiveFailed", error.constData()});
	fields.push_back({"channelID", channel.constData()});
	log_ex(false, ok ? VTO_LOG_INFO : VTO_LOG_ERROR, "Platform/Zibbo", __FILE__, __LINE__, fields,
	       ok ? "Zibbo start live success" : "Zibbo start live failed");
}

void VTOLiveInfoZibbo::okButtonClicked()
{
	vto_ui_step(false, k_module, "Zibbo liveinfo OK Button Click", "Click", __FILE__, __LINE__);
	// Without a platform there is nothing to save to, so OK ends the dialog as a cancel.
	if (!m_platform) {
		reject();
		return;
	}
	// Covers both the load started by showEvent and a save still running: a second click cannot
	// start a second save, nor save fields that the load is about to replace.
	if (isLoading()) {
		log_info(false, k_module, __FILE__, __LINE__, "Zibbo ignore OK Button Click, because is loading");
		return;
	}
	// Starts from a copy of the present info, so that values without a field in the form, such as
	// liveId, are kept. The platform's own info is not changed by the lines below.
	VTOZibboLiveinfoData data = m_platform->getLiveInfo();
	data.title = m_lineEditTitle->text();
	data.adult = m_ageCheckBox->checkState() == Qt::Checked;
	data.paidPromotion = m_moneyCheckBox->checkState() == Qt::Checked;
	// checkedId() would be -1 with nothing chosen; doUpdateOkState keeps OK disabled in that case.
	data.chatAvailableGroup = VTOPlatformZibbo::getChatGroupName(m_chatGroup->checkedId());
	const VTOSearchData &category = m_lineEditCategory->selectData();
	data.categoryId = category.id;
	data.categoryName = category.name;
	data.categoryLogoUrl = category.imgUrl;
	data.clipActive = m_clipAllow->isChecked();
	// Drops the text of an earlier attempt, so that a failure logged by logStartResult does not
	// carry an old reason.
	m_platform->clearLastErrorText();
	showLoading(content());
	QPointer<VTOLiveInfoZibbo> self(this);
	// The dialog stays open while the save runs. On failure only the loading display goes and the
	// user's entries remain for another try; on success accept() ends exec(). The dialog may have
	// closed in the meantime, for example by an expired login, so self is tested first.
	m_platform->saveSettings(
		[self](bool ok) {
			if (!self)
				return;
			self->hideLoading();
			log_info(false, k_module, __FILE__, __LINE__, "Zibbo liveinfo Save %s",
				 ok ? "succeed" : "failed");
			// Only a save made while going live counts as a start attempt; an ordinary edit of the
			// settings logs just the line above.
			if (zibbo_dialog_is_preparing())
				self->logStartResult(ok);
			if (ok)
				self->accept();
		},
		data, m_imageButton->getImagePath(), this, m_deletePressed);
}
