// The start and cancel entries that a timer or stopwatch source adds to the
// source context menu. The source answers through its private data; what
// it counts and shows is its own.

#include "window-basic-main.hpp"

#include "locale.hpp"

#include <libobs-vto/private-data.h>

#include <QAction>
#include <QMenu>

namespace {

// The source is held weakly: the menu may outlive it.
void timer_menu_send(const OBSWeakSource &weak, const char *method)
{
	OBSSourceAutoRelease source = obs_weak_source_get_source(weak);
	if (!source || obs_source_removed(source))
		return;
	OBSDataAutoRelease message = obs_data_create();
	obs_data_set_string(message, "method", method);
	vto_source_set_private_data(source, message);
}

QAction *timer_menu_entry(QMenu *menu, const char *key, obs_data_t *state, const char *prefix)
{
	const std::string name(prefix);
	auto *action = new QAction(lookup_text(key), menu);
	menu->addAction(action);
	action->setText(QString::fromUtf8(obs_data_get_string(state, (name + "_text").c_str())));
	action->setEnabled(obs_data_get_bool(state, (name + "_state").c_str()));
	action->setCheckable(true);
	action->setChecked(obs_data_get_bool(state, (name + "_highlight").c_str()));
	return action;
}

} // namespace

void OBSBasic::AddTimerSourceMenu(QMenu *menu, obs_source_t *source)
{
	if (!menu || !source)
		return;
	OBSDataAutoRelease request = obs_data_create();
	obs_data_set_string(request, "method", "get_timer_type");
	vto_source_get_private_data(source, request);
	const bool timer = obs_data_get_bool(request, "is_timer");
	if (!timer && !obs_data_get_bool(request, "is_stopwatch"))
		return;

	QMenu *timerMenu =
		menu->addMenu(lookup_text(timer ? "Basic.MainMenu.Edit.Timer" : "Basic.MainMenu.Edit.Stopwatch"));
	timerMenu->setWindowFlag(Qt::NoDropShadowWindowHint);

	obs_data_set_string(request, "method", "get_timer_state");
	vto_source_get_private_data(source, request);
	// The source's own captions replace the default ones, even when empty.
	QAction *start = timer_menu_entry(timerMenu, "timer.btn.start", request, "start");
	QAction *cancel = timer_menu_entry(timerMenu, "timer.btn.cancel", request, "cancel");

	const OBSWeakSource weak = OBSGetWeakRef(source);
	connect(start, &QAction::triggered, this, [weak] { timer_menu_send(weak, "start_clicked"); });
	connect(cancel, &QAction::triggered, this, [weak] { timer_menu_send(weak, "cancel_clicked"); });
}
