#pragma once

// "velto_sticker_source": one (usually animated) image file, reloaded when it
// changes on disk.
void register_sticker_gif_source();
