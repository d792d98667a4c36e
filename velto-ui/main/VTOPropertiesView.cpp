/*
 * Shows a property list as a form and writes control changes back to the settings object. A static
 * initialiser registers two makers; a view they make runs Setup, which loads the list unless told
 * to wait. RefreshProperties rebuilds the form, AddPropertyRow picks the builder for a property's
 * kind, and the resulting infos are kept in rows. A control's signal reaches
 * VTOWidgetInfo::ControlChanged, which stores the value first and commits it second. Camera
 * sources take a detour: ReloadProperties sends a numbered request to the getter thread, and
 * OnPropertiesArrived accepts only the answer with the current number.
 */
#include "VTOPropertiesView.h"
#include "virtual-template/TextMotionTemplateDataHelper.h"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include "common/VTOClock.h"
#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "main/VTOGetPropertiesThread.h"
#include "properties-view-maker.hpp"
#include "velto-login/VTOLoginCommon.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/settings.h>
#include <libbasekit/basekit.h>
#include <libobs-vto/enum-timeout.h>
#include <libwidgetkit/VTOViews.h>
#include <util/platform.h>

#include <QTimer>

#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOStyle.h>

#include <obs-frontend-api.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace {
constexpr const char *k_module = "main/property";
// Passed through vto::clock::interval before it reaches the timer that polls CheckEnumTimeout.
constexpr int k_enum_poll_ms = 2000;
// The border between the two families of kinds: values up to and including this one are left to
// the base class, higher ones go to the switches in ControlChanged and AddPropertyRow.
constexpr int k_last_standard_type = 0x6AF7FFFF;

// Every window of the base makes this view once the library is in, a bare
// base window's dialogs too.
[[maybe_unused]] const bool g_properties_view_registered = [] {
	// Runs during static initialisation, so the makers may rely on nothing but their arguments
	// when they are registered. The constructors take long runs of int and bool arguments by
	// position; the -1 and the false fill the two parameters that the constructors ignore.
	set_properties_view_makers({
		[](obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reload,
		   PropertiesUpdateCallback update, PropertiesApplyCallback apply,
		   const PropertiesViewOptions &options) -> OBSPropertiesView * {
			return new VTOPropertiesView(settings, object, std::move(reload), std::move(update),
						     std::move(apply), options.labelMinWidth, -1,
						     options.showFiltersButton, false, options.originalPressed,
						     options.refreshNow, options.loadNow);
		},
		[](QObject *receiver, obs_data_t *settings, const char *typeId, PropertiesTypeReloadCallback reload,
		   const PropertiesViewOptions &options) -> OBSPropertiesView * {
			// Only this maker passes the receiver, the key frame hint and the compact bottom on;
			// the object maker has no use for them.
			return new VTOPropertiesView(receiver, settings, typeId, std::move(reload),
						     options.labelMinWidth, -1, options.showFiltersButton, false,
						     options.originalPressed, options.refreshNow, options.loadNow,
						     options.showKeyframeHint, options.compactBottom);
		},
	});
	return true;
}();
} // namespace

// The cast gives null for a control that is a QObject but no widget, such as a QButtonGroup. The
// base then holds no widget, while control still points at the object for the handlers.
VTOWidgetInfo::VTOWidgetInfo(VTOPropertiesView *view_, obs_property_t *property_, QObject *control_)
	: WidgetInfo(view_, property_, qobject_cast<QWidget *>(control_)), control(control_)
{
}

