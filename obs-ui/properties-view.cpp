// The properties view: construction, the rebuilds, the dispatch and the row
// finisher. The value rows, the change path and the page frame are in the
// files beside it.

#include "properties-view.hpp"

#include "locale.hpp"
#include "log/log-wrappers.hpp"
#include "virtual-template/VTOChatTemplateDataHelper.h"

#include <host-api/frontend-callbacks.h>
#include <host-api/source-lookup.h>
#include <libobs-vto/property-kinds.h>
#include <libwidgetkit/VTOCheckBox.h>
#include <libwidgetkit/VTOHelpIcon.h>

#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Turns a libobs property list into a form and keeps the two in step. A reload fetches a fresh
// list through the owner's callback, takes ownership of it and rebuilds the form. The rebuild
// walks the list: a builder chosen by type makes the row, and FinishRow styles its label and, when
// handed a widget, adds the gap and places it. Rows point into the list, so list, rows and
// container are replaced in a fixed order. A reload asked for while a row's handler runs waits
// until the handler depth is back at zero. Rows made during construction are kept if signatures of
// list and settings show that the first queued reload would make them again.
constexpr const char *k_module = "main/property";

// Relies on the order of libobs's enum: the run from INT to FRAME_RATE leaves out BOOL, which
// comes before it, and GROUP and COLOR_ALPHA, which come after it.
bool is_value_type(int type)
{
	return type >= OBS_PROPERTY_INT && type <= OBS_PROPERTY_FRAME_RATE;
}

// Whether two rows of these types sit closer together (10 pixels, else 15).
bool tight_pair(int previous, int next)
{
	// The order of the pair matters. Bool after bool is tight, but bool then int gives 15, and int
	// then bool gives 15 too, because BOOL is not in the value run.
	if (previous == OBS_PROPERTY_BOOL)
		return next == OBS_PROPERTY_BOOL || next == VTO_PROPERTY_BOOL_LEFT;
	// Int then text is tight (10), as both are value types. Int then a group is not, since GROUP
	// is missing from the accepted followers.
	if (is_value_type(previous) || previous == VTO_PROPERTY_CUSTOM_GROUP || previous == VTO_PROPERTY_IMAGE_GROUP ||
	    previous == VTO_PROPERTY_FONT_SIMPLE || previous == VTO_PROPERTY_COLOR_CHECKBOX)
		return is_value_type(next) || next == VTO_PROPERTY_BUTTON_GROUP || next == VTO_PROPERTY_IMAGE_GROUP ||
		       next == VTO_PROPERTY_FONT_SIMPLE || next == VTO_PROPERTY_COLOR_CHECKBOX;
	// These kinds keep the wide gap whatever follows them.
	switch (previous) {
	case VTO_PROPERTY_GUIDE_LABEL:
	case VTO_PROPERTY_LINE:
	case VTO_PROPERTY_CHAT_TEMPLATE_LIST:
	case VTO_PROPERTY_CHAT_FONT_SIZE:
	case VTO_PROPERTY_TM_TAB:
	case VTO_PROPERTY_TM_TEMPLATE_TAB:
	case VTO_PROPERTY_TM_TEMPLATE_LIST:
	case VTO_PROPERTY_TM_TEXT_CONTENT:
	case VTO_PROPERTY_TM_TEXT:
	case VTO_PROPERTY_TM_COLOR:
	case VTO_PROPERTY_TM_MOTION:
	case VTO_PROPERTY_CAMERA_VIRTUAL_BACKGROUND_STATE:
	case VTO_PROPERTY_VIRTUAL_BACKGROUND_RESOURCE:
		return false;
	default:
		// Groups and colours with alpha end up here as the previous row, so the row after them
		// counts as tight whatever its type.
		return true;
	}
}

