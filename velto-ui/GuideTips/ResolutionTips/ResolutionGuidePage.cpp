// The guide dialog: one row per destination, the confirmation, the apply,
// and the rows' state while outputs are busy.

#include "ResolutionGuidePage.h"

#include "B2BResolutionGuideItem.h"
#include "ResolutionGuideItem.h"

#include "VTOPlatformApi/VTOPlatformApi.h"
#include "channels/ChannelsDataApi/ChannelCommonFunctions.h"
#include "channels/ChannelsDataApi/VTOChannelDataAPI.h"
#include "frontend-api/VTOLoginUserInfo.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOBasic.h"
#include "main/VTOMainView.h"
#include "velto-login/VTOLoginDataHandler.h"

#include <host-api/analog.h>
#include <host-api/host-api.h>
#include <libassetkit/downloader.h>
#include <libbasekit/basekit.h>
#include <libjournal/journal.h>
#include <libobs-vto/vertical-canvas.h>
#include <libwebfetch/webfetch.h>
#include <libwidgetkit/VTOAlertView.h>
#include <libwidgetkit/VTOImages.h>
#include <libwidgetkit/VTOStyle.h>
#include <libwidgetkit/VTOViews.h>

#include <obs.h>

#include <QButtonGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QImageReader>
#include <QJsonArray>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

constexpr const char *k_module = "ResolutionGuidePage";

// Holds the page without owning it. QPointer turns null by itself when the page is destroyed, so
// current() gives null instead of a dangling pointer. As a function static it is built on first
// use, with no dependence on start-up order.
QPointer<ResolutionGuidePage> &instance_pointer()
{
	static QPointer<ResolutionGuidePage> page;
	return page;
}

// Looks the key up in the "ResolutionGuidePage" translation context. When the loaded translations
// have no entry, Qt hands the key itself back, so a missing text shows as its key rather than as a
// blank.
QString tr_key(const char *key)
{
	return QCoreApplication::translate("ResolutionGuidePage", key);
}

// Builds a label under an object name. An empty alignment tests as false and leaves QLabel's
// default in place, which is what the plain column headings rely on.
QLabel *label(QWidget *parent, const char *name, Qt::Alignment alignment = {})
{
	auto *result = new QLabel(parent);
	result->setObjectName(QString::fromLatin1(name));
	if (alignment)
		result->setAlignment(alignment);
	return result;
}

} // namespace

// Plain pointers to the widgets that buildForm() creates. Nothing here is owned through this
// struct: each widget belongs to its Qt parent and goes with the page. The pointers are null until
// buildForm() has run, so it must come before any other use of ui.
struct ResolutionGuidePage::Form {
	QLabel *MainTitleLabel = nullptr;
	QLabel *SubtitleLabel = nullptr;
	QFrame *TabFrame = nullptr;
	QPushButton *B2BTab = nullptr;
	QLabel *B2BServerName = nullptr;
	QPushButton *updateButton = nullptr;
	QPushButton *otherTab = nullptr;
	// Its layout holds the stacked pages and, while the busy tip shows, one extra spacer that
	// updateSpace() adds and removes.
	QFrame *ContentFrame = nullptr;
	QVBoxLayout *ContentFrameLayout = nullptr;
	QStackedWidget *stackedWidget = nullptr;
	QFrame *B2BHeaderFrame = nullptr;
	QLabel *B2BIcon = nullptr;
	QLabel *B2BTemplateName = nullptr;
	QLabel *B2BFPS = nullptr;
	QLabel *B2BBitrate = nullptr;
	QLabel *B2BKeyFrameInterval = nullptr;
	QScrollArea *B2BScrollArea = nullptr;
	QVBoxLayout *B2BScrollLayout = nullptr;
	// Stays item 0 of B2BScrollLayout for the page's whole life; a refresh clears the layout from
	// item 1 onwards.
	QLabel *errorLabel = nullptr;
	QLabel *PlatformIcon = nullptr;
	QLabel *MiddleFrame = nullptr;
	QLabel *DescriptionLabel = nullptr;
	QScrollArea *ContentScrollArea = nullptr;
	// The last item is the frame with the "other" tip, and buildRows() inserts the destination
	// rows in front of it.
	QVBoxLayout *ScrollWidgetLayOut = nullptr;
	QLabel *OtherLabel = nullptr;
	QLabel *ResolutionOtherTipsLabel = nullptr;
	QPushButton *CloseBtn = nullptr;
};

ResolutionGuidePage::ResolutionGuidePage(QWidget *parent) : VTODialogView(parent), ui(std::make_unique<Form>())
{
	setObjectName(QStringLiteral("ResolutionGuidePage"));
	vto_add_css(this, {QStringLiteral("ResolutionGuidePage")});
	buildForm();
	setMoveInContent(true);
	initSize(720, 488);

	// Reached when onUserSelectedResolution() fails to apply. The connection is direct within one
	// thread, so the alert has been shown and the page closed by the time the emit returns.
	connect(this, &ResolutionGuidePage::sigSetResolutionFailed, this, [this] {
		showSetResolutionFailedAlert();
		close();
	});

	// A non-empty service name is what switches the preset tab on. This has to be settled before
	// retranslate(), which picks the title from m_b2bMode, and before buildRows(), which ends up
	// in setupTabs().
	const QString service = VTOLoginUserInfo::instance()->getZORPServiceName();
	if (!service.isEmpty()) {
		ui->B2BServerName->setText(service);
		m_b2bMode = true;
	}
	retranslate();
	buildRows();
}

// The child widgets still exist in this body, because the base class deletes them afterwards, so
// the layout can still be asked about the spacer. A layout gives up ownership in removeItem(),
// hence the delete that follows it.
ResolutionGuidePage::~ResolutionGuidePage()
{
	emit visibilityChanged(false);
	if (m_spacer && ui->ContentFrameLayout->indexOf(m_spacer) >= 0) {
		ui->ContentFrameLayout->removeItem(m_spacer);
		delete m_spacer;
	}
}

