// The studio's sticker sources: reaction clips and GIF stickers.

#include "sticker-gif.h"
#include "sticker-reaction.h"

#include <velto-plugin/module-frame.h>

VTO_PLUGIN_MODULE_WITH_LOCALE("VELTO sticker source which can play GIF animations",
			      "VELTO sticker source which can play GIF animations")

bool obs_module_load(void)
{
	register_sticker_reaction_source();
	register_sticker_gif_source();
	return true;
}