// Qt gives every widget put beside a native one a native window of its own,
// so that it can be stacked over it. The view's viewport is native and the
// rows never overlap anything there: a native window a row is X round trips
// for every row made, shown, moved or deleted.
class AlienSiblings {
public:
	// The old value is read in the initialiser, before the body changes the attribute. Scopes may
	// therefore nest: an inner one saves true and puts true back, and the outermost restores what
	// the application had.
	AlienSiblings() : previous(QCoreApplication::testAttribute(Qt::AA_DontCreateNativeWidgetSiblings))
	{
		QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, true);
	}
	~AlienSiblings() { QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings, previous); }
	AlienSiblings(const AlienSiblings &) = delete;
	AlienSiblings &operator=(const AlienSiblings &) = delete;

private:
	const bool previous;
};

// What a row shows of a property list, for the types whose rows read
// nothing beyond it and the settings. Empty when another type makes it
// unknowable: such a list always counts as changed.
bool append_signature(obs_property_t *property, std::string &out)
{
	// Hidden properties are written too, so showing or hiding one changes the signature even
	// though a hidden one has no row.
	for (; property; obs_property_next(&property)) {
		const int type = vto_property_get_type(property);
		// The closing zero byte keeps neighbouring texts apart: "ab" then "c" differs from "a"
		// then "bc". A null text is written as a byte 1, so it differs from an empty one.
		auto add = [&out](const char *text) {
			out += text ? text : "\x01";
			out += '\0';
		};
		out += std::to_string(type) + (obs_property_visible(property) ? "v" : "h") +
		       (obs_property_enabled(property) ? "e" : "d");
		add(obs_property_name(property));
		add(obs_property_description(property));
		add(obs_property_long_description(property));
		out += std::to_string(vto_property_get_flags(property)) + ';';
		switch (type) {
		// Nothing more to record: the current value is a setting, and settings are compared
		// separately through settings_json.
		case OBS_PROPERTY_BOOL:
		case OBS_PROPERTY_COLOR:
		case OBS_PROPERTY_COLOR_ALPHA:
			break;
		case OBS_PROPERTY_INT:
			out += std::to_string(obs_property_int_min(property)) + ',' +
			       std::to_string(obs_property_int_max(property)) + ',' +
			       std::to_string(obs_property_int_step(property)) + ',' +
			       std::to_string(obs_property_int_type(property)) + ';';
			add(obs_property_int_suffix(property));
			break;
		case OBS_PROPERTY_FLOAT:
			out += std::to_string(obs_property_float_min(property)) + ',' +
			       std::to_string(obs_property_float_max(property)) + ',' +
			       std::to_string(obs_property_float_step(property)) + ',' +
			       std::to_string(obs_property_float_type(property)) + ';';
			add(obs_property_float_suffix(property));
			break;
		case OBS_PROPERTY_TEXT:
			out += std::to_string(obs_property_text_type(property)) + ',' +
			       std::to_string(obs_property_text_monospace(property)) + ',' +
			       std::to_string(obs_property_text_info_type(property)) + ',' +
			       std::to_string(obs_property_text_info_word_wrap(property)) + ';';
			break;
		case OBS_PROPERTY_LIST: {
			const obs_combo_format format = obs_property_list_format(property);
			const size_t count = obs_property_list_item_count(property);
			out += std::to_string(obs_property_list_type(property)) + ',' + std::to_string(format) + ',' +
			       std::to_string(count) + ';';
			// Order, text, enabled state and value of the items all count, because a combo box
			// shows the first three and stores the last.
			for (size_t i = 0; i < count; ++i) {
				add(obs_property_list_item_name(property, i));
				out += obs_property_list_item_disabled(property, i) ? 'd' : 'e';
				switch (format) {
				case OBS_COMBO_FORMAT_INT:
					out += std::to_string(obs_property_list_item_int(property, i));
					break;
				case OBS_COMBO_FORMAT_FLOAT:
					out += std::to_string(obs_property_list_item_float(property, i));
					break;
				case OBS_COMBO_FORMAT_STRING:
					add(obs_property_list_item_string(property, i));
					break;
				// A list of any other format, bool items included, makes the whole signature
				// unknowable.
				default:
					return false;
				}
			}
			break;
		}
		case OBS_PROPERTY_GROUP:
			out += std::to_string(obs_property_group_type(property)) + '{';
			// The content is written between braces, so a property inside the group does not read
			// like the same property following it. One unknowable type at any depth fails the
			// whole list.
			if (!append_signature(obs_properties_first(obs_property_group_content(property)), out))
				return false;
			out += '}';
			break;
		// Paths, fonts, buttons, editable lists, frame rates and the studio's own kinds land here.
		default:
			return false;
		}
	}
	return true;
}