// Builds the whole widget tree by hand and connects the four buttons. It sets no visible text;
// retranslate() does that, so a language change needs no rebuild.
void ResolutionGuidePage::buildForm()
{
	QWidget *root = content() ? content() : this;
	auto *verticalLayout_4 = new QVBoxLayout(root);
	verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
	verticalLayout_4->setSpacing(0);
	verticalLayout_4->setContentsMargins(0, 0, 0, 0);

	auto *titles = new QVBoxLayout();
	titles->setObjectName(QStringLiteral("verticalLayout_2"));
	titles->setSpacing(10);
	ui->MainTitleLabel = label(root, "MainTitleLabel", Qt::AlignCenter);
	ui->SubtitleLabel = label(root, "SubtitleLabel", Qt::AlignCenter);
	ui->SubtitleLabel->setWordWrap(true);
	titles->addWidget(ui->MainTitleLabel);
	titles->addWidget(ui->SubtitleLabel);
	verticalLayout_4->addLayout(titles);

	ui->TabFrame = new QFrame(root);
	ui->TabFrame->setObjectName(QStringLiteral("TabFrame"));
	ui->TabFrame->setFrameShape(QFrame::NoFrame);
	auto *tabs = new QHBoxLayout(ui->TabFrame);
	tabs->setObjectName(QStringLiteral("horizontalLayout_5"));
	tabs->setSpacing(0);
	tabs->setContentsMargins(30, 0, 0, 0);
	ui->B2BTab = new QPushButton(ui->TabFrame);
	ui->B2BTab->setObjectName(QStringLiteral("B2BTab"));
	ui->B2BTab->setCheckable(true);
	ui->B2BTab->setAutoExclusive(true);
	auto *b2bInner = new QHBoxLayout(ui->B2BTab);
	b2bInner->setObjectName(QStringLiteral("horizontalLayout_8"));
	b2bInner->addStretch();
	ui->B2BServerName = label(ui->B2BTab, "B2BServerName", Qt::AlignHCenter | Qt::AlignTop);
	b2bInner->addWidget(ui->B2BServerName);
	// The refresh button sits inside the tab button, and a press on it is not passed on to the
	// tab. on_updateButton_clicked() therefore clicks the tab itself.
	ui->updateButton = new QPushButton(ui->B2BTab);
	ui->updateButton->setObjectName(QStringLiteral("updateButton"));
	ui->updateButton->setIcon(QIcon(QStringLiteral(":/resource/images/resolution-guide/ic-refresh.svg")));
	b2bInner->addWidget(ui->updateButton);
	b2bInner->addStretch();
	tabs->addWidget(ui->B2BTab);
	ui->otherTab = new QPushButton(ui->TabFrame);
	ui->otherTab->setObjectName(QStringLiteral("otherTab"));
	ui->otherTab->setCheckable(true);
	ui->otherTab->setAutoExclusive(true);
	tabs->addWidget(ui->otherTab, 0, Qt::AlignVCenter);
	tabs->addStretch();
	verticalLayout_4->addWidget(ui->TabFrame);

	ui->ContentFrame = new QFrame(root);
	ui->ContentFrame->setObjectName(QStringLiteral("ContentFrame"));
	ui->ContentFrameLayout = new QVBoxLayout(ui->ContentFrame);
	ui->ContentFrameLayout->setObjectName(QStringLiteral("ContentFrameLayout"));
	ui->ContentFrameLayout->setSpacing(2);
	ui->ContentFrameLayout->setContentsMargins(0, 0, 0, 0);
	ui->stackedWidget = new QStackedWidget(ui->ContentFrame);
	ui->stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
	ui->ContentFrameLayout->addWidget(ui->stackedWidget);

	// Page 0: the cloud-B2B presets.
	auto *b2bPage = new QWidget();
	b2bPage->setObjectName(QStringLiteral("B2BPage"));
	auto *b2bColumn = new QVBoxLayout(b2bPage);
	b2bColumn->setObjectName(QStringLiteral("verticalLayout"));
	b2bColumn->setSpacing(2);
	ui->B2BHeaderFrame = new QFrame(b2bPage);
	ui->B2BHeaderFrame->setObjectName(QStringLiteral("B2BHeaderFrame"));
	ui->B2BHeaderFrame->setFrameShape(QFrame::StyledPanel);
	auto *b2bHeader = new QHBoxLayout(ui->B2BHeaderFrame);
	b2bHeader->setObjectName(QStringLiteral("horizontalLayout_7"));
	const Qt::Alignment leftCentre = Qt::AlignLeft | Qt::AlignVCenter;
	ui->B2BIcon = label(ui->B2BHeaderFrame, "B2BIcon", leftCentre);
	ui->B2BTemplateName = label(ui->B2BHeaderFrame, "B2BTemplateName", leftCentre);
	ui->B2BFPS = label(ui->B2BHeaderFrame, "B2BFPS", leftCentre);
	ui->B2BBitrate = label(ui->B2BHeaderFrame, "B2BBitrate", leftCentre);
	ui->B2BKeyFrameInterval = label(ui->B2BHeaderFrame, "B2BKeyFrameInterval", leftCentre);
	for (QLabel *column : {ui->B2BIcon, ui->B2BTemplateName, ui->B2BFPS, ui->B2BBitrate, ui->B2BKeyFrameInterval})
		b2bHeader->addWidget(column);
	b2bColumn->addWidget(ui->B2BHeaderFrame);
	ui->B2BScrollArea = new QScrollArea(b2bPage);
	ui->B2BScrollArea->setObjectName(QStringLiteral("B2BScrollArea"));
	ui->B2BScrollArea->setFrameShape(QFrame::NoFrame);
	ui->B2BScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->B2BScrollArea->setWidgetResizable(true);
	auto *b2bWidget = new QWidget();
	b2bWidget->setObjectName(QStringLiteral("B2BscrollAreaWidget"));
	ui->B2BScrollLayout = new QVBoxLayout(b2bWidget);
	ui->B2BScrollLayout->setObjectName(QStringLiteral("B2BScrollLayout"));
	ui->B2BScrollLayout->setSpacing(2);
	ui->B2BScrollLayout->setContentsMargins(0, 0, 0, 0);
	// Added before any preset row so that it takes index 0, which the clearing loop in
	// on_updateButton_clicked() counts on.
	ui->errorLabel = label(b2bWidget, "errorLabel", Qt::AlignCenter);
	ui->B2BScrollLayout->addWidget(ui->errorLabel);
	ui->B2BScrollArea->setWidget(b2bWidget);
	b2bColumn->addWidget(ui->B2BScrollArea);
	// The order of the two addWidget() calls on the stack fixes the page numbers: presets are 0
	// and destinations are 1. The tab handlers and setupTabs() use those numbers directly.
	ui->stackedWidget->addWidget(b2bPage);

	// Page 1: the destinations.
	auto *commonPage = new QWidget();
	commonPage->setObjectName(QStringLiteral("commonPage"));
	auto *commonColumn = new QVBoxLayout(commonPage);
	commonColumn->setObjectName(QStringLiteral("verticalLayout_5"));
	commonColumn->setSpacing(2);
	auto *header = new QFrame(commonPage);
	header->setObjectName(QStringLiteral("HeaderFrame"));
	auto *headerRow = new QHBoxLayout(header);
	headerRow->setObjectName(QStringLiteral("horizontalLayout"));
	auto *iconFrame = new QFrame(header);
	iconFrame->setObjectName(QStringLiteral("IconFrame"));
	auto *iconRow = new QHBoxLayout(iconFrame);
	iconRow->setObjectName(QStringLiteral("horizontalLayout_3"));
	iconRow->setContentsMargins(0, 0, 0, 0);
	ui->PlatformIcon = label(iconFrame, "PlatformIcon");
	iconRow->addWidget(ui->PlatformIcon);
	headerRow->addWidget(iconFrame);
	ui->MiddleFrame = label(header, "MiddleFrame");
	ui->DescriptionLabel = label(header, "DescriptionLabel");
	headerRow->addWidget(ui->MiddleFrame);
	headerRow->addWidget(ui->DescriptionLabel);
	commonColumn->addWidget(header);
	ui->ContentScrollArea = new QScrollArea(commonPage);
	ui->ContentScrollArea->setObjectName(QStringLiteral("ContentScrollArea"));
	ui->ContentScrollArea->setFrameShape(QFrame::NoFrame);
	ui->ContentScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	ui->ContentScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	ui->ContentScrollArea->setWidgetResizable(true);
	ui->ContentScrollArea->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	auto *rows = new QWidget();
	rows->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
	ui->ScrollWidgetLayOut = new QVBoxLayout(rows);
	ui->ScrollWidgetLayOut->setObjectName(QStringLiteral("ScrollWidgetLayOut"));
	ui->ScrollWidgetLayOut->setSpacing(2);
	auto *other = new QFrame(rows);
	other->setObjectName(QStringLiteral("OtherInforFrame"));
	auto *otherRow = new QHBoxLayout(other);
	otherRow->setObjectName(QStringLiteral("horizontalLayout_4"));
	ui->OtherLabel = label(other, "OtherLabel", leftCentre);
	ui->ResolutionOtherTipsLabel = label(other, "ResolutionOtherTipsLabel", leftCentre);
	ui->ResolutionOtherTipsLabel->setWordWrap(true);
	otherRow->addWidget(ui->OtherLabel);
	otherRow->addWidget(ui->ResolutionOtherTipsLabel, 1);
	otherRow->addStretch();
	// Must be in the layout before buildRows() runs, since the insert position there is computed
	// as count minus one.
	ui->ScrollWidgetLayOut->addWidget(other);
	ui->ContentScrollArea->setWidget(rows);
	commonColumn->addWidget(ui->ContentScrollArea);
	ui->stackedWidget->addWidget(commonPage);
	ui->stackedWidget->setCurrentIndex(0);
	verticalLayout_4->addWidget(ui->ContentFrame, 1);

	auto *bottom = new QFrame(root);
	bottom->setObjectName(QStringLiteral("BottomFrame"));
	auto *bottomRow = new QHBoxLayout(bottom);
	bottomRow->setObjectName(QStringLiteral("horizontalLayout_2"));
	bottomRow->addStretch();
	ui->CloseBtn = new QPushButton(bottom);
	ui->CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
	bottomRow->addWidget(ui->CloseBtn);
	bottomRow->addStretch();
	verticalLayout_4->addWidget(bottom);

	connect(ui->B2BTab, &QPushButton::clicked, this, &ResolutionGuidePage::on_B2BTab_clicked);
	connect(ui->otherTab, &QPushButton::clicked, this, &ResolutionGuidePage::on_otherTab_clicked);
	connect(ui->updateButton, &QPushButton::clicked, this, &ResolutionGuidePage::on_updateButton_clicked);
	connect(ui->CloseBtn, &QPushButton::clicked, this, &ResolutionGuidePage::on_CloseBtn_clicked);
}

