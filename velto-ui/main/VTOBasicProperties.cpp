#include "VTOBasicProperties.h"
#include "VTOSourceAnalog.h"

#include "log/log-wrappers.hpp"
#include "log/source-content-action.hpp"
#include "qt-display.hpp"

#include "VTOPropertiesView.h"
#include "virtual-template/TextMotionRemoteDataHandler.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"

#include <host-api/host-api.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTODialogButtonBox.h>
#include <libwidgetkit/VTOStyle.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr const char *k_module = "main/property";
} // namespace

VTOBasicProperties::VTOBasicProperties(QWidget *parent, OBSSource source_, unsigned int flag)
	: OBSBasicProperties(parent, source_), contentLogFlag(flag)
{
	// The engine opens the session once more when the window has come up.
	vto_async_call(this, [this] { vto_source_properties_edit_start(source); });

	windowSplitter->setObjectName(QStringLiteral("propertyWindowSplitter"));
	windowSplitter->setMouseTracking(true);
	windowSplitter->setContentsMargins(0, 0, 0, 0);
	windowSplitter->setStretchFactor(1, 0);
	windowSplitter->setChildrenCollapsible(false);
	windowSplitter->setStretchFactor(0, 1);

	buttonBox->setContentsMargins(30, 0, 30, 0);
	buttonBox->setProperty("owner", QStringLiteral("VTOBasicProperties"));

	preview->setCursor(Qt::ArrowCursor);
	preview->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	preview->setObjectName(QStringLiteral("propertyPreview"));
	preview->setMouseTracking(true);

	if (!sourceId.empty()) {
		log_info(false, k_module, __FILE__, __LINE__, "Property window for %s is openned", sourceId.c_str());
		setProperty("sourceId", QString::fromStdString(sourceId));
	}
	const bool topMargin =
		sourceId == "velto_mobile" || sourceId == "velto_chat_source" || sourceId == "velto_bgm_source";
	propertiesLayout->setContentsMargins(15, topMargin ? 10 : 0, 6, 0);

	connect(view, &VTOPropertiesView::OpenFilters, this, [this] { emit OpenFilters(source); });
	connect(view, &VTOPropertiesView::OpenStickers, this, [this] { emit OpenStickers(source); });
	connect(view, &VTOPropertiesView::OpenMusicButtonClicked, this,
		[this](OBSSource) { emit OpenMusicButtonClicked(); });
	connect(view, &VTOPropertiesView::okButtonControl, this, [this](bool enable) {
		if (QPushButton *ok = buttonBox->button(QDialogButtonBox::Ok))
			ok->setEnabled(enable);
	});
	connect(view, &OBSPropertiesView::reloadOldSettings, this, &VTOBasicProperties::onReloadOldSettings);
	okEnableSignal.Connect(obs_source_get_signal_handler(source), "update_properties_ok_button_enable",
			       VTOBasicProperties::onOkButtonEnable, this);

	vto_set_css(this, {QStringLiteral("VTOBasicProperties"), QStringLiteral("VTOLoadingBtn")});
	// A size the user left at the last close wins over the opening size.
	if (!storedSizeUsed)
		initSize(720, 710);
	if (sourceId == "velto_text_motion_source")
		QTimer::singleShot(0, this, [this] { waitForTextMotionTemplates(); });
	// TODO(VTOBasicProperties): the mobile preview and the chat and viewer-count notices
	windowSplitter->setSizes({211, 364});
	installEventFilter(this);
}

void VTOBasicProperties::waitForTextMotionTemplates()
{
	TextMotionRemoteDataHandler *handler = TextMotionRemoteDataHandler::instance();
	connect(handler, &TextMotionRemoteDataHandler::loadedTextmotionRes, this,
		&VTOBasicProperties::onTextMotionTemplatesLoaded, Qt::QueuedConnection);
	const QPointer<VTOBasicProperties> guard(this);
	handler->initTMData([guard](bool ready) {
		if (guard && !ready)
			guard->showTextMotionLoading(true);
	});
}

void VTOBasicProperties::showTextMotionLoading(bool show)
{
	if (!show) {
		delete textMotionLoading;
		return;
	}
	if (!textMotionLoading) {
		textMotionLoading = new QLabel(QString::fromUtf8(vto_translate("Loading")), this);
		textMotionLoading->setObjectName(QStringLiteral("textMotionLoading"));
		textMotionLoading->setAlignment(Qt::AlignCenter);
		textMotionLoading->setAutoFillBackground(true);
	}
	textMotionLoading->setGeometry(rect());
	textMotionLoading->raise();
	textMotionLoading->show();
}

void VTOBasicProperties::onTextMotionTemplatesLoaded(bool isSuccess, bool isUpdate)
{
	showTextMotionLoading(false);
	if (!isSuccess || !isUpdate || !view)
		return;
	TextMotionTemplateDataHelper::instance().initTemplateButtons();
	QTimer::singleShot(0, view, [properties = view] { properties->ReloadProperties(); });
}

VTOBasicProperties::~VTOBasicProperties()
{
	if (view)
		view->CheckValues();
	if (acceptClicked && source) {
		OBSDataAutoRelease settings = obs_source_get_settings(source);
		build_source_content_action(source, oldSettings.Get(), settings.Get(), (contentLogFlag & 1) != 0);
		send_source_settings_analog(obs_source_get_id(source), oldSettings.Get(), settings.Get());
	}
	okEnableSignal.Disconnect();
}

void VTOBasicProperties::accept()
{
	closeAndNotify();
}

void VTOBasicProperties::reject()
{
	closeAndNotify();
}

void VTOBasicProperties::closeAndNotify()
{
	log_info(false, k_module, __FILE__, __LINE__, "Property window will close to send notifications");
	if (!acceptClicked && SettingsDiffer() != 0 && !AskSaveChanges())
		return;
	vto_source_properties_edit_end(source, editCommitted);
	SaveSizeAndStopDrawing();
	emit AboutToClose();
	done(0);
}

void VTOBasicProperties::showEvent(QShowEvent *event)
{
	OBSBasicProperties::showEvent(event);
	// The camera app does not exist here; its start for a camera or lens
	// source answers "not installed".
	// TODO(VTOBasicProperties): the camera app start and the mobile connect notice of the lens sources
}

void VTOBasicProperties::onReloadOldSettings()
{
	// TODO(virtual-background rows): forget a removed background in the snapshot
}

void VTOBasicProperties::updatePreview()
{
	// TODO(VTOBasicProperties): the mobile source's preview image
}

void VTOBasicProperties::showGuideText(const QString &guideText)
{
	if (preview)
		preview->SetDisplayText(guideText);
}

void VTOBasicProperties::hideGuideText()
{
	if (preview)
		preview->HideDisplayText();
}

void VTOBasicProperties::onOkButtonEnable(void *data, calldata_t *params)
{
	if (!calldata_ptr(params, "source"))
		return;
	const bool enable = calldata_bool(params, "enable");
	auto *dialog = static_cast<VTOBasicProperties *>(data);
	QMetaObject::invokeMethod(dialog->view, "okButtonControl", Qt::QueuedConnection, Q_ARG(bool, enable));
}