// An empty result means "cannot be compared", so a half-written signature is thrown away. A list
// without properties still yields its flags, for example "0", and so stays distinct from that
// case.
std::string list_signature(obs_properties_t *list)
{
	std::string out;
	if (!list || !append_signature(obs_properties_first(list), out))
		return {};
	out += std::to_string(obs_properties_get_flags(list));
	return out;
}

// Copied into a string because the text libobs returns belongs to the settings object and does not
// outlast its next change.
std::string settings_json(obs_data_t *settings)
{
	const char *json = settings ? obs_data_get_json(settings) : nullptr;
	return json ? json : "";
}

} // namespace

// The object is held weakly: the view does not keep it alive, and each use takes a strong
// reference first. The settings, in contrast, are held by a counted reference.
OBSPropertiesView::OBSPropertiesView(obs_data_t *settings_, obs_object_t *object, PropertiesReloadCallback reload,
				     PropertiesUpdateCallback update, PropertiesApplyCallback apply, int minWidth)
	: settings(settings_), weakObject(obs_object_get_weak_object(object)), reloadCallback(std::move(reload)),
	  updateCallback(std::move(update)), applyCallback(std::move(apply)), labelMinWidth(minWidth)
{
	Init();
}

// For an object that is not tracked: the bare pointer is handed to the callbacks as it is, so it
// has to stay valid for as long as the view may reload or push settings.
OBSPropertiesView::OBSPropertiesView(obs_data_t *settings_, void *object, PropertiesReloadCallback reload,
				     PropertiesUpdateCallback update, PropertiesApplyCallback apply, int minWidth)
	: settings(settings_), rawObject(object), reloadCallback(std::move(reload)), updateCallback(std::move(update)),
	  applyCallback(std::move(apply)), labelMinWidth(minWidth)
{
	Init();
}

// Edits the settings of a type without an object. No update or apply callback is set, so
// PushSettings does nothing here, and a non-empty typeId is what selects the type branch of a
// reload.
OBSPropertiesView::OBSPropertiesView(obs_data_t *settings_, const char *type, PropertiesTypeReloadCallback reload,
				     int minWidth, bool compact)
	: settings(settings_), typeId(type ? type : ""), labelMinWidth(minWidth), compactBottom(compact)
{
	// Wrapped only when given: a lambda around an empty function would pass the later checks of
	// reloadCallback and throw when called.
	if (reload)
		reloadCallback = [reload](void *id) { return reload(static_cast<const char *>(id)); };
	Init();
}

void OBSPropertiesView::Init()
{
	setFrameShape(QFrame::NoFrame);
	// Queued so that the virtual ReloadProperties runs once the whole object is built, reaching a
	// derived override and signals connected right after construction. With the view as context,
	// the call is dropped if the view dies first.
	QMetaObject::invokeMethod(
		this,
		[this] {
			inFirstReload = true;
			ReloadProperties();
			inFirstReload = false;
			// The comparison is good for this first reload alone; from here on a reload with a
			// fresh list rebuilds.
			constructionRows.clear();
		},
		Qt::QueuedConnection);
}