// Runs from the constructor and again on each language change, so it may only set texts and must
// not create anything.
void ResolutionGuidePage::retranslate()
{
	setWindowTitle(tr_key("ResolutionGuide.MainTitle"));
	ui->MainTitleLabel->setText(m_b2bMode ? tr_key("ResolutionGuide.ZORP.MainTitle")
					      : tr_key("ResolutionGuide.MainTitle"));
	ui->SubtitleLabel->setText(tr_key("ResolutionGuide.NewSubTitle"));
	// The tab's caption is the nested B2BServerName label, so the button's own text stays empty to
	// avoid drawing under it.
	ui->B2BTab->setText(QString());
	ui->updateButton->setText(QString());
	ui->updateButton->setToolTip(tr_key("updat.B2B.Resolution"));
	ui->otherTab->setText(tr_key("ResolutionGuide.commonPage"));
	ui->B2BIcon->setText(tr_key("ResolutionGuide.B2BIcon"));
	ui->B2BTemplateName->setText(QString());
	ui->B2BFPS->setText(tr_key("ResolutionGuide.B2BFPS"));
	ui->B2BBitrate->setText(tr_key("ResolutionGuide.B2BBitrate"));
	ui->B2BKeyFrameInterval->setText(tr_key("ResolutionGuide.B2BKeyFrameInterval"));
	ui->errorLabel->setText(tr_key("server.error"));
	ui->PlatformIcon->setText(tr_key("ResolutionGuide.Icon"));
	ui->MiddleFrame->setText(tr_key("ResolutionGuide.ApplyCol"));
	ui->DescriptionLabel->setText(tr_key("ResolutionGuide.DescriptionCol"));
	ui->OtherLabel->setText(tr_key("ResolutionGuide.Other"));
	ui->ResolutionOtherTipsLabel->setText(tr_key("ResolutionGuide.Tip"));
	ui->CloseBtn->setText(tr_key("Close"));
}

