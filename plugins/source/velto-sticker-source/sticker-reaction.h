#pragma once

// "velto_sticker_reaction": a clip and its still for each canvas orientation.
void register_sticker_reaction_source();