OBSPropertiesView::~OBSPropertiesView()
{
	// The scroll bars outlive this body and are hidden as the widget goes:
	// their hide must not reach a view whose container may be freed.
	for (QScrollBar *bar : {verticalScrollBar(), horizontalScrollBar()})
		disconnect(bar, nullptr, this, nullptr);
	container = nullptr;
	// A pending edit reaches the source while the view is still whole; an
	// info something else keeps past this body (a connection of its control,
	// which goes with the children) finds no view.
	for (const QPointer<WidgetInfo> &info : std::as_const(infos)) {
		// The list keeps guarded pointers, so an info that has already gone reads as null.
		if (!info)
			continue;
		if (QTimer *timer = info->updateTimer) {
			// Stopped first and then run by hand, so the deferred notification goes out once and
			// not again from the event loop.
			timer->stop();
			info->UpdateTimerFired();
			timer->deleteLater();
			info->updateTimer = nullptr;
		}
		info->viewGuard = nullptr;
	}
	// The infos go before the settings and the list their rows point into.
	rows.clear();
	weakObject = nullptr;
	settings = nullptr;
	properties.reset();
}

// The strong reference is dropped before returning, so the pointer stays valid only while somebody
// else holds the object. With a weak object set, a vanished target gives null and rawObject is not
// consulted.
void *OBSPropertiesView::GetObject() const
{
	if (weakObject) {
		obs_object_t *object = obs_weak_object_get_object(weakObject);
		obs_object_release(object);
		return object;
	}
	return rawObject;
}

OBSSourceAutoRelease OBSPropertiesView::GetSource() const
{
	return vto_get_source_by_pointer_address(GetObject());
}

// The id belongs to the source, so it is copied before the reference taken here is released on
// return.
std::string OBSPropertiesView::GetSourceId() const
{
	OBSSourceAutoRelease source = GetSource();
	const char *id = source ? obs_source_get_id(source) : nullptr;
	return id ? id : "";
}

PropertiesHandlerScope::PropertiesHandlerScope(OBSPropertiesView *view_) : view(view_)
{
	if (view)
		++view->handlerDepth;
}

// Scopes nest: with two open, the inner end takes the depth from 2 to 1 and returns, and the outer
// one reaches 0 and queues the reload. Several requests in between collapse into one. If the view
// died during a dialog, the guarded pointer is null and nothing is touched.
PropertiesHandlerScope::~PropertiesHandlerScope()
{
	if (!view || --view->handlerDepth > 0 || !view->reloadPending)
		return;
	view->reloadPending = false;
	// Later: the control whose signal started the handler is still on the stack.
	QMetaObject::invokeMethod(view, "ReloadProperties", Qt::QueuedConnection);
}

// With refresh false the list is replaced and the form left as it is. A request put off by a
// running handler does not keep that choice: it later runs as a full ReloadProperties.
void OBSPropertiesView::ReloadPropertiesBase(bool refresh)
{
	if (handlerDepth > 0) {
		log_info(false, k_module, __FILE__, __LINE__,
			 "properties reload asked for while a row's handler runs: after it");
		reloadPending = true;
		return;
	}
	obs_properties_t *fresh = nullptr;
	if (!typeId.empty()) {
		if (reloadCallback) {
			// The const_cast only fits the id through the void pointer of the shared callback
			// type; the wrapper made in the constructor turns it back into a const string.
			fresh = reloadCallback(const_cast<char *>(typeId.c_str()));
			// Runs the properties' modified callbacks against the settings, so that visibility and
			// enabled state match the stored values before rows are made.
			obs_properties_apply_settings(fresh, settings);
		}
	} else if (weakObject) {
		// The strong reference keeps the object alive for the length of the callback. If the
		// object is gone, fresh stays null.
		OBSObjectAutoRelease object = obs_weak_object_get_object(weakObject);
		if (object && reloadCallback)
			fresh = reloadCallback(object.Get());
	} else if (rawObject && reloadCallback) {
		fresh = reloadCallback(rawObject);
	}
	// The first turn's reload after rows made at construction: the same list
	// over the same settings would make the same rows again.
	if (fresh && refresh && inFirstReload && container && !constructionRows.empty() &&
	    list_signature(fresh) == constructionRows && settings_json(settings) == constructionSettings) {
		// The existing rows point into the old list, so that one is kept and the new copy freed.
		// The test for an empty constructionRows matters: two lists that cannot be compared both
		// give "" and would otherwise pass as equal.
		obs_properties_destroy(fresh);
		// Those who wait for the form's turn (a transition's preview
		// button) still hear it.
		emit PropertiesRefreshed();
		return;
	}
	// A failed or impossible reload keeps the list already held. A successful one frees it, which
	// is why the rebuild below drops the old rows before making new ones.
	if (fresh)
		properties.reset(fresh);
	deferUpdates = properties && (obs_properties_get_flags(properties.get()) & OBS_PROPERTIES_DEFER_UPDATE);
	if (!refresh)
		return;
	RefreshProperties();
	// Recorded after the rows are made, so a setting written while building them is already part
	// of what the first reload compares with.
	if (constructing) {
		constructionRows = list_signature(properties.get());
		constructionSettings = settings_json(settings);
	}
}