// Runs once, from the constructor. The destination rows are ready at once, while preset rows
// arrive later through the request that setupTabs() starts, which is why that path calls
// updateItemsState() again.
void ResolutionGuidePage::buildRows()
{
	for (const QVariant &value : getResolutionItems()) {
		auto *row = new ResolutionGuideItem(this);
		// Keeps the rows in list order with the "other" frame last. With only that frame present
		// the count is 1 and the first row goes to index 0; then the count is 2 and the second row
		// goes to index 1.
		ui->ScrollWidgetLayOut->insertWidget(ui->ScrollWidgetLayOut->count() - 1, row);
		row->setItemInfo(value.toMap());
		connect(row, &ResolutionGuideItem::sigResolutionSelected, this,
			&ResolutionGuidePage::onUserSelectedResolution);
	}
	connect(VTOPlatformApi::instance(), &VTOPlatformApi::outputStateChanged, this,
		&ResolutionGuidePage::updateItemsState);
	setupTabs();
	updateItemsState();
}

// Without a service name the tab bar is hidden and page 1 stays up, so no preset request is
// started from here. Otherwise both the header and the error label stay hidden until the first
// load has an outcome to show.
void ResolutionGuidePage::setupTabs()
{
	if (!m_b2bMode) {
		ui->TabFrame->hide();
		ui->stackedWidget->setCurrentIndex(1);
		return;
	}
	auto *group = new QButtonGroup(this);
	group->setExclusive(true);
	group->addButton(ui->B2BTab, 0);
	group->addButton(ui->otherTab, 1);
	ui->errorLabel->hide();
	ui->B2BHeaderFrame->hide();
	// Doubles as the first load: it selects the preset tab and sends the request.
	on_updateButton_clicked();
}

void ResolutionGuidePage::on_B2BTab_clicked()
{
	ui->stackedWidget->setCurrentIndex(0);
	// on_otherTab_clicked() passes the same key with false, so the label's look follows the page
	// that is showing. Both handlers have to use the same key.
	vto_flush_style(ui->B2BServerName, "slected", true);
}

void ResolutionGuidePage::on_otherTab_clicked()
{
	ui->stackedWidget->setCurrentIndex(1);
	vto_flush_style(ui->B2BServerName, "slected", false);
}

// Reloads the presets: bring the tab forward, drop the old rows, then ask the server. The reply
// either fills the list through parseServiceStreamingPreset() and initB2BItems(), or ends in
// showB2BError().
void ResolutionGuidePage::on_updateButton_clicked()
{
	// Done before the busy check, so a refresh that is turned away still brings the preset page to
	// the front.
	ui->B2BTab->click();
	// Two flags cover one refresh: the first lasts until the reply is handled, the second until
	// the thumbnails are saved. The second is raised while the first is still set, so a refresh
	// cannot slip in between them and replace the lists the download works on.
	if (m_b2bRequesting || m_b2bDownloading) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "The refresh serviceStreamingPreset request already exists, avoid duplicate request.");
		return;
	}
	// Stops at one item because item 0 is the error label. takeAt() hands the layout item over to
	// this code, so it is deleted here, while the row widget goes later through the event loop.
	while (ui->B2BScrollLayout->count() > 1) {
		QLayoutItem *item = ui->B2BScrollLayout->takeAt(1);
		if (QWidget *widget = item->widget())
			widget->deleteLater();
		delete item;
	}
	// Checked before m_b2bRequesting is raised, so being offline does not block the next try.
	if (!vto_get_network_state()) {
		showB2BError(B2BNoNetwork);
		return;
	}
	m_b2bRequesting = true;
	// The page is deleted on close and the reply may come after that, so both callbacks test this
	// pointer before touching a member.
	QPointer<ResolutionGuidePage> self(this);
	VTOLoginDataHandler::instance()->getZRB2BServiceResFromRemote(
		[self](const QJsonObject &object) {
			if (!self)
				return;
			// A missing field or one of the wrong type turns into an empty object, so it takes the
			// same path as an empty preset.
			const QJsonObject presets = object.value(QLatin1String("serviceStreamingPreset")).toObject();
			if (presets.isEmpty()) {
				log_warn(false, k_module, __FILE__, __LINE__,
					 "There was no ResolutionGuidePage field value was retrieved from the api.");
				self->showB2BError(B2BNoPreset);
			} else {
				// The order matters: the rows are built from the list that parsing fills, and new
				// rows need the current enabled state, which updateItemsState() gives them.
				self->parseServiceStreamingPreset(presets);
				self->initB2BItems();
				self->updateItemsState();
			}
			self->m_b2bRequesting = false;
		},
		[self](const QJsonObject &, const VTOErrorHandler::RetData &record) {
			if (!self)
				return;
			// The back end's own code, or the error table's row that names it.
			const int code = record.backendCode != 0 ? record.backendCode : record.errorCode;
			// Both fields are tested because code holds just one of them. With backendCode 7 and
			// errorCode 26001, code is 7, yet the second test still selects the disabled-service
			// message.
			self->showB2BError(code == 26001 || record.errorCode == 26001 ? B2BServiceDisabled
										      : B2BRequestFailed);
			self->m_b2bRequesting = false;
			log_warn(false, k_module, __FILE__, __LINE__, "get serviceStreamingPreset error code is %d",
				 code);
		},
		this);
}