// Dispatches on the property's kind: a Store method writes the control's value into the settings,
// then CommitChange passes the change on. A kind whose handler returns false, or that acts by
// itself, skips the commit. A new kind that stores through this class needs a case here as well as
// one in AddPropertyRow.
void VTOWidgetInfo::ControlChanged()
{
	const QPointer<VTOWidgetInfo> self(this);
	// The info and the property list stay while the handler runs.
	const std::shared_ptr<WidgetInfo> keep = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	// While the view is marked as in a change, RefreshProperties postpones a rebuild, which would
	// otherwise delete the control whose signal is still being handled.
	SetViewInChange(true);
	const int type = vto_property_get_type(property);
	if (type <= k_last_standard_type) {
		WidgetInfo::ControlChanged();
	} else if (viewGuard) {
		const char *name = obs_property_name(property);
		// The copy has to be made before a Store method below touches the settings. While
		// recentlyUpdated is set the earlier copy is kept, so after several quick changes
		// oldSettings still holds the values from before the first.
		if (!recentlyUpdated) {
			oldSettings = obs_data_create();
			obs_data_apply(oldSettings, view->GetSettings());
		}
		switch (type) {
		case VTO_PROPERTY_BOOL_LEFT:
		case VTO_PROPERTY_SWITCH:
			StoreBool(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_REGION_SELECT:
			SelectRegion(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_DISPLAY:
			StoreChatDisplay(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_LINE:
			StoreChatLine(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_MOTION:
			StoreChatMotion(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_FONT:
			StoreChatFont(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_TEXT_COLOR:
			StoreChatTextColor(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_BACKGROUND_COLOR:
			StoreChatBackgroundColor(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_TEMPLATE_LIST:
			StoreChatThemeButton(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_CHAT_FONT_SIZE:
			StoreChatFontSize(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_TAB:
			StoreTMTab(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_TEMPLATE_TAB:
		case VTO_PROPERTY_TM_TEMPLATE_LIST:
			StoreTMTemplateChoice(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_BUTTON_GROUP:
			// A button group may rebuild the form at once.
			SetViewInChange(false);
			ButtonGroupClicked();
			break;
		// StoreColorCheckbox reports whether a value was written; on false the commit is skipped,
		// so no update follows from a click that changed nothing.
		case VTO_PROPERTY_COLOR_CHECKBOX:
			if (StoreColorCheckbox(name))
				CommitChange(name);
			break;
		case VTO_PROPERTY_FONT_SIMPLE:
			StoreFontSimple(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_TEXT_CONTENT:
			StoreTMTextContent(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_TEXT:
			StoreTMText(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_MOTION:
			StoreTMMotion(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TM_COLOR:
			StoreTMColor(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_BOOL_GROUP:
			if (BoolGroupClicked(name))
				CommitChange(name);
			break;
		case VTO_PROPERTY_CUSTOM_GROUP:
			StoreCustomGroupValue(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_IMAGE_GROUP:
			ImageGroupClicked(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP:
			StoreVisualizerValue(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_TEMPLATE_LIST:
			StoreTemplateListValue(name);
			CommitChange(name);
			break;
		case VTO_PROPERTY_MOBILE_NAME:
			MobileNameClicked();
			CommitChange(name);
			break;
		case VTO_PROPERTY_ZIBBO_SPONSOR:
			StoreZibboSponsorType(name);
			CommitChange(name);
			break;
		default:
			// The kinds whose rows store their values in slots of their own.
			CommitChange(name);
			break;
		}
	}
	if (self)
		SetViewInChange(false);
}

// Serves two controls that share one property, told apart by object name. With listening on, a new
// combo item is stored and listening goes to false; with listening off, the item is stored and the
// flag stays. A click on the listen button stores no item and just turns the flag over.
void VTOWidgetInfo::StoreListValue(const char *name)
{
	if (!(vto_property_get_flags(property) & VTO_PROPERTY_FLAG_LISTEN)) {
		WidgetInfo::StoreListValue(name);
		return;
	}
	obs_data_t *settings = view->GetSettings();
	const bool listening = obs_data_get_bool(settings, "listen_list_btn");
	if (control && control->objectName() == QLatin1String("combobox")) {
		WidgetInfo::StoreListValue(name);
		if (!listening)
			return;
	}
	obs_data_set_bool(settings, "listen_list_btn", !listening);
}

VTOPropertiesView::VTOPropertiesView(obs_data_t *settings, obs_object_t *object, PropertiesReloadCallback reload,
				     PropertiesUpdateCallback update, PropertiesApplyCallback apply, int labelMinWidth,
				     int unused, bool showFilters, bool unusedFlag, bool pressed, bool refreshNow,
				     bool loadNow)
	: VTOPropertiesView(nullptr, settings, object, std::move(reload), std::move(update), std::move(apply),
			    labelMinWidth, unused, showFilters, unusedFlag, pressed, refreshNow, loadNow)
{
}

// The receiver is dropped here: settingsReceiver stays null, so RefreshProperties sends no size
// call for a view of an object.
VTOPropertiesView::VTOPropertiesView(QObject *receiver, obs_data_t *settings, obs_object_t *object,
				     PropertiesReloadCallback reload, PropertiesUpdateCallback update,
				     PropertiesApplyCallback apply, int labelMinWidth, int unused, bool showFilters,
				     bool unusedFlag, bool pressed, bool refreshNow, bool loadNow)
	: OBSPropertiesView(settings, object, std::move(reload), std::move(update), std::move(apply), labelMinWidth),
	  originalPressed(pressed)
{
	(void)receiver;
	(void)unused;
	(void)unusedFlag;
	Setup(showFilters, refreshNow, loadNow);
}

VTOPropertiesView::VTOPropertiesView(obs_data_t *settings, void *object, PropertiesReloadCallback reload,
				     PropertiesUpdateCallback update, PropertiesApplyCallback apply, int labelMinWidth,
				     int unused, bool showFilters, bool unusedFlag, bool pressed, bool refreshNow,
				     bool loadNow)
	: OBSPropertiesView(settings, object, std::move(reload), std::move(update), std::move(apply), labelMinWidth),
	  originalPressed(pressed)
{
	(void)unused;
	(void)unusedFlag;
	Setup(showFilters, refreshNow, loadNow);
}

// The one constructor that keeps the receiver. It is held as a plain pointer and called on each
// refresh, so it must outlive the view's last one.
VTOPropertiesView::VTOPropertiesView(QObject *receiver, obs_data_t *settings, const char *typeId,
				     PropertiesTypeReloadCallback reload, int labelMinWidth, int unused,
				     bool showFilters, bool unusedFlag, bool pressed, bool refreshNow, bool loadNow,
				     bool keyframeHint, bool compactBottom)
	: OBSPropertiesView(settings, typeId, std::move(reload), labelMinWidth, compactBottom),
	  originalPressed(pressed), settingsReceiver(receiver), showKeyframeHint(keyframeHint)
{
	(void)unused;
	(void)unusedFlag;
	// Called from the constructor body, when the base part is complete; the virtual calls made
	// inside reach this class's overrides, but not those of a class derived from it.
	Setup(showFilters, refreshNow, loadNow);
}

VTOPropertiesView::VTOPropertiesView(obs_data_t *settings, const char *typeId, PropertiesTypeReloadCallback reload,
				     int labelMinWidth, int unused, bool showFilters, bool unusedFlag, bool pressed,
				     bool refreshNow, bool loadNow, bool keyframeHint, bool compactBottom)
	: VTOPropertiesView(nullptr, settings, typeId, std::move(reload), labelMinWidth, unused, showFilters,
			    unusedFlag, pressed, refreshNow, loadNow, keyframeHint, compactBottom)
{
}

void VTOPropertiesView::Setup(bool showFilters, bool refreshNow, bool loadNow)
{
	// Kept as a dynamic property below, so that the destructor can read the id without having to
	// look the source up again.
	const std::string id = GetSourceId();
	QStringList sheets{QStringLiteral("VTOPropertiesView"), QStringLiteral("VTOMotionImageListView")};
	if (id == "velto_chatv2_source")
		sheets << QStringLiteral("ChatTemplateTiles");
	vto_add_css(this, sheets);
	setProperty("sourceId", QString::fromStdString(id));
	// Set ahead of LoadRows, since the rows may be built within that call.
	showFiltersButton = showFilters;
	// With loadNow false the view stays without rows until someone calls LoadRows.
	if (loadNow)
		LoadRows(refreshNow);
	// The theme tiles belong to the store; the page places them.
	if (id == "velto_chatv2_source")
		VTOChatTemplateDataHelper::instance().initTemplateButtons();
}

void VTOPropertiesView::LoadRows(bool refreshNow)
{
	// A camera lists its devices while it builds its list: on the getter thread.
	if (IsCameraSource() && reloadCallback) {
		// The flag below must be set after this call. ReloadProperties clears the flag when it
		// finds it, so setting it first would use it up here, and the queued reload would then
		// start a second request.
		ReloadProperties();
		// The base's queued first load would list the devices again.
		skipQueuedFirstReload = true;
	} else {
		// An encoder view's dialog sizes itself on each rebuild.
		constructing = !settingsReceiver;
		LoadPropertiesNow(refreshNow);
		constructing = false;
	}
}

VTOPropertiesView::~VTOPropertiesView()
{
	// Compares the id saved by Setup. Views of other sources must not delete the chat tiles, which
	// belong to a shared helper.
	if (property("sourceId").toString() == QLatin1String("velto_chatv2_source"))
		VTOChatTemplateDataHelper::instance().deleteAllButtons();
	// Has to happen before the QWidget destructor deletes the child widgets, or template buttons
	// still laid out in the form would go with it.
	DetachTemplateButtons();
	// The timer is created without a parent, so nothing else deletes it when the view closes
	// during a wait. Both pointers are QPointers and read null if their object is already gone;
	// deleting null does nothing.
	delete enumTimer.data();
	delete loadingTip.data();
}

bool VTOPropertiesView::IsCameraSource() const
{
	// A view made from a type id alone has neither object, so it is never treated as a camera and
	// loads through the base class.
	if (!weakObject && !rawObject)
		return false;
	const std::string id = GetSourceId();
	return id == vto::settings::cameraSourceType().toStdString() || id == "velto_lens" || id == "velto_lens_mobile";
}

// For a camera, starts an asynchronous request and returns with the old form still shown;
// OnPropertiesArrived finishes the work. Other sources, and a camera whose source can no longer be
// obtained, reload directly through the base.
void VTOPropertiesView::ReloadProperties()
{
	OBSSourceAutoRelease source = IsCameraSource() ? GetSource() : nullptr;
	if (!source) {
		OBSPropertiesView::ReloadProperties();
		return;
	}
	// Good for one skip, and only while the first request is still open. If its answer has already
	// come, the id is 0 and this reload goes ahead as usual.
	if (skipQueuedFirstReload) {
		skipQueuedFirstReload = false;
		if (propertiesRequestId)
			return;
	}
	VTOGetPropertiesThread *getter = VTOGetPropertiesThread::instance();
	// Drops the connection of an earlier request; without this, connections would pile up and one
	// answer would call the slot several times.
	disconnect(getter, nullptr, this, nullptr);
	// A second request during a wait reuses the tip already on screen.
	if (!loadingTip)
		loadingTip = showLoadingTip(this, lookup_text("main.camera.loading.devicelist"));
	delete enumTimer.data();
	auto *timer = new QTimer;
	timer->setInterval(vto::clock::interval(k_enum_poll_ms));
	connect(timer, &QTimer::timeout, this, &VTOPropertiesView::CheckEnumTimeout);
	enumTimer = timer;
	// A fresh id: a view made later at this address never takes this answer.
	propertiesRequestId = VTOGetPropertiesThread::NewRequestId();
	// Connected before the request is sent, so that a quick answer isn't missed. The queued
	// connection makes the slot run in the view's own thread, where widgets may be touched.
	connect(getter, &VTOGetPropertiesThread::OnProperties, this, &VTOPropertiesView::OnPropertiesArrived,
		Qt::QueuedConnection);
	// The OBSSource argument holds a reference of its own, as the local one is released when this
	// method returns.
	getter->GetPropertiesBySource(OBSSource(source.Get()), propertiesRequestId);
	timer->start();
}

// Ends the wait and takes the list over. An answer to a request that has since been replaced is
// ignored before anything is claimed, so the tip and the timer of the newer request stay.
void VTOPropertiesView::OnPropertiesArrived(const PropertiesParam_t &param)
{
	if (param.requestId != propertiesRequestId)
		return;
	// Zero means that no request is open; ReloadProperties tests for it.
	propertiesRequestId = 0;
	delete enumTimer.data();
	delete loadingTip.data();
	// After claim the list belongs to this method: it must end up either in properties or in
	// obs_properties_destroy. A missing owner counts as a missing list.
	obs_properties_t *list = param.owner ? param.owner->claim() : nullptr;
	// No list: the wait ends, the form shown stays.
	if (!list) {
		log_warn(false, k_module, __FILE__, __LINE__, "camera properties arrived empty; the form stays");
		return;
	}
	if (InHandler()) {
		// A row's handler uses the current list: a reload follows its end.
		obs_properties_destroy(list);
		reloadPending = true;
		return;
	}
	properties.reset(list);
	// The flag belongs to the list, so it is read again whenever the list is replaced;
	// ResetProperties does the same.
	deferUpdates = obs_properties_get_flags(properties.get()) & OBS_PROPERTIES_DEFER_UPDATE;
	RefreshProperties();
}

// Rebuilds the rows from the list already held, without fetching a new one. Whoever replaces
// properties calls this afterwards to make the form match.
void VTOPropertiesView::RefreshProperties()
{
	if (inControlChange) {
		// Deleting the form now would destroy the control whose event runs:
		// the rebuild waits for the next turn of the event loop.
		log_error(false, k_module, __FILE__, __LINE__,
			  "This is fatal. The property window in the UI control is refreshed in the method stack of "
			  "the UI click event. Source ID: %s",
			  GetSourceId().c_str());
		// Despite the wording of the log, the refresh is only put off. The queued call finds the
		// method by its name, so it must remain a slot with this name; Qt drops the call if the
		// view is deleted first.
		inControlChange = false;
		QMetaObject::invokeMethod(this, "RefreshProperties", Qt::QueuedConnection);
		return;
	}
	// The base refresh deletes the old form, so the shared template buttons have to be taken out
	// of it beforehand.
	DetachTemplateButtons();
	// Built again after each page-tab click.
	if (templatesReloadPending && GetSourceId() == "velto_text_motion_source") {
		templatesReloadPending = false;
		TextMotionTemplateDataHelper::instance().initTemplateButtons();
	}
	OBSPropertiesView::RefreshProperties();
	// Sent once the new rows exist, so listeners can measure or search them. The direct call below
	// likewise finishes before this method returns, which lets the receiver fit its size at once.
	emit PropertiesRefreshed();
	if (settingsReceiver)
		QMetaObject::invokeMethod(settingsReceiver, "updateStreamEncoderPropsSize", Qt::DirectConnection,
					  Q_ARG(OBSPropertiesView *, this));
}

void VTOPropertiesView::AddIntRow(obs_property_t *property, QFormLayout *layout, QLabel **label)
{
	OBSPropertiesView::AddIntRow(property, layout, label);
	// The streaming encoder's interval, while the horizontal canvas streams
	// to the service that forces a key frame every second.
	if (!layout || !showKeyframeHint || std::strcmp(obs_property_name(property), "keyint_sec") != 0)
		return;
	// No callbacks means the check can't be made, and the hint is left out.
	vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks();
	if (!callbacks || !callbacks->vto_is_zibbo_checked(true))
		return;
	auto *hint = new QLabel(QCoreApplication::translate("VTOPropertiesView", "settings.zibbo.keyframe.force.1s"));
	hint->setObjectName(QStringLiteral("keyframeHint"));
	hint->setWordWrap(true);
	hint->setStyleSheet(QStringLiteral("font-weight: normal; color: #bababa"));
	AddRowSpacing(OBS_PROPERTY_INT, layout);
	// The empty label fills the label column, which puts the hint under the field of the row just
	// added.
	layout->addRow(new QLabel(QString()), hint);
}

// For a list with the listen flag, replaces the base's row info and returns a holder with the
// combo box and a listen button. Other lists come back as the base built them.
QWidget *VTOPropertiesView::AddListRow(obs_property_t *property, bool &warning)
{
	QWidget *widget = OBSPropertiesView::AddListRow(property, warning);
	auto *combo = qobject_cast<QComboBox *>(widget);
	if (!(vto_property_get_flags(property) & VTO_PROPERTY_FLAG_LISTEN) || !combo)
		return widget;
	// The base's info goes, and its connection with it.
	if (!rows.empty())
		rows.pop_back();
	// StoreListValue looks for exactly this name to tell the combo box from the button; renaming
	// it would make a chosen item flip the flag without being stored.
	combo->setObjectName(QStringLiteral("combobox"));
	auto listInfo = std::make_shared<VTOWidgetInfo>(this, property, combo);
	connect(combo, SIGNAL(currentIndexChanged(int)), listInfo.get(), SLOT(ControlChanged()));
	// Pushed before the button's info. PropertyUpdateNotify stops at the first info with a
	// matching name, so of these two the combo box's is the one notified.
	rows.push_back(listInfo);

	auto *holder = new QWidget;
	auto *box = new QHBoxLayout(holder);
	box->setContentsMargins(0, 0, 0, 0);
	box->setSpacing(10);
	auto *listen = new QPushButton;
	listen->setObjectName(QStringLiteral("listenBtn"));
	const bool listening = obs_data_get_bool(settings, "listen_list_btn");
	// The look, the enabled state and the tooltip are taken from the settings once, while the row
	// is built.
	listen->setProperty("selected", listening);
	listen->setEnabled(obs_data_get_bool(settings, "listen_list_btn_enabeled"));
	listen->setToolTip(
		QCoreApplication::translate("VTOPropertiesView", listening ? "timer.source.listen.btn.checked.tip"
									   : "timer.source.listen.btn.no.checked.tip"));
	auto buttonInfo = std::make_shared<VTOWidgetInfo>(this, property, listen);
	connect(listen, SIGNAL(clicked()), buttonInfo.get(), SLOT(UserOperation()));
	connect(listen, SIGNAL(clicked()), buttonInfo.get(), SLOT(ControlChanged()));
	rows.push_back(buttonInfo);
	// A style sheet rule that depends on a dynamic property isn't applied again by itself when the
	// property changes.
	vto_flush_style(listen);

	box->addWidget(combo);
	box->addWidget(listen);
	return holder;
}

// Gives the base its turn first, then builds the kinds above the standard range. A case that ends
// in break leaves its label and widget, either of which may be null, to FinishRow; a case that
// returns has added its own row, and FinishRow must not run for it.
void VTOPropertiesView::AddPropertyRow(obs_property_t *property, QFormLayout *layout)
{
	OBSPropertiesView::AddPropertyRow(property, layout);
	const int type = vto_property_get_type(property);
	if (type <= k_last_standard_type || !obs_property_visible(property))
		return;
	QLabel *label = nullptr;
	QWidget *widget = nullptr;
	switch (type) {
	case VTO_PROPERTY_LINE:
		AddLine(property, layout, &label);
		break;
	case VTO_PROPERTY_TEXT_CONTENT:
		widget = AddTextContent(property);
		break;
	case VTO_PROPERTY_TIPS:
		AddTips(property, layout);
		break;
	case VTO_PROPERTY_NO_PROPERTIES_TIP:
		AddNoPropertiesTip(property, layout, &label);
		break;
	case VTO_PROPERTY_SWITCH:
		widget = AddSwitch(property, layout);
		break;
	case VTO_PROPERTY_BOOL_LEFT:
		AddBoolLeft(property, layout, 1);
		break;
	case VTO_PROPERTY_REGION_SELECT:
		widget = AddRegionSelect(property);
		break;
	case VTO_PROPERTY_BGM_LIST:
		AddBgmList(property, layout);
		break;
	case VTO_PROPERTY_CHAT_TEMPLATE_LIST:
		AddChatThemeButtonsRow(property, layout);
		break;
	case VTO_PROPERTY_CHAT_FONT_SIZE:
		AddChatFontSizeRow(property, layout);
		break;
	case VTO_PROPERTY_COLOR_CHECKBOX:
		AddColorCheckbox(property, layout, &label);
		return;
	case VTO_PROPERTY_COLOR_ALPHA_CHECKBOX:
		AddColorAlphaCheckbox(property, layout, &label);
		return;
	case VTO_PROPERTY_FONT_SIMPLE:
		AddFontSimple(property, layout, &label);
		break;
	case VTO_PROPERTY_TM_TEXT_CONTENT:
		AddTMTextContentRow(property, layout);
		return;
	case VTO_PROPERTY_TM_TEXT:
		label = AddTMTextRow(property, layout);
		break;
	case VTO_PROPERTY_TM_MOTION:
		label = AddTMMotionRow(property, layout);
		break;
	case VTO_PROPERTY_TM_COLOR:
		label = AddTMColorRow(property, layout);
		break;
	case VTO_PROPERTY_BOOL_GROUP:
		AddBoolGroup(property, layout);
		return;
	case VTO_PROPERTY_BUTTON_GROUP:
		AddButtonGroup(property, layout);
		return;
	case VTO_PROPERTY_CUSTOM_GROUP:
		AddCustomGroup(property, layout, &label);
		break;
	case VTO_PROPERTY_IMAGE_GROUP:
		AddImageGroup(property, layout, &label);
		break;
	case VTO_PROPERTY_VISUALIZER_CUSTOM_GROUP:
		AddVisualizerCustomGroup(property, layout, &label);
		break;
	case VTO_PROPERTY_TM_TAB:
		AddTMTabRow(property, layout);
		return;
	case VTO_PROPERTY_TM_TEMPLATE_TAB:
		AddTMTemplateTabRow(property, layout);
		return;
	case VTO_PROPERTY_TM_TEMPLATE_LIST:
		// One kind serves two pages, so the source id decides which template list is built.
		if (GetSourceId() == "velto_chatv2_source")
			AddChatTemplateListRow(property, layout);
		else
			AddTMTemplateListRow(property, layout);
		return;
	case VTO_PROPERTY_CHAT_DISPLAY:
		AddChatDisplayRow(property, layout, &label);
		break;
	case VTO_PROPERTY_CHAT_LINE:
		AddChatLineRow(property, layout, &label);
		break;
	case VTO_PROPERTY_CHAT_MOTION:
		AddChatMotionRow(property, layout, &label);
		break;
	case VTO_PROPERTY_CHAT_FONT:
		AddChatFontRow(property, layout, &label);
		break;
	case VTO_PROPERTY_CHAT_TEXT_COLOR:
		AddChatTextColorRow(property, layout, &label);
		break;
	case VTO_PROPERTY_CHAT_BACKGROUND_COLOR:
		AddChatBackgroundColorRow(property, layout, &label);
		break;
	case VTO_PROPERTY_TEMPLATE_LIST:
		AddTemplateList(property, layout);
		return;
	case VTO_PROPERTY_GUIDE_LABEL:
		AddGuideLabel(property, layout);
		return;
	case VTO_PROPERTY_MOBILE_HELP:
		AddMobileHelp(property, layout);
		return;
	case VTO_PROPERTY_MOBILE_NAME:
		// The builder isn't given the form, so the check for a missing one is made here.
		if (!layout)
			return;
		widget = AddMobileName(property);
		break;
	case VTO_PROPERTY_MOBILE_STATE:
		if (!layout)
			return;
		widget = AddMobileState(property);
		break;
	case VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE:
		AddCameraVirtualBackgroundState(property, layout, &label);
		return;
	case VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE:
		// Goes into the view's top layout instead of the form. The cast gives null if that layout
		// isn't a QVBoxLayout, and the builder then receives null.
		AddVirtualBackgroundResource(property, qobject_cast<QVBoxLayout *>(topLayout));
		return;
	case VTO_PROPERTY_ZIBBO_SPONSOR:
		AddZibboSponsor(property, layout);
		return;
	default:
		// A kind no builder here knows (a newer plug-in's): told once, no row.
		NoRowYet(property, type);
		return;
	}
	FinishRow(property, layout, label, widget, false);
}

// Makes infos of this class's type, so that their signals run the ControlChanged above. The caller
// shares the info with rows.
std::shared_ptr<WidgetInfo> VTOPropertiesView::MakeRowInfo(obs_property_t *property, QWidget *widget)
{
	auto info = std::make_shared<VTOWidgetInfo>(this, property, widget);
	rows.push_back(info);
	return info;
}

void VTOPropertiesView::OnVirtualBackgroundResourceOpenFilter()
{
	OBSSourceAutoRelease source = GetSource();
	if (source)
		obs_frontend_open_source_filters(source);
}

void VTOPropertiesView::PropertyUpdateNotify(const QString &name)
{
	const QByteArray wanted = name.toUtf8();
	for (const auto &info : rows) {
		if (wanted == obs_property_name(info->Property())) {
			// Emits on the first info with this name and leaves at once, so the loop doesn't touch
			// rows again even if a slot changes them. A matching info of the plain base type ends
			// the search without a signal.
			if (auto *vto = qobject_cast<VTOWidgetInfo *>(info.get()))
				emit vto->PropertyUpdateNotify();
			return;
		}
	}
}

// Takes ownership of the list in every case; null is ignored. The form isn't rebuilt here, so a
// RefreshProperties has to follow before the rows show the new list.
void VTOPropertiesView::ResetProperties(obs_properties_t *newProperties)
{
	if (!newProperties)
		return;
	if (!reloadCallback) {
		// Handed over to be kept: nothing else would free it.
		obs_properties_destroy(newProperties);
		return;
	}
	properties.reset(newProperties);
	// A view made from a type id has no object behind it, so the new list is brought in line with
	// the stored settings here.
	if (!typeId.empty())
		obs_properties_apply_settings(properties.get(), settings);
	deferUpdates = obs_properties_get_flags(properties.get()) & OBS_PROPERTIES_DEFER_UPDATE;
}

// Polled while a camera request is open. Once a device is reported as timed out, polling stops and
// an alert names the device, but the request stays open: a late answer is still taken by
// OnPropertiesArrived.
void VTOPropertiesView::CheckEnumTimeout()
{
	wchar_t device[128] = {};
	if (!vto_get_enum_timeout_device(device, 128))
		return;
	if (auto *timer = qobject_cast<QTimer *>(sender())) {
		timer->stop();
		// Deleted later because this slot runs inside the timer's own signal. A direct call has no
		// sender and skips the block.
		timer->deleteLater();
	}
	const std::wstring name(device);
	vto_async_call(this, [this, name] {
		char *utf8 = nullptr;
		os_wcs_to_utf8_ptr(name.c_str(), name.size(), &utf8);
		// The conversion may leave utf8 null, which becomes an empty name. The device buffer holds
		// 128 wide characters; at four UTF-8 bytes each that makes 512, so the limit cuts no valid
		// name.
		const QString deviceName = QString::fromUtf8(QByteArray(utf8 ? utf8 : "").left(512));
		bfree(utf8);
		const QPointer<VTOPropertiesView> self(this);
		showEnumDeviceTimeoutAlert(deviceName);
		// The alert runs the event loop: the view may be gone.
		if (!self)
			return;
		QWidget *holder = vto_get_toplevel_view(this, vto_get_main_view());
		// Closes the window around the view only if it is a separate one that really contains it;
		// a view inside the main window leaves that window open. Modal views belonging to the
		// holder are told to close before it does.
		if (holder && holder != vto_get_main_view() && holder->isAncestorOf(this)) {
			vto_notify_close_modal_views_with_parent(holder);
			holder->close();
		}
	});
}