// PropertiesHandlerScope invokes this by its name as text, so it has to stay a slot with this
// spelling and no arguments.
void OBSPropertiesView::ReloadProperties()
{
	ReloadPropertiesBase(true);
}

// Loads at once instead of on the first turn of the event loop. While a row's handler runs it is
// still put off, so the caller may return from here with the old list.
void OBSPropertiesView::LoadPropertiesNow(bool refresh)
{
	if (!reloadCallback)
		return;
	ReloadPropertiesBase(refresh);
}

// Rebuilds the form from the list already held, without asking the owner for a new one. The
// sequence is: save the scroll position, drop the infos, rescue the shared buttons, delete the old
// form, make the new one, restore.
void OBSPropertiesView::RefreshProperties()
{
	log_info(false, k_module, __FILE__, __LINE__, "OBSPropertiesView RefreshProperties() method start");
	const AlienSiblings alien;
	// Rows made since construction stand on what they read then.
	if (!constructing)
		constructionRows.clear();
	int h = 0, v = 0;
	SaveScrollPosition(h, v);
	// An info that a running handler still holds survives this, but is no longer one of the view's
	// rows.
	rows.clear();
	// The helpers' template buttons outlive the old form: they move into the new one.
	if (vto_frontend_callbacks *callbacks = vto_frontend_get_callbacks())
		if (ITextMotionTemplateHelper *motion = callbacks->vto_get_text_motion_template_helper_instance())
			motion->detachButtons();
	VTOChatTemplateDataHelper::instance().detachButtons();

	if (container) {
		// Deleting the container deletes its layout and the row widgets as well, so topLayout has
		// to be cleared with it.
		container->setParent(nullptr);
		delete container;
		container = nullptr;
		topLayout = nullptr;
	}
	// Made where it shows: a form moved under the view's style sheet would
	// have every row styled again. A viewport that once had a native child
	// marks every later child native: the form and its rows stay alien.
	container = new QWidget(viewport());
	container->setAttribute(Qt::WA_NativeWindow, false);
	container->setFocus(Qt::OtherFocusReason);
	container->setObjectName(QStringLiteral("PropertiesContainer"));
	UpdateContainerMargins();

	const std::string sourceId = GetSourceId();
	obs_property_t *first = obs_properties_first(properties.get());
	const bool hasNone = first == nullptr;
	// Stays null for the plain box layout. The row steps accept that: no gap is added, no form row
	// is made, and the bottom spacer is skipped.
	QFormLayout *form = nullptr;
	if (first && !showFiltersButton && sourceId == "velto_background_template_source") {
		auto *box = new QVBoxLayout;
		box->setContentsMargins(9, 0, 5, 0);
		box->setSpacing(0);
		topLayout = box;
	} else {
		form = new QFormLayout;
		form->setContentsMargins(0, 0, 0, 0);
		form->setHorizontalSpacing(sourceId == "velto_timer_source" ? 10 : 20);
		// Gaps between rows come from the spacer items of AddRowSpacing, since their height
		// depends on the two neighbouring types.
		form->setVerticalSpacing(0);
		form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
		form->setLabelAlignment(Qt::AlignLeft | Qt::AlignVCenter);
		topLayout = form;
	}
	container->setLayout(topLayout);
	container->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

	// Zero means no row yet, so the first one gets no gap above it.
	lastRowType = 0;
	for (obs_property_t *property = first; property; obs_property_next(&property))
		AddPropertyRow(property, form);

	if (hasNone && form)
		form->addRow(new QLabel(lookup_text("Basic.PropertiesWindow.NoProperties")));
	if (showFiltersButton)
		AddFiltersButtonRow(hasNone, sourceId);
	// Takes up the spare height so the rows stay at the top. AddBottomButton counts on this being
	// the last row of the form.
	if (form)
		form->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));

	setWidgetResizable(true);
	// Has to come before the scroll position is restored, which refers to the new form's extent.
	setWidget(container);
	RestoreScrollPosition(h, v);
	setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
	// The view becomes at least as tall as its content, so a growing page need not scroll inside
	// itself.
	if (growToContent)
		setMinimumHeight(std::max(container->sizeHint().height(), container->minimumSizeHint().height()));

	// A focus request serves one rebuild: the name is cleared even when no row matched it.
	focusName.clear();
	if (focusWidget) {
		focusWidget->setFocus(Qt::OtherFocusReason);
		focusWidget = nullptr;
	}
	log_info(false, k_module, __FILE__, __LINE__, "OBSPropertiesView RefreshProperties() method end");
}

