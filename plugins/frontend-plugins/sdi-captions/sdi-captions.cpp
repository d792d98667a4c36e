// The module's entry points: nothing happens at load; once every module is
// in, the tools entry appears only when a capture-card module is loaded.

#include "SdiCaptionsUI.h"
#include "caption-relay.h"

#include <obs-frontend-api.h>
#include <obs-module.h>
#include <velto-plugin/module-frame.h>

#include <QAction>

OBS_DECLARE_MODULE()
VTO_PLUGIN_INTERNAL_MODULE()
MODULE_EXPORT const char *obs_module_text(const char *val);
OBS_MODULE_USE_DEFAULT_LOCALE("sdi-captions", "en-US")

namespace {

void add_captions_tool()
{
	auto *action = static_cast<QAction *>(obs_frontend_add_tools_menu_qaction(obs_module_text("Sdi Captions")));
	create_relay_record();
	obs_frontend_add_save_callback(save_load_caption_relay, nullptr);
	if (action)
		QObject::connect(action, &QAction::triggered, [] { open_captions_dialog(); });
}

} // namespace

bool obs_module_load(void)
{
	return true;
}

void obs_module_post_load(void)
{
	if (obs_get_module("decklink"))
		add_captions_tool();
}