// Derives a stable file name from the URL and the preset's position. Index 3 with a path ending in
// "pic.JPG" and a query gives "3_", 40 hex digits and ".jpg": the query is left out of the suffix
// but counts in the digest. The index keeps two presets that share a URL apart.
QString ResolutionGuidePage::thumbnailFileName(const QString &url, int index)
{
	static const QStringList allowed{QStringLiteral("png"), QStringLiteral("jpg"),  QStringLiteral("jpeg"),
					 QStringLiteral("gif"), QStringLiteral("webp"), QStringLiteral("bmp")};
	QString suffix = QFileInfo(QUrl(url).path()).suffix().toLower();
	// A missing or unlisted suffix becomes "png", so the text after the dot in the file name is
	// one of the six listed.
	if (!allowed.contains(suffix))
		suffix = QStringLiteral("png");
	const QByteArray digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
	return QStringLiteral("%1_%2.%3").arg(index).arg(QString::fromLatin1(digest), suffix);
}

// Returns the full path for a download, or an empty string, which callers take as "no thumbnail".
// The "/x" is there because absolutePath() names the parent: for "/r/images/x" it gives
// "/r/images", whereas for "/r/images" alone it would give "/r".
QString ResolutionGuidePage::getThumbnailFilePath(const QString &fileName)
{
	const QString path = VTOLoginDataHandler::getZRB2BServiceResPath(fileName);
	const QString folder = VTOLoginDataHandler::getZRB2BServiceResPath(QString());
	if (path.isEmpty() || folder.isEmpty() || fileName.isEmpty())
		return {};
	// A name that leaves the folder once cleaned names no thumbnail.
	if (QFileInfo(path).absolutePath() != QFileInfo(folder + QStringLiteral("/x")).absolutePath())
		return {};
	return path;
}

// The name depends on the position alone, so index 2 gives "images/streamingPresetThumbnail_2.png"
// whatever the preset is. No separator is inserted, so the folder string has to end with one.
QString ResolutionGuidePage::thumbnailIconPath(int index)
{
	return VTOLoginDataHandler::zrb2bPolicyFolder() +
	       QStringLiteral("images/streamingPresetThumbnail_%1.png").arg(index);
}

// Fills m_b2bList and m_thumbnailList side by side, then starts the thumbnail download and returns
// without waiting for it. The rows can thus be drawn before their icons exist;
// downloadThumbnailFinish tells when the icons have been handled.
QList<B2BResolutionPara> ResolutionGuidePage::parseServiceStreamingPreset(const QJsonObject &object)
{
	const QJsonArray services = object.value(QLatin1String("services")).toArray();
	if (services.isEmpty()) {
		log_error(false, k_module, __FILE__, __LINE__, "API return ServiceStreamingPreset is null");
		return {};
	}
	m_thumbnailList.clear();
	m_b2bList.clear();
	int index = 0;
	for (const QJsonValue &value : services) {
		// Positions count from 1. saveThumbnailIcons() counts the same way, and both must agree or
		// the file names it recomputes will not match.
		++index;
		const QJsonObject preset = value.toObject();
		const QJsonObject recommended = preset.value(QLatin1String("recommended")).toObject();
		B2BResolutionPara para;
		para.templateName = preset.value(QLatin1String("name")).toString();
		// A videoBitrate of 6000 becomes "6000 Kbps". onUserSelectedResolution() later reads the
		// leading digits back, so the number has to stay in front.
		para.bitrate = QStringLiteral("%1 Kbps").arg(recommended.value(QLatin1String("videoBitrate")).toInt());
		para.keyFrameInterval = QString::number(recommended.value(QLatin1String("keyint")).toInt());
		// With resolution "1920x1080" and fps 30 this gives "1920x1080 / 30FPS", the text that is
		// shown in the confirmation and passed to parseResolution().
		para.resolution = QStringLiteral("%1 / %2FPS")
					  .arg(recommended.value(QLatin1String("resolution")).toString())
					  .arg(recommended.value(QLatin1String("fps")).toInt());
		const QString url = preset.value(QLatin1String("streamingPresetThumbnail")).toString();
		const QString download = getThumbnailFilePath(thumbnailFileName(url, index));
		// Removes what an earlier refresh left under this name. If the new download fails,
		// saveThumbnailIcons() then finds no file and does not present the old picture as current.
		if (!download.isEmpty())
			QFile::remove(download);
		vto::rsm::UrlAndHowSave entry;
		// The raw URL text is kept because saveThumbnailIcons() builds the file name from it
		// again, and the digest must be taken over the same characters.
		entry.keyPrefix = url;
		entry.url = QUrl(url);
		entry.savePath = download;
		// Added even when the save path is empty, so that entry n of this list always belongs to
		// preset n of m_b2bList.
		m_thumbnailList.push_back(entry);
		para.iconPath = thumbnailIconPath(index);
		// Icon files are named by position, so without this a reordered list could show another
		// preset's old icon.
		QFile::remove(para.iconPath);
		m_b2bList.append(para);
	}
	// Raised before the batch starts, so the completion handler cannot clear it too early.
	m_b2bDownloading = true;
	QPointer<ResolutionGuidePage> self(this);
	QCoreApplication *app = QCoreApplication::instance();
	const quint64 appId = vto_get_qobject_id(app);
	vto::rsm::getDownloader()->downloadBatch(
		m_thumbnailList, this, vto_get_qobject_id(this),
		[self, app, appId](const std::list<vto::rsm::DownloadResult> &results) {
			// Handed over to the application object, since saveThumbnailIcons() works with
			// QPixmap, which belongs on the GUI thread. By the time this runs the application or
			// the page may be gone, so both are checked first.
			vto_async_invoke(app, [self, app, appId, results] {
				if (!vto_check_qobject_id(app, appId) || !self)
					return;
				// A failed download is logged with its URL masked and does not stop the rest; the
				// thumbnails that did arrive are still converted.
				for (const vto::rsm::DownloadResult &result : results) {
					if (result.ok)
						continue;
					const QByteArray shown = vto::http::maskedUrlForLog(QUrl(result.url)).toUtf8();
					log_error(false, k_module, __FILE__, __LINE__,
						  "downlaod banner failed,url is %s", shown.constData());
				}
				// The flag drops after the icons are saved. Until then a refresh is refused, so
				// both lists still match the files on disk.
				self->saveThumbnailIcons();
				self->m_b2bDownloading = false;
			});
		});
	return m_b2bList;
}