void OBSPropertiesView::NoRowYet(obs_property_t *property, int type)
{
	if (!typesWithoutRow.insert(type).second)
		return;
	log_info(false, k_module, __FILE__, __LINE__, "Property '%s' of type 0x%x has no row yet; not available yet",
		 obs_property_name(property), type);
}

// Builders come in two kinds. Those returning a widget leave its placement to FinishRow. Those
// that only fill in label place their own row, because FinishRow, given no widget, styles the
// label and stops.
void OBSPropertiesView::AddPropertyRow(obs_property_t *property, QFormLayout *layout)
{
	const int type = vto_property_get_type(property);
	if (!obs_property_visible(property) || type == OBS_PROPERTY_INVALID)
		return;
	QLabel *label = nullptr;
	QWidget *widget = nullptr;
	bool warning = false;
	switch (type) {
	case OBS_PROPERTY_BOOL:
		widget = AddBoolRow(property);
		break;
	case OBS_PROPERTY_INT:
		AddIntRow(property, layout, &label);
		break;
	case OBS_PROPERTY_FLOAT:
		AddFloatRow(property, layout, &label);
		break;
	case OBS_PROPERTY_TEXT:
		widget = AddTextRow(property, layout, &label);
		break;
	case OBS_PROPERTY_PATH:
		AddPathRow(property, layout, &label);
		break;
	case OBS_PROPERTY_LIST:
		widget = AddListRow(property, warning);
		break;
	case OBS_PROPERTY_COLOR:
		AddColorRow(property, layout, &label, false);
		break;
	case OBS_PROPERTY_BUTTON:
		widget = AddButtonRow(property);
		break;
	case OBS_PROPERTY_COLOR_ALPHA:
		AddColorRow(property, layout, &label, true);
		break;
	case OBS_PROPERTY_FONT:
		AddFontRow(property, layout, &label);
		break;
	case OBS_PROPERTY_EDITABLE_LIST:
		AddEditableListRow(property, layout, &label);
		break;
	case OBS_PROPERTY_FRAME_RATE:
		AddFrameRateRow(property, warning, layout, &label);
		break;
	case OBS_PROPERTY_GROUP:
		AddGroupRow(property, layout);
		break;
	default:
		// The studio's kinds: its own view builds them.
		return;
	}
	FinishRow(property, layout, label, widget, warning);
}

