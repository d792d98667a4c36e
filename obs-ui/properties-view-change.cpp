// How an edit in the properties view reaches the settings, the object and
// the owner.

#include "properties-view-frame-rate.hpp"
#include "properties-view.hpp"

#include "log/log-wrappers.hpp"
#include "main/object-validity.hpp"

#include <libbasekit/basekit.h>
#include <libobs-vto/property-kinds.h>

#include <QApplication>
#include <QComboBox>
#include <QDebug>

namespace {
constexpr const char *k_module = "main/property";
// Each further edit restarts this wait: edits at 0, 200 and 400 ms lead to one update at 900 ms.
constexpr int k_update_delay_ms = 500;
} // namespace

WidgetInfo::WidgetInfo(OBSPropertiesView *view_, obs_property_t *property_, QWidget *widget_)
	: view(view_), viewGuard(view_), property(property_), widget(widget_)
{
	// The view lists its infos through guarded pointers, so entries of destroyed infos turn null
	// and are swept out whenever a new one joins.
	if (view) {
		view->infos.removeIf([](const QPointer<WidgetInfo> &info) { return info.isNull(); });
		view->infos.append(this);
	}
}

WidgetInfo::~WidgetInfo()
{
	// An update still waiting is delivered now, otherwise the last edit before a rebuild would
	// never reach the object.
	if (updateTimer) {
		updateTimer->stop();
		UpdateTimerFired();
		updateTimer->deleteLater();
	}
}

// Hands the owner the settings from before the burst of edits and the current ones. With
// deferUpdates set nothing is sent, but the burst still ends here.
void WidgetInfo::UpdateTimerFired()
{
	OBSPropertiesView *v = viewGuard.data();
	if (!v || !vto_object_is_valid(v))
		return;
	if (v->weakObject) {
		// Holds a strong reference during the callback; an object that is already gone gives null
		// and is skipped.
		OBSObjectAutoRelease object = obs_weak_object_get_object(v->weakObject);
		if (object && v->updateCallback && !v->deferUpdates)
			v->updateCallback(object.Get(), oldSettings, v->settings);
	} else if (v->rawObject && v->updateCallback && !v->deferUpdates) {
		v->updateCallback(v->rawObject, oldSettings, v->settings);
	}
	recentlyUpdated = false;
}

// False once a rebuild has dropped this row, even while a running handler still keeps the info
// alive.
bool WidgetInfo::InForm() const
{
	if (!viewGuard)
		return false;
	for (const auto &row : view->rows)
		if (row.get() == this)
			return true;
	return false;
}

void WidgetInfo::SetViewInChange(bool inChange)
{
	if (viewGuard)
		view->inControlChange = inChange;
}

void WidgetInfo::ControlChanged()
{
	if (!viewGuard)
		return;
	// A rebuild in a handler (a modal dialog runs the event loop) drops the
	// row: this info stays until the handler is done.
	const std::shared_ptr<WidgetInfo> self = shared_from_this();
	const PropertiesHandlerScope scope(viewGuard.data());
	const char *name = obs_property_name(property);
	const int type = vto_property_get_type(property);
	if (type == OBS_PROPERTY_INVALID)
		return;
	// Taken before the new value is stored, and only for the first edit of a burst: a slider moved
	// 10, 11, 12 reports 10 as old and 12 as new.
	if (!recentlyUpdated) {
		oldSettings = obs_data_create();
		obs_data_apply(oldSettings, view->settings);
	}
	// A case that breaks goes on to CommitChange. Colours and buttons return because they finish
	// by their own route, and a picker that answers false leaves nothing to commit.
	switch (type) {
	case OBS_PROPERTY_BOOL:
		StoreBool(name);
		break;
	case OBS_PROPERTY_INT:
		StoreInt(name);
		break;
	case OBS_PROPERTY_FLOAT:
		StoreFloat(name);
		break;
	case OBS_PROPERTY_TEXT:
		StoreText(name);
		break;
	case OBS_PROPERTY_PATH:
		if (!PickPath(name))
			return;
		break;
	case OBS_PROPERTY_LIST:
		StoreListValue(name);
		break;
	case OBS_PROPERTY_COLOR:
		PickColor(name, false);
		return;
	case OBS_PROPERTY_COLOR_ALPHA:
		PickColor(name, true);
		return;
	case OBS_PROPERTY_BUTTON:
		PressButton(name);
		return;
	case OBS_PROPERTY_FONT:
		if (!PickFont(name))
			return;
		break;
	case OBS_PROPERTY_EDITABLE_LIST:
		break;
	case OBS_PROPERTY_FRAME_RATE:
		if (!StoreFrameRate(widget, name, view->settings))
			return;
		break;
	case OBS_PROPERTY_GROUP:
		StoreGroupChecked(name);
		break;
	default:
		return;
	}
	CommitChange(name);
}