// Turns each downloaded picture into a round 34 by 34 PNG at the preset's iconPath. A missing file
// is skipped and an unreadable one is logged as not saved, so one bad picture does not affect the
// others.
void ResolutionGuidePage::saveThumbnailIcons()
{
	int index = 0;
	for (const B2BResolutionPara &para : m_b2bList) {
		++index;
		// Pairs the two lists by position: index 1 takes the first entry of m_thumbnailList. They
		// must have been filled together, as parseServiceStreamingPreset() does.
		const QString download = getThumbnailFilePath(
			thumbnailFileName(std::next(m_thumbnailList.begin(), index - 1)->keyPrefix, index));
		if (download.isEmpty() || !QFileInfo(download).isFile())
			continue;
		QImageReader reader(download);
		const QImage image = reader.read();
		bool saved = false;
		if (!image.isNull()) {
			QPixmap icon = QPixmap::fromImage(VTOLoginDataHandler::scaleImageToCover(image, QSize(34, 34)));
			icon = vto_shared_circle_mask_image(icon);
			// Saving a pixmap does not create folders, so the target folder has to exist first.
			QDir().mkpath(QFileInfo(para.iconPath).absolutePath());
			saved = icon.save(para.iconPath, "PNG");
		}
		log_info(false, k_module, __FILE__, __LINE__, "save tagIcon is %s", saved ? "true" : "false");
	}
	// Sent once per batch, also when some or all pictures failed, so a listener must still check
	// that its icon file exists.
	emit downloadThumbnailFinish();
}

// Switches the page from its error layout to the list layout, undoing the margins and centring
// that showB2BError() sets. It appends rows without clearing old ones, so the caller must have
// emptied the layout first.
void ResolutionGuidePage::initB2BItems()
{
	ui->B2BHeaderFrame->show();
	ui->B2BHeaderFrame->setContentsMargins(30, 30, 0, 0);
	ui->errorLabel->hide();
	ui->B2BScrollLayout->setContentsMargins(0, 0, 0, 30);
	ui->B2BScrollLayout->setAlignment(Qt::AlignTop);
	for (const B2BResolutionPara &stored : m_b2bList) {
		// Works on a copy because the service name is not part of the parsed preset; it comes from
		// the tab's label.
		B2BResolutionPara para = stored;
		para.serviceName = ui->B2BServerName->text();
		auto *row = new B2BResolutionGuideItem(this);
		ui->B2BScrollLayout->addWidget(row);
		row->setItemInfo(para, this);
		connect(row, &B2BResolutionGuideItem::sigResolutionSelected, this,
			&ResolutionGuidePage::onUserSelectedResolution);
	}
}

// Hides the column header and centres the message in the emptied list. An empty preset and a
// failed request share one text that names the service; a kind that matches none of the tests,
// such as B2BNoNetwork, gets the network text.
void ResolutionGuidePage::showB2BError(int kind)
{
	ui->B2BHeaderFrame->hide();
	ui->B2BHeaderFrame->setContentsMargins(0, 0, 0, 0);
	ui->B2BScrollLayout->setContentsMargins(0, 0, 0, 0);
	ui->B2BScrollLayout->setAlignment(Qt::AlignCenter);
	QString message;
	if (kind == B2BNoPreset || kind == B2BRequestFailed)
		message = lookup_text("ResolutionGuide.B2BEmptyList").arg(ui->B2BServerName->text());
	else if (kind == B2BServiceDisabled)
		message = lookup_text("Zrb2b.Service.Disable.Status");
	else
		message = lookup_text("ResolutionGuide.B2BNetworkError");
	ui->errorLabel->setText(message);
	ui->errorLabel->show();
}

void ResolutionGuidePage::on_CloseBtn_clicked()
{
	vto_ui_step(false, "ResolutionGuide", " ResolutionGuide close button ", "Clicked", __FILE__, __LINE__);
	close();
}