// The label is passed by reference, so one made here is visible to the caller. Without a widget
// and a label, as for a group, there is nothing to finish.
void OBSPropertiesView::FinishRow(obs_property_t *property, QFormLayout *layout, QLabel *&label, QWidget *widget,
				  bool warning)
{
	const int type = vto_property_get_type(property);
	const bool noLabelColumn =
		type == OBS_PROPERTY_BOOL || type == OBS_PROPERTY_BUTTON || type == OBS_PROPERTY_GROUP;
	if (widget && !label && !noLabelColumn)
		label = new QLabel(QString::fromUtf8(obs_property_description(property)));
	if (!widget && !label)
		return;

	if (label) {
		if (warning)
			label->setStyleSheet(QStringLiteral("QLabel { color: #C34151; }"));
		if (labelMinWidth != 0) {
			label->setMinimumWidth(labelMinWidth);
			label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
		}
		if (!obs_property_enabled(property))
			label->setEnabled(false);
		const uint32_t flags = vto_property_get_flags(property);
		// An information text's label keeps the name of its kind (info,
		// warning, error), as its text does.
		const bool infoText = type == OBS_PROPERTY_TEXT && obs_property_text_type(property) == OBS_TEXT_INFO;
		// Object names are set from general to specific and the last one wins: sub or form label,
		// then the source's own name, then that of the property type.
		if (!infoText)
			label->setObjectName((flags & VTO_PROPERTY_FLAG_SUB_LABEL) ? QStringLiteral("subLabel")
										   : QStringLiteral("formLabel"));
		const std::string id = GetSourceId();
		if (id == "velto_audio_visualizer_source" && !(flags & VTO_PROPERTY_FLAG_SUB_LABEL)) {
			label->setObjectName(QStringLiteral("titleLabel"));
		} else if (id == "velto_lens" || id == "velto_lens_mobile") {
			label->setText(lookup_text(obs_property_description(property)));
			label->setProperty("lensSource", true);
		} else if (id == "velto_chatv2_source") {
			label->setObjectName(QStringLiteral("tmLabel"));
		}
		if (type == VTO_PROPERTY_TM_TEXT || type == VTO_PROPERTY_TM_COLOR || type == VTO_PROPERTY_TM_MOTION)
			label->setObjectName(QStringLiteral("tmLabel"));
		if (type == VTO_PROPERTY_NO_PROPERTIES_TIP)
			label->setStyleSheet(QStringLiteral("QLabel { color: #bababa;}"));
		if (!widget)
			return;
	}

	// Applied to the control before it is wrapped, so the help icon beside a disabled control or
	// label stays enabled.
	if (!obs_property_enabled(property))
		widget->setEnabled(false);
	// What goes into the label column: the label itself, or the wrapper holding it and its help
	// icon.
	QWidget *rowLabel = label;
	if (const char *longDesc = obs_property_long_description(property)) {
		const QString tip = QString::fromUtf8(longDesc);
		if (label) {
			label->setToolTip(tip);
			rowLabel = WrapWithHelpIcon(label, tip);
		} else if (type == OBS_PROPERTY_BOOL) {
			// A checkbox has no separate label, so it carries the text itself and the icon goes
			// beside it; the wrapper then takes its place as the row's widget.
			if (auto *check = qobject_cast<VTOCheckBox *>(widget)) {
				check->setText(QString::fromUtf8(obs_property_description(property)));
				check->setToolTip(tip);
				widget = WrapWithHelpIcon(check, tip);
			}
		}
	}

	// Has to run before the row is added, since the spacer is appended and must lie above it.
	AddRowSpacing(type, layout);
	const bool span = (settings && obs_data_get_bool(settings, "noLabelHeader")) ||
			  (vto_property_get_flags(property) & VTO_PROPERTY_FLAG_NO_LABEL);
	if (layout) {
		if (span || !rowLabel) {
			layout->addRow(widget);
			// A label made for a spanning row has no place: it goes with the form.
			if (rowLabel && !rowLabel->parent())
				rowLabel->setParent(widget);
			// In no layout, the label would otherwise be shown at the corner of its parent.
			if (rowLabel)
				rowLabel->hide();
		} else {
			layout->addRow(rowLabel, widget);
		}
	}
	if (!focusName.empty() && focusName == obs_property_name(property))
		focusWidget = widget;
}