// Two speeds: the update callback waits for the timer, while the view's own refresh step runs at
// once for every edit.
void WidgetInfo::CommitChange(const char *setting)
{
	if (!recentlyUpdated) {
		recentlyUpdated = true;
		updateTimer = new QTimer;
		QTimer *timer = updateTimer;
		// The comparison keeps a timer that has since been replaced from ending the newer burst.
		connect(timer, &QTimer::timeout, this, [this, timer] {
			if (updateTimer == timer)
				UpdateTimerFired();
		});
		// Connected second, so the timer is released after the update has run.
		connect(timer, &QTimer::timeout, timer, &QObject::deleteLater);
		timer->setSingleShot(true);
	}
	if (updateTimer) {
		updateTimer->stop();
		updateTimer->start(k_update_delay_ms);
	} else {
		blog(LOG_DEBUG, "No update timer or no callback!");
	}
	if (viewGuard && vto_object_is_valid(view))
		view->controlChangedToRefresh(property, setting);
	else
		log_info(false, k_module, __FILE__, __LINE__, "ControlChangedToRefresh view is invalid");
}

// Keeps the text shown beside the stored value: a list "device" writes "device_selected_name",
// empty when nothing is selected.
void WidgetInfo::CheckValue()
{
	if (!viewGuard || vto_property_get_type(property) != OBS_PROPERTY_LIST)
		return;
	auto *combo = qobject_cast<QComboBox *>(widget);
	if (!combo)
		return;
	const std::string key = std::string(obs_property_name(property)) + "_selected_name";
	obs_data_set_string(view->settings, key.c_str(),
			    combo->currentIndex() == -1 ? "" : combo->currentText().toUtf8().constData());
}

void OBSPropertiesView::controlChangedToRefresh(obs_property_t *property, const char *setting)
{
	if (applyCallback && !deferUpdates) {
		// Later on this thread: the control's signal finishes first.
		const vto::QObjectPtr<OBSPropertiesView> guarded(this);
		// The object is looked up when the call runs, not now, so one destroyed in between is
		// skipped.
		vto_async_call(qApp, [guarded] {
			OBSPropertiesView *v = guarded.get();
			if (!v)
				return;
			if (v->weakObject) {
				OBSObjectAutoRelease object = obs_weak_object_get_object(v->weakObject);
				if (object)
					v->applyCallback(object.Get(), v->settings);
			} else if (v->rawObject) {
				v->applyCallback(v->rawObject, v->settings);
			}
		});
	}
	SignalChanged();
	// The flag is up only while the property's modified callback runs, so that callback can read
	// it from the settings.
	updateTimerUiClickStatus(true);
	const PropertiesHandlerScope scope(this);
	if (obs_property_modified(property, settings)) {
		focusName = setting ? setting : "";
		// Queued because a rebuild here would drop the row whose handler is still running.
		// focusName lets NoteFocus find the same row afterwards.
		QMetaObject::invokeMethod(this, "RefreshProperties", Qt::QueuedConnection);
	}
	updateTimerUiClickStatus(false);
	log_info(false, k_module, __FILE__, __LINE__, "properties control changed to refresh view");
}

// Like controlChangedToRefresh, but the apply callback runs before this returns and the click flag
// is not raised.
void OBSPropertiesView::ApplyChangeNow(obs_property_t *property)
{
	if (applyCallback && !deferUpdates) {
		OBSObjectAutoRelease object = weakObject ? obs_weak_object_get_object(weakObject) : nullptr;
		// When the weak object has expired the target is null; rawObject is not used in its place.
		void *target = weakObject ? static_cast<void *>(object.Get()) : rawObject;
		if (target)
			applyCallback(target, settings);
	}
	SignalChanged();
	const PropertiesHandlerScope scope(this);
	if (obs_property_modified(property, settings)) {
		focusName = obs_property_name(property);
		QMetaObject::invokeMethod(this, "RefreshProperties", Qt::QueuedConnection);
	}
}

void OBSPropertiesView::updateTimerUiClickStatus(bool value)
{
	obs_data_set_bool(settings, "is_ui_click_cb", value);
}

// rows owns the info. It must be made as a shared pointer, since ControlChanged calls
// shared_from_this.
std::shared_ptr<WidgetInfo> OBSPropertiesView::MakeRowInfo(obs_property_t *property, QWidget *widget)
{
	auto info = std::make_shared<WidgetInfo>(this, property, widget);
	rows.push_back(info);
	return info;
}

// changeSignal comes from the SIGNAL macro, so a misspelt signal shows up only at run time, not
// when building.
QWidget *OBSPropertiesView::AttachRowInfo(obs_property_t *property, QWidget *control, const char *changeSignal)
{
	std::shared_ptr<WidgetInfo> info = MakeRowInfo(property, control);
	connect(control, changeSignal, info.get(), SLOT(ControlChanged()));
	control->setToolTip(QString::fromUtf8(obs_property_long_description(property)));
	return control;
}

void OBSPropertiesView::NoteFocus(obs_property_t *property, QWidget *widget)
{
	if (!focusName.empty() && focusName == obs_property_name(property))
		focusWidget = widget;
}