// Handles a click on either kind of row: refuse while busy, confirm, build the parameters, apply,
// then notify and close. Leaving before the apply keeps the page open with nothing changed.
void ResolutionGuidePage::onUserSelectedResolution(const QString &selection)
{
	// The rows are normally disabled while output runs, but that state follows a signal, so it is
	// checked again at the moment of the click. OBS refuses to reset its video settings while
	// video is active.
	if (VTOChannelDataAPI::instance()->isLivingOrRecording() || obs_video_active())
		return;
	const QByteArray step = (QStringLiteral("user select resolution ") + selection).toUtf8();
	vto_ui_step(false, k_module, "ResolutionGuidePage:", step.constData(), __FILE__, __LINE__);

	// Empty parts are kept so that each field stays at its index: "A::x" gives "A", an empty
	// resolution and "x".
	QStringList parts = selection.split(QLatin1Char(':'), Qt::KeepEmptyParts);
	// A preset row's template name may hold colons: its fields come from the row.
	if (const auto *preset = qobject_cast<const B2BResolutionGuideItem *>(sender())) {
		const B2BResolutionPara para = preset->itemInfo();
		parts = {para.templateName, para.resolution, para.bitrate, para.keyFrameInterval};
	}
	// value() returns an empty string when the index is out of range, so a short selection does
	// not fail here.
	const QString name = parts.value(0);
	const QString resolution = parts.value(1);
	bool vertical = false;
	// With dual output on, this dialog is the confirmation and also asks which canvas to change,
	// so m_beforeApply is not called on this path. The answer in vertical goes on to
	// applyResolution().
	if (vto_is_dual_output_on()) {
		const QString message =
			lookup_text("ResolutionGuide.QuestionContent").arg(translatePlatformName(name), resolution);
		const VTOAlertView::ButtonMap buttons{
			{QDialogButtonBox::Ok, lookup_text("ResolutionGuide.ApplyNowBtn")},
			{QDialogButtonBox::Cancel, lookup_text("Cancel")}};
		const VTOAlertView::Button answer = VTOAlertView::dualOutputApplyResolutionWarn(
			vto_get_main_view(), lookup_text("Confirm"), message, buttons,
			lookup_text("ResolutionGuide.HorizontalApply"), lookup_text("ResolutionGuide.VerticalApply"),
			vertical);
		if (answer == QDialogButtonBox::Cancel)
			return;
	} else if (!m_beforeApply || !m_beforeApply(name, resolution)) {
		// Without a before-apply callback nothing is confirmed, so nothing changes.
		return;
	}

	ResolutionPara para = parseResolution(resolution);
	// Sets a fixed bitrate for one destination. It comes before the preset block, so a bitrate
	// read from a preset replaces it.
	if (name.contains(QLatin1String("Torvu Shopping LIVE"), Qt::CaseInsensitive))
		para.bitrate = 2500;
	bool b2bSelection = false;
	// Four fields mark a preset selection, which brings its own bitrate and key frame interval;
	// the flag also decides which analog record is sent below.
	if (m_b2bMode && parts.size() == 4) {
		static const QRegularExpression leading(QStringLiteral("^(\\d+)"));
		// Takes the leading digits, so "6000 Kbps" gives 6000. Text that starts with no digit
		// leaves the bitrate as it was.
		const QRegularExpressionMatch match = leading.match(parts.at(2));
		if (match.hasMatch())
			para.bitrate = match.captured(1).toInt();
		bool ok = false;
		const int interval = parts.at(3).toInt(&ok);
		// An interval that is not a whole number becomes 0.
		para.keyInterval = ok ? interval : 0;
		b2bSelection = true;
	}

	// On failure the signal shows the alert and closes the page, so the code returns without
	// running the callback or sending a record.
	if (!applyResolution(para, true, vertical)) {
		emit sigSetResolutionFailed();
		return;
	}
	// Listeners and the after-change callback run once the new settings are in place, and accept()
	// comes last, so the modal loop ends after they have finished.
	emit resolutionUpdated();
	if (m_afterChange)
		m_afterChange();
	if (b2bSelection)
		vto_send_analog(ANALOG_OUTPUT_GUIDE, {{QStringLiteral("platform"), QStringLiteral("ZORP")},
						      {QStringLiteral("serviceName"), ui->B2BServerName->text()},
						      {QStringLiteral("outputParam"), name}});
	else
		vto_send_analog(ANALOG_OUTPUT_GUIDE, {{QStringLiteral("platform"), name}});
	accept();
}

// Brings rows and tip in line with the output state. It runs at construction, on each
// outputStateChanged and after preset rows are added, so it must be harmless to repeat.
void ResolutionGuidePage::updateItemsState()
{
	VTOBasic *main = VTOBasic::instance();
	if (!main)
		return;
	const bool enabled = !obs_video_active() && !main->OutputsActive();
	// The search goes through all descendants, which it has to, because the layouts have moved the
	// rows under the scroll areas' inner widgets.
	for (ResolutionGuideItem *row : findChildren<ResolutionGuideItem *>())
		row->setItemEnabled(enabled);
	for (B2BResolutionGuideItem *row : findChildren<B2BResolutionGuideItem *>())
		row->setItemEnabled(enabled);
	// The tip is created on the first call and just refreshed afterwards.
	if (!m_cannotTip.created)
		m_cannotTip.create(this, QSize(660, 0), QPoint(30, -90));
	m_cannotTip.refresh(true);
	// The tip's visibility and size are read after a delay rather than straight after the refresh.
	// With the page as context object, the timer does nothing if the page is destroyed first.
	QTimer::singleShot(spacerDelayMs(), this, [this] {
		log_info(false, k_module, __FILE__, __LINE__, "singleShot updateItemsState");
		QLabel *tip = m_cannotTip.label;
		// isVisibleTo() answers as if the page were shown. That matters for the call from the
		// constructor, where isVisible() would be false because the page itself is not up yet.
		updateSpace(tip && tip->isVisibleTo(this));
	});
}