// Examples: int after int gives 10, int after bool gives 15, and a line gives 20 on either side.
// The spacer takes a form row of its own, so the form's row count is not the number of properties.
// The type is remembered even without a layout.
void OBSPropertiesView::AddRowSpacing(int type, QFormLayout *layout)
{
	if (lastRowType != 0 && layout) {
		int h;
		if (type == VTO_PROPERTY_LINE || lastRowType == VTO_PROPERTY_LINE || type == VTO_PROPERTY_MOBILE_NAME)
			h = 20;
		else
			h = tight_pair(lastRowType, type) ? 10 : 15;
		layout->addItem(new QSpacerItem(10, h, QSizePolicy::Fixed, QSizePolicy::Fixed));
	}
	lastRowType = type;
}

// The wrapper takes over the widget as its child but has no parent itself until the caller places
// it. The optional name and value become a dynamic property of the icon.
QWidget *OBSPropertiesView::WrapWithHelpIcon(QWidget *widget, const QString &toolTip, const char *propertyName,
					     const QVariant &value)
{
	auto *wrapper = new QWidget;
	wrapper->setObjectName(QStringLiteral("formLeftWidget"));
	auto *layout = new QHBoxLayout(wrapper);
	layout->setContentsMargins(0, 0, 0, 0);
	layout->setAlignment(Qt::AlignLeft);
	layout->setSpacing(0);
	auto *icon = new VTOHelpIcon(wrapper);
	icon->setToolTip(toolTip);
	if (propertyName)
		icon->setProperty(propertyName, value);
	layout->addWidget(widget);
	layout->addWidget(icon);
	return wrapper;
}

// Swaps the expanding spacer for a 15 pixel gap, the button and a new spacer, so a second call
// puts its button below the first. removeRow deletes whatever is last, so the spacer must be
// there. The button becomes part of the container and goes with it at the next rebuild, after
// which it has to be added again.
void OBSPropertiesView::AddBottomButton(QPushButton *button)
{
	auto *form = qobject_cast<QFormLayout *>(topLayout);
	if (!form || !button)
		return;
	if (form->rowCount() > 0)
		form->removeRow(form->rowCount() - 1);
	form->addItem(new QSpacerItem(1, 15, QSizePolicy::Fixed, QSizePolicy::Minimum));
	button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	form->addWidget(button);
	form->addItem(new QSpacerItem(1, 1, QSizePolicy::Expanding, QSizePolicy::Expanding));
}

void OBSPropertiesView::PushSettings()
{
	// Held until the callback returns, so the object cannot go away in the middle of it. If it has
	// already gone, the callback still runs, with a null target.
	OBSObjectAutoRelease object = weakObject ? obs_weak_object_get_object(weakObject) : nullptr;
	void *target = weakObject ? static_cast<void *>(object.Get()) : rawObject;
	if (updateCallback)
		updateCallback(target, nullptr, settings);
	else if (applyCallback)
		applyCallback(target, settings);
}

void OBSPropertiesView::CheckValues()
{
	for (const auto &info : rows)
		info->CheckValue();
}

void OBSPropertiesView::SignalChanged()
{
	emit Changed();
}

void OBSPropertiesView::resizeEvent(QResizeEvent *event)
{
	// Listeners hear this before the scroll area has handled the event; the view's own size is
	// already the new one.
	emit PropertiesResized();
	VScrollArea::resizeEvent(event);
}