// Reserves room for the tip below the stacked pages. m_spacer doubles as the "already added" mark,
// so repeated calls with the same value change nothing.
void ResolutionGuidePage::updateSpace(bool isAdd)
{
	if (isAdd && !m_spacer) {
		QLabel *tip = m_cannotTip.label;
		const QSize size = tip ? tip->size() : QSize();
		// Ten pixels more than the tip's height: a tip 40 high reserves 50.
		m_spacer = new QSpacerItem(size.width(), size.height() + 10, QSizePolicy::Fixed, QSizePolicy::Fixed);
		ui->ContentFrameLayout->addItem(m_spacer);
	} else if (!isAdd && m_spacer) {
		// removeItem() does not delete, so the spacer is freed here, and the pointer is cleared so
		// that a later call can add a new one.
		ui->ContentFrameLayout->removeItem(m_spacer);
		delete m_spacer;
		m_spacer = nullptr;
	}
}

bool ResolutionGuidePage::event(QEvent *event)
{
	switch (event->type()) {
	case QEvent::Resize:
		// The tip is placed by coordinates rather than by a layout, so it has to be moved by hand
		// when the size changes.
		m_cannotTip.updateGeometry();
		break;
	case QEvent::Show:
		emit visibilityChanged(true);
		break;
	case QEvent::Hide:
		emit visibilityChanged(false);
		setModal(false);
		break;
	// Turns closing into accept(), which ends the modal loop, and returns before the base class
	// sees the event. The event is accepted so that the close goes through and delete-on-close can
	// act.
	case QEvent::Close:
		accept();
		event->accept();
		return true;
	default:
		break;
	}
	return VTODialogView::event(event);
}

void ResolutionGuidePage::changeEvent(QEvent *event)
{
	VTODialogView::changeEvent(event);
	if (event->type() == QEvent::LanguageChange)
		retranslate();
}

// ---- opening ----------------------------------------------------------------------

ResolutionGuidePage *ResolutionGuidePage::current()
{
	return instance_pointer().data();
}

ResolutionGuidePage *ResolutionGuidePage::createInstance(QWidget *parent)
{
	// One guide at a time: an open page is closed before the new one takes over the shared
	// pointer.
	if (ResolutionGuidePage *open = instance_pointer())
		open->close();
	QWidget *owner = parent ? parent : vto_get_main_view();
	auto *page = new ResolutionGuidePage(owner);
	instance_pointer() = page;
	// The page destroys itself after closing, so callers should hold it in a QPointer, as
	// showResolutionGuide() does.
	page->setAttribute(Qt::WA_DeleteOnClose);
	page->setHasCaption(false);
	page->setMoveInContent(true);
	return page;
}

// Opens the guide modally and returns when it is finished. An empty afterChange is simply skipped,
// but an empty beforeApply means no selection is applied unless dual output is on, where the page
// asks by itself.
void ResolutionGuidePage::showResolutionGuide(QWidget *parent, AfterChange afterChange, BeforeApply beforeApply)
{
	VTOBasic *main = VTOBasic::instance();
	// Guarded because the main view could go away while the modal loop runs. It is null too when
	// there is no main object, and createInstance() then falls back to vto_get_main_view().
	const QPointer<VTOMainView> frame(main ? main->getMainView() : nullptr);
	if (frame)
		frame->setResolutionBtnChecked(true);
	const QPointer<ResolutionGuidePage> page(createInstance(parent ? parent : frame.data()));
	page->setAfterChange(std::move(afterChange));
	page->setBeforeApply(std::move(beforeApply));
	// The page may already be deleted when this returns, so the code after it touches just the
	// frame.
	page->exec();
	if (frame)
		frame->setResolutionBtnChecked(false);
}

// Opens the guide from a control inside another window and closes that window once a resolution
// was applied. A null widget is accepted: the logged name is then empty and there is nothing to
// close.
void ResolutionGuidePage::showResolutionGuideCloseAfterChange(QWidget *widget)
{
	const QByteArray controls =
		(widget ? widget->objectName() : QString()).toUtf8() + QByteArrayLiteral(" Resolution button ");
	vto_ui_step(false, "ResolutionGuide", controls.constData(), "Clicked", __FILE__, __LINE__);
	// The widget can be destroyed while the guide is open, so the callback tests this pointer
	// instead of the raw one.
	const QPointer<QWidget> guarded(widget);
	showResolutionGuide(
		widget,
		[guarded] {
			// Closed, not deleted: its caller owns it, often on its stack
			// while it runs modally.
			if (auto *dialog = qobject_cast<QDialog *>(guarded.data()))
				dialog->reject();
			else if (guarded)
				guarded->close();
			// Brings the main window to the front, now that the window the guide was opened from
			// has been closed.
			if (QWidget *view = vto_get_main_view())
				view->activateWindow();
		},
		&ResolutionGuidePage::confirmApplyResolution);
}

// The before-apply callback given by showResolutionGuideCloseAfterChange(). It waits for the
// answer, and anything but Yes returns false, which leaves the settings unchanged.
bool ResolutionGuidePage::confirmApplyResolution(const QString &platform, const QString &resolution)
{
	const QString message =
		lookup_text("ResolutionGuide.QuestionContent").arg(translatePlatformName(platform), resolution);
	const VTOAlertView::ButtonMap buttons{{QDialogButtonBox::Yes, lookup_text("ResolutionGuide.ApplyNowBtn")},
					      {QDialogButtonBox::Cancel, lookup_text("Cancel")}};
	return VTOAlertView::question(vto_get_main_view(), lookup_text("Confirm"), message, buttons) ==
	       QDialogButtonBox::Yes;
}
